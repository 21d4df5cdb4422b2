#!/usr/bin/env bash
# Checks the Debian packages as a user's system receives them.
#   check-package.sh build    BUILD_DIR WORK   make the packages with cpack, unpack them (dpkg -x)
#   check-package.sh files    BUILD_DIR WORK   desktop entries, metainfo, file type, icons, --version
#   check-package.sh lintian  BUILD_DIR WORK   lintian reports no error
#   check-package.sh launch   BUILD_DIR WORK   each desktop entry's Exec line starts its brand
#   check-package.sh open     BUILD_DIR WORK   an Exec line's %f opens the project file given
#   check-package.sh service  BUILD_DIR WORK   the monitor service: unit, user, settings example
# WORK is a throw-away folder shared by the steps; "build" makes it anew.
# Exit 77 (skipped) names the missing tool.
set -euo pipefail
mode="$1" build="$2" work="$3"
root="$work/root"

skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*" >&2; exit 1; }
need() { for t in "$@"; do command -v "$t" >/dev/null || skip "the tool '$t' is not installed"; done; }
project_version() { sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake"; }

# The desktop entries the package installs, one file per brand.
entries() { ls "$root"/usr/share/applications/*.desktop; }
entry_key() { sed -n "s/^$2=//p" "$1" | head -n1; }

# A failed build step stops the others (the test fixture); a skipped one leaves nothing to check.
if [ "$mode" != build ] && [ ! -d "$root/usr" ]; then
  skip "no unpacked packages in $root (package_build did not make them)"
fi

case "$mode" in
build)
  need cpack dpkg-deb dpkg-shlibdeps
  rm -rf "$work"
  mkdir -p "$work/out" "$root"
  cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack"; }
  debs=("$work"/out/*.deb)
  [ ${#debs[@]} -eq 2 ] || fail "expected two packages, got: ${debs[*]}"
  for deb in "${debs[@]}"; do
    echo "$(basename "$deb"):"
    dpkg-deb --field "$deb" Package Version Depends | sed 's/^/  /'
    dpkg -x "$deb" "$root"
  done
  ;;

files)
  need desktop-file-validate appstreamcli update-mime-database
  version="$(project_version)"
  [ -n "$version" ] || fail "no version in CPackConfig.cmake"
  program_deb="$(ls "$work"/out/z70config_*.deb)"
  # Computed dependencies: the Qt libraries the program links, found by dpkg-shlibdeps.
  depends="$(dpkg-deb --field "$program_deb" Depends)"
  for lib in libqt6widgets6 libqt6svg6 libc6; do
    [[ "$depends" == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
  done

  mapfile -t desktop < <(entries)
  [ ${#desktop[@]} -eq 2 ] || fail "expected two desktop entries: ${desktop[*]}"
  desktop-file-validate "${desktop[@]}" || fail "desktop-file-validate"
  for d in "${desktop[@]}"; do
    id="$(basename "$d" .desktop)"
    [ "$(entry_key "$d" Icon)" = "$id" ] || fail "$id: the icon is not named after the entry"
    [ "$(entry_key "$d" MimeType)" = "application/x-z70-project;" ] || fail "$id: MimeType"
    for size in 16 22 24 32 48 64 128 256; do
      png="$root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
      [ -f "$png" ] || fail "missing icon $png"
      file -b "$png" | grep -q "PNG image data, $size x $size" || fail "$png is not ${size}px"
    done
    [ -f "$root/usr/share/icons/hicolor/scalable/apps/$id.svg" ] || fail "$id: no scalable icon"
    meta="$root/usr/share/metainfo/$id.metainfo.xml"
    [ -f "$meta" ] || fail "missing $meta"
    grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$meta" ||
      fail "$meta does not launch $id.desktop"
    grep -q "<release version=\"$version\"" "$meta" || fail "$meta: no release $version"
    command="$(entry_key "$d" Exec | cut -d' ' -f1)"
    [ -x "$root/usr/bin/$command" ] || fail "$id: the Exec command $command is not installed"
  done
  appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml ||
    fail "appstreamcli validate"

  # The file type, as the system's database compiles it from the installed XML.
  mime="$work/mime"
  rm -rf "$mime" && cp -r "$root/usr/share/mime" "$mime"
  update-mime-database "$mime" >/dev/null
  # globs2 lines are weight:type:pattern; a pattern without the case-sensitive flag matches
  # any letter case.
  match="$(awk -F: '$2 == "application/x-z70-project" { print $3 ":" $4 }' "$mime/globs2")"
  [ "$match" = "*.z70:" ] || fail "globs2 entry for the project type: '$match'"
  shopt -s nocasematch
  # shellcheck disable=SC2053
  [[ "site.Z70" == ${match%:} ]] || fail "site.Z70 does not match ${match%:}"
  shopt -u nocasematch
  others="$(awk -F: 'tolower($3) == "*.z70" && $2 != "application/x-z70-project"' "$mime/globs2")"
  [ -z "$others" ] || fail "another type claims *.Z70: $others"
  grep -qx "application/x-z70-project:application-x-z70-project" "$mime/icons" 2>/dev/null ||
    grep -q "<icon name=\"application-x-z70-project\"" "$mime/application/x-z70-project.xml" ||
    fail "the project type names no icon"
  for size in 16 48 256; do
    [ -f "$root/usr/share/icons/hicolor/${size}x${size}/mimetypes/application-x-z70-project.png" ] ||
      fail "missing the project file icon at ${size}px"
  done

  # Man pages and documents where Debian puts them.
  for page in z70config z70config-vormesh z70-radiosim; do
    gzip -cd "$(readlink -f "$root/usr/share/man/man1/$page.1.gz")" | grep -q '^\.TH ' ||
      fail "man page $page"
  done
  for f in demo-network.ini demo-project.Z70; do
    [ -f "$root/usr/share/doc/z70config-radiosim/examples/$f" ] ||
      fail "z70config-radiosim: no example $f"
  done
  [ "$(readlink "$root/usr/bin/z70config-vormesh")" = "z70config" ] ||
    fail "z70config-vormesh is not a link to z70config"
  for p in z70config z70config-radiosim; do
    [ -f "$root/usr/share/doc/$p/copyright" ] || fail "$p: no copyright file"
    grep -q "GPL-3+" "$root/usr/share/doc/$p/copyright" || fail "$p: the licence is not named"
  done

  # The installed program tells its brand and the build's version, without a display.
  v1="$(env -u DISPLAY PATH="$root/usr/bin:$PATH" z70config --version | head -n1)"
  v2="$(env -u DISPLAY PATH="$root/usr/bin:$PATH" z70config-vormesh --version | head -n1)"
  [ "$v1" = "PlantWave Configurator $version" ] || fail "z70config --version: '$v1'"
  [ "$v2" = "VOR-MESH Configurator $version" ] || fail "z70config-vormesh --version: '$v2'"
  "$root/usr/bin/z70-radiosim" --bad-option >/dev/null 2>&1 && fail "z70-radiosim took a bad option"
  echo "files: all checks passed"
  ;;

lintian)
  need lintian
  status=0
  for deb in "$work"/out/*.deb; do
    report="$(lintian --tag-display-limit 0 "$deb" 2>&1)" || true
    echo "$(basename "$deb"):"
    echo "${report:-  (no tags)}" | sed 's/^/  /'
    if grep -q '^E:' <<<"$report"; then status=1; fi
  done
  [ $status -eq 0 ] || fail "lintian reports errors"
  ;;

service)
  need systemd-analyze systemd-sysusers
  unit="$root/usr/lib/systemd/system/z70-monitor@.service"
  [ -f "$unit" ] || fail "no unit $unit"
  # Verified as installed, with the unpacked z70cli in place of /usr/bin/z70cli (verify checks
  # that the program exists) and an instance named as an administrator would.
  units="$work/units"
  rm -rf "$units" && mkdir -p "$units"
  sed "s|/usr/bin/z70cli|$root/usr/bin/z70cli|" "$unit" >"$units/z70-monitor@.service"
  report="$(systemd-analyze verify --man=no "$units/z70-monitor@north.service" 2>&1)" ||
    { echo "$report"; fail "systemd-analyze verify"; }
  [ -z "$report" ] || { echo "$report"; fail "systemd-analyze verify has remarks"; }
  grep -qx "Type=notify" "$unit" || fail "the unit does not wait for the first cycle"
  grep -q "^WatchdogSec=" "$unit" || fail "the unit has no watchdog"
  # The user the unit names, in dialout, as the package's sysusers file makes it.
  users="$root/usr/lib/sysusers.d/z70config.conf"
  user="$(sed -n 's/^User=//p' "$unit")"
  grep -q "^u $user " "$users" || fail "$users does not make the user $user"
  grep -q "^m $user dialout" "$users" || fail "$user is not put in dialout"
  systemd-sysusers --dry-run "$users" >"$work/sysusers.log" 2>&1 ||
    { cat "$work/sysusers.log"; fail "systemd-sysusers refused $users"; }
  # The example settings are read by z70cli as the unit reads them (the project is missing).
  example="$root/usr/share/doc/z70config/examples/z70-monitor.conf.example"
  [ -f "$example" ] || fail "no example settings"
  out="$("$root/usr/bin/z70cli" --config "$example" monitor 2>&1)" && fail "z70cli ran without a project"
  [[ "$out" == *"north.Z70: no such project file"* ]] || fail "z70cli --config: $out"
  [ -f "$root/usr/share/z70config/z70-grafana-dashboard.json" ] || fail "no Grafana dashboard"
  echo "service: all checks passed"
  ;;

launch | open)
  need xvfb-run xwininfo
  if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$mode" "$build" "$work"
  fi
  sandbox="$(mktemp -d "$work/run.XXXXXX")"
  mkdir -p "$sandbox/com" "$sandbox/config" "$sandbox/runtime"
  chmod 700 "$sandbox/runtime"
  export HOME="$sandbox" XDG_CONFIG_HOME="$sandbox/config" XDG_RUNTIME_DIR="$sandbox/runtime"
  export Z70_COM_DIR="$sandbox/com" PATH="$root/usr/bin:$PATH"
  unset QT_QPA_PLATFORM

  # Starts a desktop entry as a launcher does (the Exec line, %f replaced by the file given or
  # dropped) and waits for a top-level window with exactly the caption expected.
  launch_and_find() {
    local desktop="$1" file="$2" caption="$3" exec_line pid found=""
    exec_line="$(entry_key "$desktop" Exec)"
    local -a argv=()
    for word in $exec_line; do
      if [ "$word" = "%f" ]; then
        [ -n "$file" ] && argv+=("$file")
      else
        argv+=("$word")
      fi
    done
    (cd "$sandbox" && exec "${argv[@]}") >"$sandbox/program.log" 2>&1 &
    pid=$!
    for _ in $(seq 100); do
      if xwininfo -root -tree | grep -qF "\"$caption\": ("; then
        found=yes
        break
      fi
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.2
    done
    local windows
    windows="$(xwininfo -root -tree | grep -o '"[^"]*": (' || true)"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    if [ -z "$found" ]; then
      echo "windows: $windows" >&2
      cat "$sandbox/program.log" >&2
      fail "$(basename "$desktop"): no window \"$caption\" after: ${argv[*]}"
    fi
    echo "$(basename "$desktop"): ${argv[*]} -> window \"$caption\""
  }

  for d in $(entries); do
    name="$(entry_key "$d" Name)"
    label="${name% Configurator}"
    if [ "$mode" = launch ]; then
      launch_and_find "$d" "" "$label"
    else
      # A project of the entry's own brand, as the program writes one.
      project="$sandbox/site-$label.Z70"
      printf '[Program]\r\nProduct=%s\r\nVersion=revision 2.10\r\n[Project]\r\nGroup ID=12\r\n' \
        "$label" >"$project"
      launch_and_find "$d" "$project" "$label: $project"
    fi
  done
  ;;

*)
  fail "unknown mode $mode"
  ;;
esac
