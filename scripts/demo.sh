#!/usr/bin/env bash
# Starts the radio simulator's demo network as COM1 and runs the program against it, in a
# sandbox: the simulator's port, the program's settings and every file the run writes live in
# a private folder that is removed at the end, so the user's own settings are never touched
# (a later start with a real radio must not open the demo's COM1). The program opens a copy of
# the demo network's project (tools/radiosim/demo-project.Z70), so "Online Monitor > Monitor"
# polls the network at once; a project file given on the command line is opened instead.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$root/build/bin"
sandbox="$(mktemp -d "${TMPDIR:-/tmp}/z70-demo.XXXXXX")"
sim_pid=""
cleanup() {
  if [ -n "$sim_pid" ]; then
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  rm -rf "$sandbox"
}
trap cleanup EXIT INT TERM

mkdir -p "$sandbox/com" "$sandbox/config" "$sandbox/data" "$sandbox/cache" "$sandbox/state" \
         "$sandbox/work"
"$bin/radiosim" --com-dir "$sandbox/com" --com COM1 --log "$sandbox/radiosim.log" \
  > "$sandbox/radiosim.out" &
sim_pid=$!
for _ in $(seq 50); do
  [ -e "$sandbox/com/COM1" ] && break
  sleep 0.1
done
if [ ! -e "$sandbox/com/COM1" ]; then
  echo "The radio simulator did not start:" >&2
  cat "$sandbox/radiosim.out" >&2 || true
  exit 1
fi
echo "Simulated radio network on COM1 ($(cat "$sandbox/radiosim.out"))."
echo "Demo sandbox: $sandbox (removed when the program ends)."

export Z70_COM_DIR="$sandbox/com"
export XDG_CONFIG_HOME="$sandbox/config" XDG_DATA_HOME="$sandbox/data"
export XDG_CACHE_HOME="$sandbox/cache" XDG_STATE_HOME="$sandbox/state"
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  mkdir -m 700 "$sandbox/runtime"
  export XDG_RUNTIME_DIR="$sandbox/runtime"
fi
# A copy: the program writes into the project it has open.
project="$sandbox/work/demo-project.Z70"
cp "$root/tools/radiosim/demo-project.Z70" "$project"
for arg in "$@"; do
  case "$arg" in
    *.[Zz]70) project="" ;;  # the user's own project file
  esac
done
if [ -n "$project" ]; then
  set -- "$project" "$@"
  echo "Demo project: $project"
fi
cd "$sandbox/work"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running under xvfb-run." >&2
  xvfb-run -a "$bin/z70config" "$@"
else
  "$bin/z70config" "$@"
fi
