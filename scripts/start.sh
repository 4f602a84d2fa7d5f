#!/usr/bin/env bash
# Installs what is needed, builds the programs (not the tests or benchmarks), installs them
# for this user (into ~/.local, or PREFIX), and starts the trainer (clavito). Installed
# there, the session bus finds the service files in ~/.local/share/dbus-1/services and
# starts the server by name, and the desktop finds the entries and icons.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prefix=${PREFIX:-$HOME/.local}
"$root/scripts/install-deps.sh"
BUILD_TARGET=programs "$root/scripts/build.sh"
cmake --install "${BUILD_DIR:-$root/build}" --prefix "$prefix" >/dev/null
echo "Installed into $prefix; starting $prefix/bin/clavito"
exec "$prefix/bin/clavito" "$@"
