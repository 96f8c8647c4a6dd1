# Shared by the project's scripts; sourced, never run.
OVRIN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export OVRIN_STATE=${OVRIN_STATE:-${XDG_CACHE_HOME:-$HOME/.cache}/ovrin}
mkdir -p "$OVRIN_STATE"

log() { printf '[ovrin] %s\n' "$*" >&2; }
die() { printf '[ovrin] error: %s\n' "$*" >&2; exit 1; }

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

# The program's languages, one a line: LANGID, locale, code page, name, short name (see scripts/languages.tsv).
ovrin_languages() { grep -v '^#' "$OVRIN_ROOT/scripts/languages.tsv"; }

# The locales beyond C.UTF-8 are built by scripts/setup into the state directory, not into the machine's own.
OVRIN_LOCALES="$OVRIN_STATE/locale"

# The one environment every Wine process of the project runs in. OVRIN_WINE_LANG picks the locale (and so the
# ANSI code page) of a run in another language; the default is C.UTF-8.
wine_env() {
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export LANG=${OVRIN_WINE_LANG:-C.UTF-8}
  # A locale of the machine's environment must not outrank the one chosen here.
  export LC_ALL=$LANG
  if [ "$LANG" != C.UTF-8 ]; then export LOCPATH=$OVRIN_LOCALES; fi
  export WINEARCH=win64
}

# Debian puts the 64-bit loader outside PATH; going through "wine" would only add a warning about wine32.
wine64_bin() {
  if [ -x /usr/lib/wine/wine64 ]; then printf '/usr/lib/wine/wine64\n'; else command -v wine64 || command -v wine; fi
}

wine_template() {
  local v
  v=$(wine --version 2>/dev/null | head -n 1 | tr -c 'A-Za-z0-9.\n' '_')
  [ -n "$v" ] || die "wine is not installed"
  printf '%s/wine-template-%s-r3\n' "$OVRIN_STATE" "$v"
}

# Wine's own fonts (Debian's fonts-wine) installed into a prefix: this Wine does not find them where the package
# puts them, and without them "MS Shell Dlg", "MS Sans Serif" and Tahoma all fall back to a much wider face, in
# which dialog texts and the information panel no longer fit. Their missing CJK and Hangul glyphs are linked
# from WenQuanYi Micro Hei (fonts-wqy-microhei). Run with WINEPREFIX set, once per prefix.
prefix_fonts() {
  local face
  mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
  cp -f /usr/share/wine/fonts/*.ttf /usr/share/wine/fonts/*.fon "$WINEPREFIX/drive_c/windows/Fonts/" ||
    die "Wine's fonts are missing (the fonts-wine package)"
  for face in Tahoma "MS Shell Dlg" "MS Sans Serif" "Microsoft Sans Serif"; do
    DISPLAY= "$(wine64_bin)" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
      /v "$face" /t REG_MULTI_SZ /d 'wqy-microhei.ttc,WenQuanYi Micro Hei' /f >/dev/null 2>&1 ||
      die "could not link the CJK font in $WINEPREFIX"
  done
  wineserver -w || true
  touch "$WINEPREFIX/.fonts-r1"
}

# The ProductId of a prefix's machine, which keys its configuration file.
prefix_product_id() {
  python3 - "$1/system.reg" <<'PY'
import sys
section = None
for line in open(sys.argv[1], encoding="utf-8", errors="replace"):
    line = line.strip()
    if line.startswith("["):
        section = line[1:line.index("]")].lower()
    elif section == "software\\\\microsoft\\\\windows\\\\currentversion" and line.startswith('"ProductId"='):
        print(line.split("=", 1)[1].strip('"'))
        break
PY
}

# Starts an Xvfb on a display it picks itself (-displayfd), so runs started together never share one (inside a
# test's own network namespace: a display of that namespace alone);
# prints "display pid".
start_xvfb() {
  local out pid n t
  out=$(mktemp "${TMPDIR:-/tmp}/ovrin-xvfb.XXXXXX")
  if [ "${OVRIN_NETNS:-}" = 1 ]; then
    # Alone in a network namespace: the namespace's own abstract socket, with no lock file or socket file in
    # /tmp that a display of another namespace could take or remove. The number is still one of its own (the
    # caller's process id, unique while it runs): the server names its compiled keymap file in /tmp after it.
    Xvfb ":$$" -displayfd 3 -nolock -nolisten tcp -nolisten unix -screen 0 1280x1024x24 3>"$out" >/dev/null 2>&1 &
  else
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$out" >/dev/null 2>&1 &
  fi
  pid=$!
  for t in $(seq 1 300); do
    read -r n < "$out" 2>/dev/null || n=
    if [ -n "$n" ]; then rm -f "$out"; printf ':%s %s\n' "$n" "$pid"; return 0; fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$out"
  kill "$pid" 2>/dev/null || true
  return 1
}

# The release version: the top CMakeLists.txt's project version, MAJOR.MINOR.PATCH.
ovrin_version() {
  local v
  v=$(sed -n 's/^project(Ovrin VERSION \([0-9]\{1,\}\.[0-9]\{1,\}\.[0-9]\{1,\}\)[ )].*/\1/p' "$OVRIN_ROOT/CMakeLists.txt")
  [ -n "$v" ] || die "CMakeLists.txt has no project(Ovrin VERSION MAJOR.MINOR.PATCH ...)"
  printf '%s\n' "$v"
}
