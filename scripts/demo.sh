#!/usr/bin/env bash
# Starts the radio simulator's demo network as COM1 in a private folder, runs the program
# against it, and stops the simulator when the program exits.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$root/build/bin"
comdir="$(mktemp -d "${TMPDIR:-/tmp}/z70-demo.XXXXXX")"
sim_pid=""
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null || true
  rm -rf "$comdir"
}
trap cleanup EXIT INT TERM

"$bin/radiosim" --com-dir "$comdir" --com COM1 --log "$comdir/radiosim.log" > "$comdir/radiosim.out" &
sim_pid=$!
for _ in $(seq 50); do
  [ -e "$comdir/COM1" ] && break
  sleep 0.1
done
if [ ! -e "$comdir/COM1" ]; then
  echo "The radio simulator did not start; see $comdir/radiosim.out" >&2
  exit 1
fi
echo "Simulated radio network on COM1 ($(cat "$comdir/radiosim.out")); log: $comdir/radiosim.log"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running under xvfb-run." >&2
  Z70_COM_DIR="$comdir" xvfb-run -a "$bin/z70config" "$@"
else
  Z70_COM_DIR="$comdir" "$bin/z70config" "$@"
fi
