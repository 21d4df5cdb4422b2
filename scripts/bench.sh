#!/bin/sh
# Runs every benchmark executable of a build (default: build/, as `make bench` builds it).
# Usage: scripts/bench.sh [build-dir]
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
status=0
found=0
for bench in "$build"/bin/bench_*; do
  [ -x "$bench" ] || continue
  found=1
  echo "== $(basename "$bench")"
  "$bench" || status=1
done
if [ "$found" = 0 ]; then
  echo "no benchmarks in $build/bin (build with Z70_WITH_BENCH=ON)" >&2
  exit 1
fi
exit $status
