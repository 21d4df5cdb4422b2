#!/usr/bin/env bash
# Fault probes of the project file, run through z70cli as a user's scripts would:
#   killed  a writer (project import) killed at a random moment, KILLS times: the file is always
#           the old one or the new one, and no temporary file of ours stays behind
#   two     two writers of one project at once, ROUNDS times: both changes are in the file
#   ro      a read-only project and a read-only folder: refused with a message, file unchanged
#   full    a full file system (a 1 MB tmpfs when run as root, else skipped): refused, unchanged
#   hostile hostile files opened as projects: time and peak memory of each
# Prints one line of figures per probe; exits 1 when a probe finds a fault.
#   bench/project-probes.sh [probe...]      (default: all)
#   KILLS=1500 ROUNDS=200; BIN=dir (default build/bin)
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cli="${BIN:-$root/build/bin}/z70cli"
[ -x "$cli" ] || { echo "no $cli: build it first" >&2; exit 2; }
work="$(mktemp -d "${TMPDIR:-/tmp}/z70-probes.XXXXXX")"
trap 'chmod -R u+w "$work" 2>/dev/null; umount "$work/full" 2>/dev/null; rm -rf "$work"' EXIT
demo="$root/tools/radiosim/demo-project.Z70"
faults=0
fault() { echo "FAULT: $*"; faults=$((faults + 1)); }
retries() { "$cli" project export --project "$1" --radio "$2" 2>/dev/null | sed -n 's/^Retries=//p'; }

probe_killed() {
  local kills="${KILLS:-1500}" p="$work/killed/site.Z70" n bad=0
  mkdir -p "$work/killed"
  cp "$demo" "$p"
  for ((n = 1; n <= kills; n++)); do
    local want=$((n % 2 ? 20 : 30)) before
    before="$(retries "$p" 1)"
    printf 'Retries=%s\n' "$want" | "$cli" project import --project "$p" --radio 1 --from - \
      >/dev/null 2>&1 &
    local pid=$!
    sleep "0.00$((RANDOM % 9))"
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    local now
    now="$(retries "$p" 1)"
    if [ "$now" != "$before" ] && [ "$now" != "$want" ]; then
      bad=$((bad + 1))
      fault "killed writer $n left Retries='$now' (was '$before', writing '$want')"
    fi
  done
  # One more write removes what killed writers of ours left.
  printf 'Retries=10\n' | "$cli" project import --project "$p" --radio 1 --from - >/dev/null 2>&1
  local left
  left=$(find "$work/killed" -mindepth 1 -name '.*' | wc -l)
  echo "killed: $kills writers killed at random; files neither old nor new: $bad;" \
    "hidden files left after the next write: $left"
  [ "$left" -eq 0 ] || fault "$left temporary files left"
}

probe_two() {
  local rounds="${ROUNDS:-200}" p="$work/two/site.Z70" n lost=0
  mkdir -p "$work/two"
  cp "$demo" "$p"
  for ((n = 1; n <= rounds; n++)); do
    local a=$((n % 200 + 1)) b=$(((n + 7) % 200 + 1))
    printf 'Retries=%s\n' "$a" | "$cli" project import --project "$p" --radio 1 --from - \
      >/dev/null 2>&1 &
    printf 'Retries=%s\n' "$b" | "$cli" project import --project "$p" --radio 2 --from - \
      >/dev/null 2>&1 &
    wait
    if [ "$(retries "$p" 1)" != "$a" ] || [ "$(retries "$p" 2)" != "$b" ]; then
      lost=$((lost + 1))
    fi
  done
  echo "two: $rounds rounds of two writers at once; rounds that lost a write: $lost"
  [ "$lost" -eq 0 ] || fault "two writers lost $lost writes"
}

probe_ro() {
  local d="$work/ro" out rc
  mkdir -p "$d/folder"
  cp "$demo" "$d/file.Z70"
  chmod a-w "$d/file.Z70"
  cp "$demo" "$d/folder/site.Z70"
  chmod a-w "$d/folder"
  # A read-only file is refused and stays as it was.
  local sum
  sum="$(md5sum <"$d/file.Z70")"
  out="$(printf 'Retries=40\n' | "$cli" project import --project "$d/file.Z70" --radio 1 \
    --from - 2>&1)"
  rc=$?
  [ $rc -ne 0 ] && [ "$sum" = "$(md5sum <"$d/file.Z70")" ] || fault "read-only file: rc $rc"
  echo "ro: read-only file: exit $rc: ${out:-(no message)}"
  # A writable file in a folder that takes no new file is written in place, safely.
  out="$(printf 'Retries=40\n' | "$cli" project import --project "$d/folder/site.Z70" \
    --radio 1 --from - 2>&1)"
  rc=$?
  [ $rc -eq 0 ] && [ "$(retries "$d/folder/site.Z70" 1)" = 40 ] || fault "read-only folder: rc $rc"
  echo "ro: writable file in a read-only folder: exit $rc, Retries now" \
    "$(retries "$d/folder/site.Z70" 1)${out:+: $out}"
  chmod -R u+w "$d"
}

probe_full() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "full: skipped (a tmpfs needs root)"
    return
  fi
  local d="$work/full" out rc sum
  mkdir -p "$d"
  mount -t tmpfs -o size=1m tmpfs "$d" || { echo "full: skipped (mount failed)"; return; }
  cp "$demo" "$d/site.Z70"
  head -c 2000000 /dev/zero >"$d/filler" 2>/dev/null
  sum="$(md5sum <"$d/site.Z70")"
  out="$(printf 'Retries=40\n' |
    "$cli" project import --project "$d/site.Z70" --radio 1 --from - 2>&1)"
  rc=$?
  [ $rc -ne 0 ] && [ "$sum" = "$(md5sum <"$d/site.Z70")" ] || fault "full disk: rc $rc or changed"
  echo "full: exit $rc, file unchanged: $([ "$sum" = "$(md5sum <"$d/site.Z70")" ] && echo yes || echo no): $out"
  umount "$d"
}

probe_hostile() {
  local d="$work/hostile"
  mkdir -p "$d/dir.Z70"
  head -c 10000000 /dev/urandom >"$d/random.Z70"
  head -c 5000000 /dev/zero | tr '\0' a >"$d/longline.Z70"
  for ((i = 0; i < 100000; i++)); do printf '[S%d]\nk=v\n' "$i"; done >"$d/sections.Z70"
  printf '[Radio1]\nRadio ID=1\0\0\nRetries=1\0\n' >"$d/nul.Z70"
  ln -s /dev/zero "$d/zero.Z70"
  ln -s "$d/loop.Z70" "$d/loop.Z70"
  for f in random longline sections nul zero loop dir; do
    # Wall time and the peak resident size of the child, without GNU time.
    python3 - "$cli" "$d/$f.Z70" <<'PY'
import resource, subprocess, sys, time
start = time.monotonic()
try:
    rc = subprocess.run([sys.argv[1], "project", "export", "--project", sys.argv[2], "--radio", "1"],
                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=20).returncode
except subprocess.TimeoutExpired:
    rc = "timeout"
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
name = sys.argv[2].rsplit("/", 1)[1]
print(f"hostile: {name}: exit {rc}, {time.monotonic() - start:.2f} s, peak {peak / 1024:.1f} MB")
PY
  done
}

probes=("$@")
[ ${#probes[@]} -gt 0 ] || probes=(killed two ro full hostile)
for p in "${probes[@]}"; do "probe_$p"; done
exit $((faults > 0))
