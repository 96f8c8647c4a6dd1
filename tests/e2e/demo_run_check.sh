#!/usr/bin/env bash
# scripts/run --demo as an operator starts it: two screenshots a second apart must show a coloured picture in
# the 1-Split pane, and a different one the second time; when the run is over nothing it started may be left.
#   demo_run_check.sh SOURCE-DIR
set -uo pipefail
src=$(cd "$1" && pwd)
# The demo's recorder listens on 127.0.0.1's recorder ports: in a network namespace of its own it meets no other.
if [ -z "${OVRIN_NETNS:-}" ] && command -v unshare >/dev/null && unshare -n ip link set lo up 2>/dev/null; then
  export OVRIN_NETNS=1
  exec unshare -n -- bash -c 'ip link set lo up && exec "$0" "$@"' "$0" "$@"
fi
fail() { printf 'demo check: %s\n' "$*" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/ovrin-demo-check.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

# The run's own prefix marks every process it starts (they inherit it), so what outlives the run can be found.
OVRIN_RUN_PREFIX="$prefix" timeout -k 5 50 "$src/scripts/run" --demo --after 10 \
  --screenshot "$work/first.png" --screenshot "$work/second.png" >"$work/run.log" 2>&1
status=$?
[ $status = 0 ] || { cat "$work/run.log" >&2; fail "scripts/run ended with status $status"; }

python3 - "$prefix" <<'PY' || exit 1
import os, sys, time
mark = ("OVRIN_RUN_PREFIX=" + sys.argv[1]).encode()
def left():
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit() or int(pid) == os.getpid():
            continue
        try:
            env = open("/proc/%s/environ" % pid, "rb").read().split(b"\0")
            cmd = open("/proc/%s/cmdline" % pid, "rb").read().replace(b"\0", b" ").decode(errors="replace")
        except OSError:
            continue
        if mark in env:
            found.append("%s %s" % (pid, cmd.strip()))
    return found
# Wine's processes take a moment to go after the wineserver is told to end.
deadline = time.time() + 10
while left() and time.time() < deadline:
    time.sleep(0.2)
if left():
    sys.exit("demo check: processes left behind by the run:\n  " + "\n  ".join(left()))
PY

# The 1-Split pane of the pinned main window: 640 x 480 from (14, 14) of the screen, as a grid of 40 x 30 cells
# of 16 x 16 pixels averaged.
grid() {
  convert "$1" -crop 640x480+14+14 +repage -filter Box -resize 40x30\! -depth 8 rgb:- > "$2" ||
    fail "could not read $1"
}
grid "$work/first.png" "$work/first.rgb"
grid "$work/second.png" "$work/second.rgb"
python3 - "$work/first.rgb" "$work/second.rgb" <<'PY'
import sys
a, b = (open(p, "rb").read() for p in sys.argv[1:3])
cells = 40 * 30
if len(a) != 3 * cells or len(b) != 3 * cells:
    sys.exit("demo check: the screenshots are not of the expected size")
def rgb(data, k):
    return data[3 * k], data[3 * k + 1], data[3 * k + 2]
# Coloured: many cells whose channels lie far apart (a grey placeholder or a black pane has none), and more
# than one hue among them.
coloured = [rgb(a, k) for k in range(cells) if max(rgb(a, k)) - min(rgb(a, k)) > 96]
hues = {tuple(c > 128 for c in cell) for cell in coloured}
moved = sum(1 for k in range(cells) if max(abs(x - y) for x, y in zip(rgb(a, k), rgb(b, k))) > 24)
print("coloured cells %d of %d, hue classes %d, cells changed %d" % (len(coloured), cells, len(hues), moved))
if len(coloured) < cells // 4:
    sys.exit("demo check: the picture area shows no coloured video")
if len(hues) < 4:
    sys.exit("demo check: the picture area has too few colours for the demo's test picture")
if moved < 8:
    sys.exit("demo check: the picture did not move between the screenshots")
PY
