#!/usr/bin/env bash
# Measures how long the program takes to be gone after its window is closed, through the
# window's close button (a window manager's close request) and through "Project > Exit", with
# no transfer running. Runs the program on the simulator's demo network under a private Xvfb
# display with a small window manager.
#   bench/exit-time.sh [runs]     (needs: xvfb openbox wmctrl xdotool; build/bin from make build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$root/build/bin"
runs="${1:-5}"
for tool in Xvfb openbox wmctrl xdotool; do
  command -v "$tool" >/dev/null || { echo "needs $tool (apt-get install xvfb openbox wmctrl xdotool)" >&2; exit 2; }
done
work="$(mktemp -d "${TMPDIR:-/tmp}/z70-exit.XXXXXX")"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/com" "$work/config"
display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1280x900x24 >/dev/null 2>&1 & pids+=($!)
sleep 1
export DISPLAY="$display" Z70_COM_DIR="$work/com" XDG_CONFIG_HOME="$work/config"
openbox >/dev/null 2>&1 & pids+=($!)
"$bin/radiosim" --com-dir "$work/com" --com COM1 >/dev/null & pids+=($!)
sleep 1

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
measure() {  # $1: close | exit
  "$bin/z70config" >/dev/null 2>&1 &
  local pid=$!
  local wid=""
  for _ in $(seq 100); do
    wid="$(xdotool search --onlyvisible --name PlantWave 2>/dev/null | head -1 || true)"
    [ -n "$wid" ] && break
    sleep 0.1
  done
  sleep 1  # let the start-up settle (port open, splash timer)
  local t0
  if [ "$1" = close ]; then
    t0=$(now_ms); wmctrl -c PlantWave
  else
    xdotool windowactivate --sync "$wid"; xdotool key alt+p; sleep 0.5
    t0=$(now_ms); xdotool key e
  fi
  wait "$pid" || true
  echo $(( $(now_ms) - t0 ))
}
for how in close exit; do
  figures=()
  for _ in $(seq "$runs"); do figures+=("$(measure "$how")"); done
  sorted=($(printf '%s\n' "${figures[@]}" | sort -n))
  echo "$how: ms ${figures[*]} (median ${sorted[$(( ${#sorted[@]} / 2 ))]})"
done
