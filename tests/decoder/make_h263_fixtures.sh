#!/bin/sh
# Makes the H.263 fixtures with Debian's ffmpeg: the version-2 encoder is the only one that takes 320 and 640
# wide pictures, so each stream is then given baseline picture headers by baseline_headers.py, which also
# writes the reference stream (rounding type cleared) that libavcodec decodes in the tests.
# Run from anywhere; writes into tests/decoder/fixtures. Needs ffmpeg and python3.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out="$here/fixtures"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"

# A panning test pattern at 29.97 fps with every sample inside 16 .. 235. Chroma is also desaturated a little,
# so that the encoder's overshoot stays below 235 too: the decoder clamps every sample to 235, libavcodec does
# not, and the tests compare the decoding, not that clamp.
clip="lutyuv=y='clip(val,16,235)':u='clip(128+(val-128)*0.8,16,235)':v='clip(128+(val-128)*0.8,16,235)'"
pattern() {   # width height
    echo "crop=$1:$2:x='t*37':y='t*23',format=yuv420p,$clip"
}

encode() {   # name width height frames extra-options...
    name=$1 w=$2 h=$3 frames=$4
    shift 4
    ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc2=size=$((w + 400))x300:rate=30000/1001" \
        -vf "$(pattern "$w" "$h")" -frames:v "$frames" -c:v h263p -threads 1 -flags +bitexact "$@" \
        -f h263 "$tmp/$name.h263p"
    python3 "$here/baseline_headers.py" "$tmp/$name.h263p" "$out/$name"
}

encode plain 320 240 10 -g 5 -q:v 5
encode gob   320 240 8  -g 4 -q:v 6 -ps 1
encode aq    320 240 8  -g 8 -b:v 300k -lumi_mask 0.4 -scplx_mask 0.4 -p_mask 0.4
encode wide  640 240 5  -g 5 -q:v 8 -ps 1
