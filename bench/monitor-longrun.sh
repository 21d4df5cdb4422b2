#!/bin/sh
# The long run of network monitoring: builds the monitoring benchmark with AddressSanitizer
# (in build-longrun/, beside the other builds) and monitors a simulated network of 254 remote
# radios through the program's forms for a number of minutes (default 10). After every cycle
# it prints the bytes the heap holds and the resident size; it fails when the heap grew after
# the first cycle or the sanitizer reports an error. Not part of `make test`.
# Usage: bench/monitor-longrun.sh [minutes] [radios]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
minutes=${1:-10}
radios=${2:-254}
build="$root/build-longrun"
cmake --preset asan -B "$build" -DZ70_WITH_BENCH=ON >/dev/null
cmake --build "$build" --target bench_monitor -j "${JOBS:-2}"
# Leaks are checked at exit; a freed block is reused soon, so the heap figure shows growth.
ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:quarantine_size_mb=16${ASAN_OPTIONS:+:$ASAN_OPTIONS}" \
  "$build/bin/bench_monitor" --minutes "$minutes" --radios "$radios"
