#!/bin/sh
# Makes recorder-like H.263 streams for the benchmark (not committed: they are large; the build makes them):
# 320 x 240 and 640 x 240 at 29.97 fps, I and P pictures, GOP 12 to 50, 0.5 to 2 Mbit/s.
#   bench/h263/make_streams.sh OUTDIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=${1:?output directory}
mkdir -p "$out"
clip="lutyuv=y='clip(val,16,235)':u='clip(128+(val-128)*0.8,16,235)':v='clip(128+(val-128)*0.8,16,235)'"
make() {   # name width gop bitrate
    [ -s "$out/$1.h263" ] && [ -s "$out/$1.ref" ] && return 0
    ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc2=size=$(($2 + 400))x300:rate=30000/1001" \
        -vf "crop=$2:240:x='t*37':y='t*23',format=yuv420p,noise=alls=6:allf=t,$clip" -frames:v 300 \
        -c:v h263p -threads 1 -flags +bitexact -g "$3" -b:v "$4" -f h263 "$out/$1.h263p"
    python3 "$here/../../tests/decoder/baseline_headers.py" "$out/$1.h263p" "$out/$1"
    rm -f "$out/$1.h263p"
}
make cif_gop12_500k 320 12 500k
make cif_gop50_2m 320 50 2M
make wide_gop25_1m 640 25 1M
make wide_gop50_2m 640 50 2M
