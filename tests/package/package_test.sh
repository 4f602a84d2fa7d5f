#!/usr/bin/env bash
# Builds the Debian package of the build with CPack and checks what apt would install from
# it: the files in their Debian places, the service files and desktop entries naming the
# programs in /usr/bin, dependencies found from the programs, valid desktop entries and
# AppStream metadata, and no lintian error or warning.
#
# usage: package_test.sh BUILD_DIR VERSION GUI(ON|OFF)
set -euo pipefail
build=${1:?usage: package_test.sh BUILD_DIR VERSION GUI}
version=${2:?}
gui=${3:?}

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/cogitron-package.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" 2>&1 || {
  cat "$scratch/cpack.log" >&2
  echo "FAIL: cpack -G DEB" >&2
  exit 1
}
deb="$scratch/cogitron_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { ls "$scratch" >&2; echo "FAIL: cpack wrote no $(basename "$deb")" >&2; exit 1; }

dpkg-deb --contents "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$scratch/contents"
root="$scratch/root"
dpkg-deb --extract "$deb" "$root"

# Every file in its Debian place.
programs=(cogitron cogitron-cli)
if [ "$gui" = ON ]; then programs+=(clavito scribio); fi
expected=(
  /usr/share/doc/cogitron/copyright
  /usr/share/doc/cogitron/changelog.gz
  /usr/share/doc/cogitron/README.md
  /usr/share/bash-completion/completions/cogitron-cli
  /usr/share/dbus-1/services/io.halvane.signature.application_2Fx-vnd_2EHalvane_5FCogitron.service
)
for program in "${programs[@]}"; do
  expected+=("/usr/bin/$program" "/usr/share/man/man1/$program.1.gz")
done
if [ "$gui" = ON ]; then
  expected+=(/usr/share/dbus-1/services/io.halvane.signature.application_2Fx-vnd_2EHalvane_5FClavito.service)
  for id in io.halvane.Clavito io.halvane.Scribio; do
    expected+=("/usr/share/applications/$id.desktop" "/usr/share/metainfo/$id.metainfo.xml")
  done
  for icon in clavito scribio; do
    expected+=("/usr/share/icons/hicolor/scalable/apps/$icon.svg")
    for size in 16 32 48 64 128 256; do expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png"); done
  done
fi
for file in "${expected[@]}"; do
  grep -qx "$file" "$scratch/contents" || fail "the package has no $file"
done
for program in "${programs[@]}"; do
  [ -x "$root/usr/bin/$program" ] || fail "/usr/bin/$program is not executable"
done
outside=$(grep -v '^/$' "$scratch/contents" | grep -v '^/usr/\(bin\|share\)\(/\|$\)' | grep -vx '/usr/' || true)
[ -z "$outside" ] || fail "files outside /usr/bin and /usr/share: $outside"

# The programs are named by their path in the package, not the staging folder or /usr/local.
for service in "$root"/usr/share/dbus-1/services/*.service; do
  exec_line=$(grep '^Exec=' "$service")
  [[ $exec_line =~ ^Exec=/usr/bin/[a-z-]+$ ]] || fail "$(basename "$service") has '$exec_line'"
done
named=$(grep -rl -e '/usr/local' -e "$scratch" "$root/usr/share/dbus-1" "$root/usr/share/applications" 2>/dev/null || true)
[ -z "$named" ] || fail "files name /usr/local or the staging folder: $named"

# Dependencies come from the programs' libraries (dpkg-shlibdeps), with versions.
depends=$(dpkg-deb --field "$deb" Depends)
for library in libc6 libstdc++6 libqt6core6 libqt6dbus6; do
  [[ ", $depends" == *", $library (>= "* ]] || fail "Depends has no versioned $library: '$depends'"
done
if [ "$gui" = ON ] && [[ ! $depends =~ libqt6widgets6 ]]; then fail "Depends has no libqt6widgets6: '$depends'"; fi
# Under a Wayland session the windows want Qt's Wayland plugin.
recommends=$(dpkg-deb --field "$deb" Recommends)
if [ "$gui" = ON ] && [[ ", $recommends," != *", qt6-wayland,"* ]]; then fail "Recommends has no qt6-wayland: '$recommends'"; fi

# The changelog's newest entry is this version.
changelog_version=$(zcat "$root/usr/share/doc/cogitron/changelog.gz" | dpkg-parsechangelog -l - -S Version)
[ "$changelog_version" = "$version" ] || fail "the changelog's newest entry is $changelog_version, the package $version"

# Desktop entries and AppStream metadata, and that each metadata's launchable is an entry.
if [ "$gui" = ON ]; then
  for id in io.halvane.Clavito io.halvane.Scribio; do
    desktop-file-validate "$root/usr/share/applications/$id.desktop" || fail "$id.desktop is not a valid desktop entry"
    # Docks match windows to the entry by the class part of their WM_CLASS, which Qt makes
    # the program's name.
    class=$(echo "${id#io.halvane.}" | tr '[:upper:]' '[:lower:]')
    grep -qx "StartupWMClass=$class" "$root/usr/share/applications/$id.desktop" ||
      fail "$id.desktop has no StartupWMClass=$class"
    grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$root/usr/share/metainfo/$id.metainfo.xml" ||
      fail "$id.metainfo.xml does not launch $id.desktop"
  done
  appstreamcli validate-tree --no-net "$root" >"$scratch/appstream.log" 2>&1 || {
    cat "$scratch/appstream.log" >&2
    fail "appstreamcli validate-tree finds faults in the package"
  }
fi

# lintian: no error and no warning (the informational tags left are in docs/packaging.md).
if ! lintian --fail-on error,warning "$deb" >"$scratch/lintian.log" 2>&1; then
  grep -v 'running with root privileges' "$scratch/lintian.log" >&2
  fail "lintian finds errors or warnings in $(basename "$deb")"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "$(basename "$deb"): files in their places, dependencies from the programs, lintian clean"
