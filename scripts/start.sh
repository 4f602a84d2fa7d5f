#!/usr/bin/env bash
# Installs what is needed, builds, installs the programs for this user (into ~/.local, or
# PREFIX), and starts the trainer (clavito). Installed there, the session bus finds the
# service files in ~/.local/share/dbus-1/services and starts the server by name, and the
# desktop finds the entries and icons.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prefix=${PREFIX:-$HOME/.local}
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
cmake --install "${BUILD_DIR:-$root/build}" --prefix "$prefix" >/dev/null
echo "Installed into $prefix; starting $prefix/bin/clavito"
exec "$prefix/bin/clavito" "$@"
