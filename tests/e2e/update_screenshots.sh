#!/usr/bin/env bash
# Copies the screenshots that the README shows from the last run of the end-to-end scenario
# (build/tests/e2e/screenshots/) into docs/. Run the scenario first:
#   ./scripts/run-ctest.sh build -L e2e -R Scenario
#   tests/e2e/update_screenshots.sh build
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
shots="$build/tests/e2e/screenshots/Scenario.TheTrainerLearnsTheUserAndTheEditorLetsOnlyTheUserIn"
[ -d "$shots" ] || { echo "no screenshots in $shots: run the e2e scenario first" >&2; exit 1; }

# README picture <- screenshot of the scenario
copies=(
  "clavito.png:trainer.png"
  "clavito-result.png:trainer-result.png"
  "clavito-rhythm.png:trainer-rhythm.png"
  "scribio-login.png:scribio-login.png"
  "scribio.png:scribio.png"
)
for copy in "${copies[@]}"; do
  target=${copy%%:*} source=${copy#*:}
  [ -f "$shots/$source" ] || { echo "missing $shots/$source" >&2; exit 1; }
  size=$(stat -c %s "$shots/$source")
  [ "$size" -lt 102400 ] || { echo "$source is $size bytes: too big for the README" >&2; exit 1; }
  cp "$shots/$source" "$root/docs/$target"
  echo "docs/$target ($size bytes)"
done
