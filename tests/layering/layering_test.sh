#!/usr/bin/env bash
# Checks the layers of the tree (docs/architecture.md) on the sources' #include lines: the
# engine uses the standard library only; platform includes nothing above it and its core no
# Qt; typing/ and typing/recognition/ have no windows and no bus; no program folder includes
# another's; D-Bus, extended attributes and X11 are reached only through platform/.
#
# usage: layering_test.sh SOURCE_DIR
set -uo pipefail
root=${1:?usage: layering_test.sh SOURCE_DIR}
cd "$root" || exit 2

failures=0
# forbid FOLDER... -- REGEX WHY: no source below the folders has a line matching REGEX.
forbid() {
  local folders=() regex why found
  while [ "$1" != "--" ]; do folders+=("$1"); shift; done
  regex=$2 why=$3
  found=$(grep -rEn --include='*.h' --include='*.cpp' "$regex" "${folders[@]}" 2>/dev/null)
  if [ -n "$found" ]; then
    echo "FAIL: $why" >&2
    echo "$found" | sed 's/^/  /' >&2
    failures=$((failures + 1))
  fi
}

programs=(server cli trainer editor)
forbid engine -- '#include [<"](Q|platform/|protocol/|store/|typing/|server/|cli/|trainer/|editor/)' \
  "the engine uses the standard library only"
forbid platform -- '#include "(protocol|store|typing|server|cli|trainer|editor)/' \
  "platform includes nothing above it"
forbid platform/core -- '#include <Q|#include "platform/(bus|gui)/' \
  "platform/core has no Qt"
forbid platform/bus -- '#include <QtWidgets|#include <QtGui|#include <QWidget|#include "platform/gui/' \
  "platform/bus has no windows"
forbid protocol store -- '#include <Q|#include "platform/(bus|gui)/|#include "(typing|server|cli|trainer|editor)/' \
  "protocol and store sit below the programs, without Qt"
# typing/ without its window folder: capture, features, book, recognisers.
typing_core=$(find typing -maxdepth 1 -type f \( -name '*.h' -o -name '*.cpp' \))
# shellcheck disable=SC2086
forbid $typing_core typing/recognition -- '#include <Q|#include "platform/(bus|gui)/|#include "typing/gui/|#include "(server|cli|trainer|editor)/' \
  "typing/ and typing/recognition/ have no windows and no bus"
forbid typing/recognition -- '#include "protocol/' \
  "the recognisers know no wire message"
for program in "${programs[@]}"; do
  others=$(printf '%s\n' "${programs[@]}" | grep -vx "$program" | paste -sd'|')
  forbid "$program" -- "#include \"($others)/" "$program/ includes no other program's folder"
done
forbid engine protocol store typing server cli trainer editor -- \
  '#include <(QtDBus|QDBus[A-Za-z]*|sys/xattr\.h|attr/xattr\.h|X11/|xcb/)|[^_a-z](l|f)?(get|set|list|remove)xattr\(' \
  "D-Bus, extended attributes and X11 only in platform/"

if [ "$failures" -ne 0 ]; then
  echo "$failures layering rule(s) broken" >&2
  exit 1
fi
echo "every layering rule holds"
