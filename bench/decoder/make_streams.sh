#!/bin/sh
# Encodes the benchmark streams (as the recorders send them: I and P VOPs, GOP 12-50, 0.5-2 Mbit/s) into $1.
set -eu
out=$1
mkdir -p "$out"
enc() {  # enc NAME SIZE BITRATE GOP
    [ -s "$out/$1.m4v" ] && return 0
    ffmpeg -hide_banner -loglevel error -y -threads 1 -f lavfi \
        -i "testsrc2=size=$2:rate=25,noise=alls=12:allf=t" -frames:v 250 \
        -threads 1 -flags +bitexact -c:v mpeg4 -b:v "$3" -g "$4" -bf 0 -f m4v "$out/$1.m4v"
}
enc cif320_500k 320x240 500k 12
enc cif320_1m 320x240 1M 25
enc wide640_1m 640x240 1M 50
enc wide640_2m 640x240 2M 25
