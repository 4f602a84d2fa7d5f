#!/usr/bin/env bash
# Runs CTest in BUILD_DIR on a private session bus, with the home and XDG folders in a
# temporary folder so that no test touches the real ones.
set -euo pipefail
build=${1:?usage: run-ctest.sh BUILD_DIR [ctest arguments]}
shift
scratch=$(mktemp -d "${TMPDIR:-/tmp}/cogitron-tests.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/data" "$scratch/config" "$scratch/runtime"
chmod 0700 "$scratch/runtime"
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config"
export XDG_RUNTIME_DIR="$scratch/runtime" QT_QPA_PLATFORM=offscreen
unset DBUS_SESSION_BUS_ADDRESS
dbus-run-session --config-file="$build/dbus/session.conf" -- \
  ctest --test-dir "$build" --output-on-failure --timeout 600 "$@"
