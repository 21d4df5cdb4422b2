#!/usr/bin/env bash
# Screenshots of the installed package, for review (not committed):
#   OUT/package-icons-48.png        the desktop entries' icons and the project file icon at 48 px
#   OUT/package-about-<brand>.png   each brand's About box, started from its desktop entry
# Needs the unpacked package of the "package" tests (ctest -L package) and ImageMagick,
# xdotool and xvfb-run; Z70_PACKAGE_ROOT names another unpacked root.
#   scripts/package-shots.sh [OUT]   (default: ../shots beside the work tree)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$here/../shots}"
root="${Z70_PACKAGE_ROOT:-$here/build/tests/package/work/root}"
[ -x "$root/usr/bin/z70config" ] || { echo "Run: ctest --preset default -L package" >&2; exit 1; }
mkdir -p "$out"
out="$(cd "$out" && pwd)"

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$out"
fi

icons=()
for d in "$root"/usr/share/applications/*.desktop; do
  id="$(basename "$d" .desktop)"
  name="$(sed -n 's/^Name=//p' "$d")"
  icons+=(-label "$name" "$root/usr/share/icons/hicolor/48x48/apps/$id.png")
done
icons+=(-label "project file (*.Z70)"
        "$root/usr/share/icons/hicolor/48x48/mimetypes/application-x-z70-project.png")
montage -background '#f0f0f0' -font DejaVu-Sans -pointsize 11 -geometry 48x48+64+12 \
  "${icons[@]}" "$out/package-icons-48.png"
echo "$out/package-icons-48.png"

sandbox="$(mktemp -d)"
trap 'rm -rf "$sandbox"' EXIT
mkdir -p "$sandbox/com"
export HOME="$sandbox" XDG_CONFIG_HOME="$sandbox/config" Z70_COM_DIR="$sandbox/com"
export PATH="$root/usr/bin:$PATH"
for d in "$root"/usr/share/applications/*.desktop; do
  label="$(sed -n 's/^Name=//p' "$d")"
  label="${label% Configurator}"
  command="$(sed -n 's/^Exec=//p' "$d" | cut -d' ' -f1)"
  "$command" &
  pid=$!
  win=""
  for _ in $(seq 50); do
    win="$(xdotool search --name "^$label\$" 2>/dev/null | head -n1 || true)"
    [ -n "$win" ] && break
    sleep 0.2
  done
  [ -n "$win" ] || { kill "$pid"; echo "no window $label" >&2; exit 1; }
  sleep 4  # the first brand's splash closes after 3 s
  xdotool windowfocus --sync "$win"
  xdotool key --clearmodifiers alt+h
  sleep 0.5
  xdotool key Up Return
  sleep 1
  box="$(xdotool search --name "^$label Configurator\$" 2>/dev/null | tail -n1 || true)"
  shot="$out/package-about-$(tr 'A-Z' 'a-z' <<<"${label//-/}").png"
  if [ -n "$box" ]; then import -window "$box" "$shot"; else import -window root "$shot"; fi
  import -window root "${shot%.png}-screen.png"
  echo "$shot"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
done
