#!/usr/bin/env bash
# The program's memory over a long monitoring run: the real program under a private Xvfb display
# with a small window manager, a generated network of 254 remote radios on the simulator, a
# 255-radio project, the radio history and the RSSI overview open and monitoring started (all
# by the keyboard, as a user would; the run's once-per-radio boxes are answered with OK). Every
# minute its resident size goes into a CSV file (minute, seconds, rss_kb, threads, polls: the
# dials the simulator logged, read_kb: bytes the program read); at the end the growth after the
# second cycle is given, start to end and per hour. The terminal mode opens the terminal instead
# while the simulator floods the port with junk lines (2000 a second), 10 minutes by default.
#   bench/longrun-memory.sh [monitor|terminal] [minutes] [csv]
#     monitor: 60 minutes by default; the CSV goes to ./longrun-memory-MODE.csv by default.
#   Needs: xvfb openbox xdotool; build/bin from `make build` (or BIN=dir).
#   SAMPLE_SECONDS=N samples every N seconds instead of 60; SHOT=file.png takes a screenshot
#   when the sampling starts and one when it ends (needs ImageMagick's import).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="${BIN:-$root/build/bin}"
mode="${1:-monitor}"
case "$mode" in
  monitor) minutes="${2:-60}" ;;
  terminal) minutes="${2:-10}" ;;
  *) echo "usage: $0 [monitor|terminal] [minutes] [csv]" >&2; exit 2 ;;
esac
csv="${3:-$PWD/longrun-memory-$mode.csv}"
every="${SAMPLE_SECONDS:-60}"
radios=254
for tool in Xvfb openbox xdotool; do
  command -v "$tool" >/dev/null || { echo "needs $tool (apt-get install xvfb openbox xdotool)" >&2; exit 2; }
done
for b in z70config radiosim; do
  [ -x "$bin/$b" ] || { echo "no $bin/$b: build it first" >&2; exit 2; }
done

work="$(mktemp -d "${TMPDIR:-/tmp}/z70-longrun.XXXXXX")"
pids=()
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null || true
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[$i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

mkdir -p "$work/com" "$work/config" "$work/data" "$work/cache" "$work/state" "$work/runtime"
chmod 700 "$work/runtime"
display=":$((150 + RANDOM % 100))"
Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp >"$work/xvfb.out" 2>&1 & pids+=($!)
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
export DISPLAY="$display" Z70_COM_DIR="$work/com" Z70_LOCK_DIR="$work" HOME="$work"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
export XDG_STATE_HOME="$work/state" XDG_RUNTIME_DIR="$work/runtime"
openbox >"$work/openbox.out" 2>&1 & pids+=($!)

# The network and a project that lists all of it: the master, the repeaters the generator makes
# (one per 40 remotes, at most six, the lowest IDs) and slaves.
"$bin/radiosim" --generate-network "$radios" --seed 1 >"$work/network.ini"
repeaters=$(( radios / 40 < 1 ? 1 : (radios / 40 > 6 ? 6 : radios / 40) ))
{
  printf '[Program]\r\nProduct=PlantWave\r\nVersion=x\r\n'
  for id in $(seq 0 "$radios"); do
    if [ "$id" -eq 0 ]; then m=Master; elif [ "$id" -le "$repeaters" ]; then m=Repeater; else m=Slave; fi
    printf '[Radio%d]\r\nRadio ID=%d\r\nRadio Name=Radio %03d\r\nRadio Mode=%s\r\n' "$id" "$id" "$id" "$m"
  done
} >"$work/net.Z70"

sim_args=(--com-dir "$work/com" --com COM1 --network "$work/network.ini" --log "$work/radiosim.log")
# Junk for the terminal: a radio left in data mode forwarding traffic, 2000 lines a second.
[ "$mode" = terminal ] && sim_args+=(--flood 2000)
"$bin/radiosim" "${sim_args[@]}" >"$work/radiosim.out" 2>&1 & pids+=($!)
sim_pid=$!
for _ in $(seq 50); do [ -e "$work/com/COM1" ] && break; sleep 0.1; done
[ -e "$work/com/COM1" ] || { echo "the simulator did not start:" >&2; cat "$work/radiosim.out" >&2; exit 1; }
# The flood waits until the terminal is open.
[ "$mode" = terminal ] && kill -USR2 "$sim_pid"

(cd "$work" && exec "$bin/z70config" "$work/net.Z70") >"$work/z70config.out" 2>&1 &
app_pid=$!
wid=""
for _ in $(seq 200); do
  wid="$(xdotool search --all --onlyvisible --pid "$app_pid" --name 'PlantWave' 2>/dev/null | head -1 || true)"
  [ -n "$wid" ] && break
  sleep 0.1
done
[ -n "$wid" ] || { echo "the program's window did not show" >&2; cat "$work/z70config.out" >&2; exit 1; }
sleep 3  # the splash screen and the port's opening
# A menu item by its keys: the menu's (alt+o: Online Monitor, alt+h: Help), then the item's
# underlined letter.
menu() {
  xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || true
  xdotool key --window "$wid" "$1"
  sleep 0.7
  xdotool key "$2"
  sleep 1.5
}
windows() { xdotool search --all --onlyvisible --pid "$app_pid" --name "$1" 2>/dev/null | head -1 || true; }
# Boxes the run shows once per radio (a first-generation radio's "ATI", one in seven of the
# generated network) are answered with OK, as a user would, every second.
(
  while kill -0 "$app_pid" 2>/dev/null; do
    for box in $(xdotool search --all --onlyvisible --pid "$app_pid" --name '^(Error|Warning|Information)$' 2>/dev/null); do
      # Return only while the box has the focus: in the main window it would press Cancel.
      xdotool windowactivate --sync "$box" >/dev/null 2>&1 || continue
      [ "$(xdotool getactivewindow 2>/dev/null)" = "$box" ] && xdotool key Return
    done
    sleep 1
  done
) & pids+=($!)
if [ "$mode" = monitor ]; then
  # The plots first: the boxes of the first cycle would take the keys meant for the menu.
  menu alt+o h
  menu alt+o o
  menu alt+o m
  [ -n "$(windows 'History of')" ] || { echo "the radio history did not open" >&2; exit 1; }
  [ -n "$(windows 'RSSI Overview')" ] || { echo "the RSSI overview did not open" >&2; exit 1; }
else
  menu alt+h t
  [ -n "$(windows '^[Tt]erminal')" ] || { echo "the terminal did not open" >&2; exit 1; }
  kill -USR2 "$sim_pid"
fi
[ -n "${SHOT:-}" ] && command -v import >/dev/null && import -window root "$SHOT"

rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
# Bytes the program has read so far (the port's traffic among them): the junk did reach it.
read_kb() { awk '/^rchar:/ { print int($2 / 1024) }' "/proc/$app_pid/io"; }
# Polls so far: the dials the simulator logged.
polls() { grep -c '^< ATD' "$work/radiosim.log" 2>/dev/null || true; }
start=$(date +%s)
echo "minute,seconds,rss_kb,threads,polls,read_kb" >"$csv"
echo "mode $mode, $minutes minutes, samples every ${every} s into $csv (pid $app_pid, display $display)"
end=$(( start + minutes * 60 ))
while :; do
  kill -0 "$app_pid" 2>/dev/null || { echo "the program ended" >&2; exit 1; }
  now=$(date +%s)
  s=$(( now - start ))
  line="$(awk -v s="$s" '/^VmRSS:/ { r = $2 } /^Threads:/ { t = $2 } END { printf "%.2f,%d,%d,%d", s / 60, s, r, t }' "/proc/$app_pid/status"),$(polls),$(read_kb)"
  echo "$line" >>"$csv"
  echo "$line"
  [ "$now" -ge "$end" ] && break
  sleep $(( every - ( $(date +%s) - now ) > 0 ? every - ( $(date +%s) - now ) : 1 ))
done
[ -n "${SHOT:-}" ] && command -v import >/dev/null && import -window root "${SHOT%.png}-end.png"

# Growth after the first cycle: the first cycle makes every row's columns, every plot line and
# the tree, and the second still widens columns and lays out legends, so the samples from the
# end of the second cycle on (in the terminal mode: from the first minute on) are compared, the
# first with the last, and fitted by least squares.
awk -F, -v mode="$mode" -v radios="$radios" '
  NR > 1 && (mode == "monitor" ? $5 >= 2 * (radios + 1) : $1 >= 1) {
    if (!n) { first = $3; from = $2 }
    n++; x += $2; y += $3; xx += $2 * $2; xy += $2 * $3; last = $3; to = $2
  }
  END {
    if (n < 2) { print "too few samples after the second cycle"; exit }
    slope = (n * xy - x * y) / (n * xx - x * x)  # kB per second
    printf "after the second cycle: %.1f MB at %.0f min, %.1f MB at %.0f min; %.2f MB per hour\n",
           first / 1024, from / 60, last / 1024, to / 60, slope * 3600 / 1024
  }' "$csv"
