#!/usr/bin/env bash
# scripts/run as an operator meets it beyond the first start: the usage of the scripts, a run with no display,
# a second start beside a running one (which must leave the first running), a second demo while one runs
# (which must say what is in its way), and the demo's site added beside an operator's own site at 127.0.0.1.
#   run_script_check.sh SOURCE-DIR
set -uo pipefail
src=$(cd "$1" && pwd)
# The demo's recorder listens on 127.0.0.1's recorder ports: in a network namespace of its own it meets no other.
if [ -z "${OVRIN_NETNS:-}" ] && command -v unshare >/dev/null && unshare -n ip link set lo up 2>/dev/null; then
  export OVRIN_NETNS=1
  exec unshare -n -- bash -c 'ip link set lo up && exec "$0" "$@"' "$0" "$@"
fi
fail() { printf 'run check: %s\n' "$*" >&2; exit 1; }
. "$src/scripts/lib.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/ovrin-run-check.XXXXXX")
first=
cleanup() {
  [ -z "$first" ] || kill "$first" 2>/dev/null
  [ -z "$first" ] || wait "$first" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Usage, at once and without setting anything up.
for script in run test; do
  out=$(timeout 10 "$src/scripts/$script" --help 2>&1) || fail "scripts/$script --help failed: $out"
  grep -q "scripts/$script" <<<"$out" || fail "scripts/$script --help printed no usage: $out"
done
timeout 10 "$src/scripts/run" --no-such-option >/dev/null 2>&1 && fail "scripts/run took an unknown option"

# The operator's own site at 127.0.0.1 in a prefix of the run's, made as the run makes it.
prefix="$work/prefix"
cp -a "$(wine_template)" "$prefix" || fail "no prefix template; run scripts/setup"
key=$(prefix_product_id "$prefix")
cat > "$work/store.json" <<'JSON'
{"settings": {"ui_language": 1033},
 "sites": [{"name": "Mine", "address": "127.0.0.1", "user_id": "me", "password": "pw", "protocol": 1}]}
JSON
python3 "$src/tools/cfgfile/cfgfile.py" write --key-text "$key" "$work/store.json" \
  "$prefix/drive_c/windows/Ovrin2.cfg" || fail "could not write the configuration"
# Another operator's prefix alike, whose demo will want the same address as the first one's.
cp -a "$prefix" "$work/other"

# A demo with no display: the run says where the program is.
env -u DISPLAY OVRIN_RUN_PREFIX="$prefix" "$src/scripts/run" --demo >"$work/first.log" 2>&1 &
first=$!
for _ in $(seq 1 90); do
  grep -q '^\[ovrin\] language' "$work/first.log" && break
  kill -0 "$first" 2>/dev/null || { cat "$work/first.log" >&2; fail "the first run ended by itself"; }
  sleep 1
done
grep -q 'no DISPLAY: Ovrin runs on the virtual screen' "$work/first.log" ||
  { cat "$work/first.log" >&2; fail "a run with no display said nothing of where the program runs"; }
grep -q 'demo recorder at 127.0.0.2' "$work/first.log" ||
  { cat "$work/first.log" >&2; fail "the demo did not move off the operator's 127.0.0.1"; }
sleep 5

# A second start in the same prefix brings the first to the front and ends; the first goes on.
env -u DISPLAY OVRIN_RUN_PREFIX="$prefix" timeout -k 5 60 "$src/scripts/run" >"$work/second.log" 2>&1 ||
  { cat "$work/second.log" >&2; fail "the second start failed"; }
grep -q 'already runs' "$work/second.log" || { cat "$work/second.log" >&2; fail "the second start did not say so"; }
sleep 2
kill -0 "$first" 2>/dev/null || { cat "$work/first.log" >&2; fail "the second start ended the first run"; }
grep -q '^dvrsim ready' "$work/demo-dvrsim.log" 2>/dev/null || fail "no simulator log beside the prefix"

# A second demo in the other prefix finds the first one's recorder address taken, and says so.
env -u DISPLAY OVRIN_RUN_PREFIX="$work/other" timeout -k 5 60 "$src/scripts/run" --demo >"$work/third.log" 2>&1 &&
  fail "a second demo on a taken address started"
grep -q '127.0.0.2:2710 is taken: another demo' "$work/third.log" ||
  { cat "$work/third.log" >&2; fail "the second demo did not say which port is taken"; }
grep -q Traceback "$work/third.log" && fail "the second demo ended in a traceback"

# The operator's site is still there beside the demo's.
sites=$(python3 "$src/tools/cfgfile/cfgfile.py" read --key-text "$key" --fields "$prefix/drive_c/windows/Ovrin2.cfg" |
  python3 -c 'import json, sys; print(" ".join("%s@%s" % (s["name"], s["address"]) for s in json.load(sys.stdin)["sites"]))')
[ "$sites" = "Mine@127.0.0.1 Demo@127.0.0.2" ] || fail "sites after the demo: $sites"

kill "$first"
wait "$first" 2>/dev/null
first=
echo "run check: usage, no display, second start, second demo and the operator's site as expected"
