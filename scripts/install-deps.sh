#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, only when missing.
#   scripts/install-deps.sh          install what is missing (apt-get only when something is)
#   scripts/install-deps.sh --check  list what is missing; exit 1 when anything is
# Every name must be a real package, not a virtual one: dpkg never reports a virtual name as
# installed, so it would be "missing" on every call and send apt-get to the network each time.
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev googletest
          libbenchmark-dev qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-charts-dev libqt6opengl6-dev
          libgl1-mesa-dev xvfb xauth fonts-dejavu-core libcli11-dev nlohmann-json3-dev
          # the keyboard library the toolkit's configuration looks for (else a warning each time)
          libxkbcommon-dev
          # the package tests: packaging, its checkers, window lookup, file types
          dpkg-dev lintian desktop-file-utils appstream shared-mime-info x11-utils file
          # the interoperability tests: a real serial device server
          ser2net
          # publishing: MQTT (library, broker, subscriber), the metrics server (cpp-httplib),
          # sd_notify; Prometheus and promtool for the metrics test
          libmosquitto-dev mosquitto mosquitto-clients libcpp-httplib-dev libsystemd-dev
          prometheus
          # the site report tests: an XML checker and the PDF text, page and picture tools
          libxml2-utils poppler-utils)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${1:-}" = "--check" ]; then
  if [ ${#missing[@]} -eq 0 ]; then
    echo "Nothing missing."
    exit 0
  fi
  echo "Missing: ${missing[*]}"
  exit 1
fi
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
