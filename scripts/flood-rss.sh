#!/usr/bin/env bash
# Measures the program's memory (RSS) while its radio floods the port with complete lines and
# nobody waits for them: the simulator forwards N lines per second of "network traffic" for
# the given time while the program sits idle (offscreen, terminal hidden). Prints the RSS once
# a second, then the start, peak and end figures.
# Usage: scripts/flood-rss.sh [seconds=30] [lines-per-second=5000] [build-dir]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-30}"
rate="${2:-5000}"
bin="${3:-$root/build}/bin"
work="$(mktemp -d "${TMPDIR:-/tmp}/z70-flood.XXXXXX")"
sim_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null || true
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status" 2>/dev/null || echo 0; }
# Bytes the program has read so far: shows that the flood did reach it.
read_bytes() { awk '/^rchar:/ { print $2 }' "/proc/$1/io" 2>/dev/null || echo 0; }

# SIGUSR2 starts and stops the simulator's flood: stopped at once, started once the program
# has settled.
"$bin/radiosim" --com-dir "$work" --com COM1 --flood "$rate" > "$work/radiosim.out" &
sim_pid=$!
for _ in $(seq 50); do
  [ -e "$work/COM1" ] && break
  sleep 0.1
done
[ -e "$work/COM1" ] || { echo "the simulator did not start" >&2; exit 1; }
kill -USR2 "$sim_pid"

# A private settings folder: the first run opens COM1 at the simulator's 9600 baud.
HOME="$work" XDG_CONFIG_HOME="$work/config" Z70_COM_DIR="$work" Z70_LOCK_DIR="$work" \
  QT_QPA_PLATFORM=offscreen "$bin/z70config" > "$work/z70config.out" 2>&1 &
app_pid=$!
sleep 3
kill -0 "$app_pid" 2>/dev/null || { echo "the program did not start" >&2; cat "$work/z70config.out" >&2; exit 1; }

start=$(rss_kb "$app_pid")
read_before=$(read_bytes "$app_pid")
peak=$start
echo "RSS before the flood: $start kB"
kill -USR2 "$sim_pid"
echo "flooding $rate lines/s for ${seconds}s"
for s in $(seq "$seconds"); do
  sleep 1
  now=$(rss_kb "$app_pid")
  [ "$now" -gt "$peak" ] && peak=$now
  echo "  ${s}s: $now kB"
done
kill -USR2 "$sim_pid"  # the flood stops
sleep 3
end=$(rss_kb "$app_pid")
read_after=$(read_bytes "$app_pid")
echo "the program read $(( (read_after - read_before) / 1024 )) KiB meanwhile"
echo "RSS start $start kB, peak $peak kB, 3 s after the flood $end kB"
