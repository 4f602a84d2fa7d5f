#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test on a private session bus.
# With --sanitize: builds the libraries and the tests that need no window system with
# AddressSanitizer and UndefinedBehaviorSanitizer (in build-sanitize/) and runs them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

if [ "${1:-}" = "--sanitize" ]; then
  export BUILD_DIR=${BUILD_DIR:-$root/build-sanitize}
  "$root/scripts/build.sh" -DCOGITRON_SANITIZE=ON -DCOGITRON_BUILD_GUI=OFF -DCOGITRON_BUILD_BENCH=OFF
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
else
  export BUILD_DIR=${BUILD_DIR:-$root/build}
  "$root/scripts/build.sh"
fi
exec "$root/scripts/run-ctest.sh" "$BUILD_DIR"
