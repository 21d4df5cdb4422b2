#!/usr/bin/env bash
# Builds the libFuzzer targets (preset fuzz, clang) and runs each one for a bounded time.
#   FUZZ_SECONDS  run time per target (default 30)
#   FUZZ_TARGETS  targets to run (default: all)
# New inputs go to build-fuzz/corpus/<target>; the seeds in fuzz/corpus/<target> are only read.
# A broken property or a sanitizer report stops the run with the input in build-fuzz/artifacts.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang++ >/dev/null; then
  echo "The fuzz targets need clang with libFuzzer: apt-get install -y clang" >&2
  exit 1
fi
seconds=${FUZZ_SECONDS:-30}
# The target list is the one fuzz/FuzzTargets.cmake declares.
all_targets=$(sed -n 's/^set(z70_fuzz_targets \(.*\))$/\1/p' fuzz/FuzzTargets.cmake)
[ -n "$all_targets" ] || { echo "No target list in fuzz/FuzzTargets.cmake" >&2; exit 1; }
targets=${FUZZ_TARGETS:-$all_targets}
cmake --preset fuzz
cmake --build --preset fuzz -j "${JOBS:-2}"
mkdir -p build-fuzz/artifacts
# No fill of new memory and a small quarantine: over twice the executions, and the RSS limit
# then measures the code under test rather than the sanitizer's reserve.
export ASAN_OPTIONS=${ASAN_OPTIONS:-max_malloc_fill_size=0:quarantine_size_mb=16}
for t in $targets; do
  mkdir -p "build-fuzz/corpus/$t"
  # The receive path needs inputs longer than its 4096-byte line buffer.
  max_len=4096
  [ "$t" = receive_path ] && max_len=16384
  echo "== fuzz_$t for ${seconds}s"
  build-fuzz/bin/fuzz_"$t" -max_total_time="$seconds" -max_len="$max_len" \
    -rss_limit_mb=2048 -malloc_limit_mb=512 \
    -timeout=10 -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/$t-" \
    "build-fuzz/corpus/$t" "fuzz/corpus/$t"
done
