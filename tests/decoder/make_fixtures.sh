#!/bin/sh
# Makes the small MPEG-4 fixtures of the decoder tests with Debian's ffmpeg command-line encoder.
# Run from this folder: ./make_fixtures.sh (the outputs are committed; rerun only to change them).
set -eu
cd "$(dirname "$0")/fixtures"
enc() {  # enc OUTPUT SOURCE-FILTER [ENCODER OPTIONS...]
    out=$1; src=$2; shift 2
    ffmpeg -hide_banner -loglevel error -y -threads 1 -f lavfi -i "$src" \
        -threads 1 -flags +bitexact -fflags +bitexact "$@" -f m4v "$out"
}
moving="testsrc=size=176x144:rate=25,scroll=horizontal=0.01:vertical=0.02"
fast="testsrc2=size=176x144:rate=25,scroll=horizontal=0.13:vertical=0.09"

enc plain.m4v         "$moving" -frames:v 8 -c:v mpeg4 -g 4 -q:v 4
enc packets.m4v       "$moving" -frames:v 6 -c:v mpeg4 -g 3 -q:v 3 -ps 300
enc partitioned.m4v   "$moving" -frames:v 6 -c:v mpeg4 -g 3 -q:v 3 -data_partitioning 1 -ps 50
enc partitioned_fast.m4v "$fast" -frames:v 6 -c:v mpeg4 -g 6 -q:v 10 -data_partitioning 1 -ps 100 -flags +mv4+bitexact
enc mv4.m4v           "$moving" -frames:v 6 -c:v mpeg4 -g 6 -q:v 3 -flags +mv4+bitexact
enc fast.m4v          "$fast"   -frames:v 6 -c:v mpeg4 -g 6 -q:v 5 -me_range 64
enc dquant.m4v        "$moving" -frames:v 8 -c:v mpeg4 -g 4 -b:v 120k -lumi_mask 0.6 -scplx_mask 0.6 -p_mask 0.4
enc cropped.m4v       "testsrc=size=168x120:rate=25,scroll=horizontal=0.02" -frames:v 4 -c:v mpeg4 -g 4 -q:v 4
enc recorder_320.m4v  "testsrc2=size=320x240:rate=25,scroll=horizontal=0.01" -frames:v 4 -c:v mpeg4 -g 12 -b:v 1M
enc sqcif_h263.m4v    "$moving,scale=128:96" -frames:v 4 -c:v h263 -g 4 -q:v 4
enc qcif_h263.m4v     "$moving" -frames:v 4 -c:v h263 -g 4 -q:v 4
enc cif_h263.m4v      "testsrc=size=352x288:rate=25,scroll=horizontal=0.01" -frames:v 3 -c:v h263 -g 3 -q:v 6
# Data-partitioned packets longer than one load of the decoder's word buffer: an error and resynchronisation.
enc partitioned_long.m4v "$fast" -frames:v 3 -c:v mpeg4 -g 6 -q:v 5 -data_partitioning 1 -ps 100
# Streams the decoder refuses.
enc refuse_bvop.m4v   "$moving" -frames:v 5 -c:v mpeg4 -g 5 -q:v 4 -bf 1
enc refuse_qpel.m4v   "$moving" -frames:v 3 -c:v mpeg4 -g 3 -q:v 4 -flags +qpel+bitexact
enc refuse_interlace.m4v "$moving" -frames:v 3 -c:v mpeg4 -g 3 -q:v 4 -flags +ildct+ilme+bitexact
enc refuse_mpegquant.m4v "$moving" -frames:v 3 -c:v mpeg4 -g 3 -q:v 4 -mpeg_quant 1
