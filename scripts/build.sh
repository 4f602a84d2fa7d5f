#!/usr/bin/env bash
# Configures and builds into BUILD_DIR (default build/). Extra arguments go to cmake.
# BUILD_TARGET names what to build (default: everything, with the tests and benchmarks);
# BUILD_TARGET=programs builds only what `cmake --install` installs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" --parallel ${BUILD_TARGET:+--target "$BUILD_TARGET"}
