#!/bin/sh
# Regenerates the encoded streams that the simulator serves. Run from anywhere; writes beside this script.
# MPEG-4: time base 1/30 (so the VOPs carry 5-bit time increments, as the client's priming header expects),
# no B-frames, no resync markers, no data partitioning, an intra VOP every 10 frames.
# H.263: the baseline encoder refuses 320 and 640 wide pictures, so these are H.263+ pictures with a custom
# format at 29.97 fps (no custom clock) and no optional modes; the simulator rewrites each picture header to
# a baseline header when it loads them.
# The 640-wide streams are coded finer, so that their intra pictures exceed 8,192 bytes (MPEG-4 about 9.7-10.6 KB,
# H.263 about 9.7-10.3 KB), as a recorder's key frames at that size do.
set -eu
cd "$(dirname "$0")"
for size in 320x240:20:20 640x240:8:12; do
  q4=${size#*:}; q3=${q4#*:}; q4=${q4%:*}; size=${size%%:*}
  w=${size%x*}
  ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "testsrc2=size=$size:rate=30" -frames:v 30 \
    -threads 1 -flags +bitexact -c:v mpeg4 -g 10 -bf 0 -q:v "$q4" -pix_fmt yuv420p -f m4v "mpeg4-$w.m4v"
  ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "testsrc2=size=$size:rate=30000/1001" -frames:v 30 \
    -threads 1 -flags +bitexact -c:v h263p -g 10 -q:v "$q3" -pix_fmt yuv420p -f h263 "h263p-$w.h263"
done
