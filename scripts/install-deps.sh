#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build, run and test the project.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools
  libgtest-dev libgmock-dev libbenchmark-dev libfann-dev
  dbus dbus-daemon dbus-x11 xvfb xauth attr
  librsvg2-bin desktop-file-utils libx11-dev libxtst-dev
  # one clock shared by the programs of an end-to-end test (tests/e2e/harness/session.h)
  faketime libfaketime
  clang libclang-rt-14-dev
  # the manual pages, the shell completion, the AppStream metadata, the Debian package
  scdoc man-db groff-base bash-completion appstream
  dpkg-dev file lintian
  # the DET plot of the recognisers (bench/plot_det.py)
  python3-matplotlib
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
