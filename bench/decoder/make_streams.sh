#!/bin/sh
# Encodes the benchmark streams (as the recorders send them: I and P VOPs, GOP 12-50, 0.5-2 Mbit/s) into $1:
# four with the encoder's defaults and three with the tools other recorders use (AC prediction, four vectors per
# macroblock, video packets).
set -eu
out=$1
mkdir -p "$out"
enc() {  # enc NAME SIZE BITRATE GOP [OPTIONS...]
    name=$1 size=$2 rate=$3 gop=$4
    shift 4
    [ -s "$out/$name.m4v" ] && return 0
    ffmpeg -hide_banner -loglevel error -y -threads 1 -f lavfi \
        -i "testsrc2=size=$size:rate=25,noise=alls=12:allf=t" -frames:v 250 \
        -threads 1 -flags +bitexact -c:v mpeg4 -b:v "$rate" -g "$gop" -bf 0 "$@" -f m4v "$out/$name.m4v.part"
    mv "$out/$name.m4v.part" "$out/$name.m4v"
}
enc cif320_500k 320x240 500k 12
enc cif320_1m 320x240 1M 25
enc wide640_1m 640x240 1M 50
enc wide640_2m 640x240 2M 25
enc acpred320_1m 320x240 1M 25 -flags +aic+bitexact
enc mv4_640_2m 640x240 2M 25 -flags +mv4+bitexact
enc packets640_2m 640x240 2M 25 -ps 1000 -flags +aic+mv4+bitexact
