#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop session gets from it:
# the programs, cogitron's bus service file (the installed cogitron-cli starts the installed
# cogitron by name on a bus that knows only the installed services folder), and, with the
# window programs, that the bus starts the installed clavito by its name (as scribio does) and
# their desktop entries, AppStream metadata and icons.
#
# usage: install_test.sh BUILD_DIR SERVER_VERSION GUI(ON|OFF)
set -euo pipefail
build=${1:?usage: install_test.sh BUILD_DIR SERVER_VERSION GUI}
server_version=${2:?}
gui=${3:?}

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Width and height of a PNG: the two big-endian 32-bit numbers at bytes 16 to 23.
png_size() {
  local b
  read -r -a b <<<"$(od -An -tu1 -j16 -N8 "$1")"
  echo $(((b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3])) $(((b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7]))
}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/cogitron-install.XXXXXX")
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" || {
  cat "$scratch/install.log" >&2
  echo "FAIL: cmake --install" >&2
  exit 1
}

programs=(cogitron cogitron-cli)
if [ "$gui" = ON ]; then programs+=(clavito scribio); fi
for program in "${programs[@]}"; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is not installed"
done

version=$("$prefix/bin/cogitron" --version) || fail "cogitron --version failed"
[ "$version" = "cogitron $server_version" ] || fail "cogitron --version says '$version'"

# The service files start the installed programs: cogitron, and with the window programs
# clavito, which the editor starts by name.
services="$prefix/share/dbus-1/services"
expected_services=(cogitron)
if [ "$gui" = ON ]; then expected_services+=(clavito); fi
bus_name=""
trainer_bus_name=""
for program in "${expected_services[@]}"; do
  service_file=$(grep -lx "Exec=$prefix/bin/$program" "$services"/*.service 2>/dev/null | head -n 1 || true)
  if [ -z "$service_file" ]; then fail "no service file in share/dbus-1/services starts $prefix/bin/$program"; continue; fi
  name=$(sed -n 's/^Name=//p' "$service_file")
  [ "$(basename "$service_file")" = "$name.service" ] || fail "$service_file is not named after its bus name $name"
  if [ "$program" = cogitron ]; then bus_name=$name; fi
  if [ "$program" = clavito ]; then trainer_bus_name=$name; fi
done
[ -n "$bus_name" ] || { echo "$failures check(s) failed" >&2; exit 1; }

# A bus that knows only the installed services, and a store of its own.
cat >"$scratch/session.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=$scratch</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
# Patterns that the 2-3-1 network learns from every seed of its initial weights (checked by
# tests/server/learning_seeds_test.cpp): the server seeds them with the second it starts.
cp "$(dirname "${BASH_SOURCE[0]}")/patterns.txt" "$scratch/patterns.txt"
mkdir -p "$scratch/data"

# Inside the private bus: learn with the installed client, then ask the bus which program
# owns the server's name, and end that program. With the window programs, the bus starts the
# installed trainer by its name too (as the editor does), offscreen.
cat >"$scratch/on_bus.sh" <<'ONBUS'
set -u
prefix=$1 bus_name=$2 patterns=$3 trainer_bus_name=$4
owner_exe() {
  local pid
  pid=$(dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetConnectionUnixProcessID "string:$1" 2>&1 | awk '{print $NF}')
  if [ -n "$pid" ] && [ -e "/proc/$pid/exe" ]; then
    echo "$2 exe: $(readlink "/proc/$pid/exe")"
    kill "$pid"
  fi
}
if [ -n "$trainer_bus_name" ]; then
  started=$(dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.StartServiceByName "string:$trainer_bus_name" uint32:0 2>&1)
  echo "trainer start: $started"
  owner_exe "$trainer_bus_name" trainer
fi
out=$("$prefix/bin/cogitron-cli" learn "$patterns" --layers 2,3,1 --tolerance 0.1 --timeout 60s 2>&1)
status=$?
echo "learn: exit $status: $out"
pid=$(dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
  org.freedesktop.DBus.GetConnectionUnixProcessID "string:$bus_name" 2>&1 | awk '{print $NF}')
echo "server pid: $pid"
if [ -n "$pid" ] && [ -e "/proc/$pid/exe" ]; then
  echo "server exe: $(readlink "/proc/$pid/exe")"
  kill "$pid"
fi
ONBUS
report=$(env -u DBUS_SESSION_BUS_ADDRESS XDG_DATA_HOME="$scratch/data" QT_QPA_PLATFORM=offscreen \
  dbus-run-session --config-file="$scratch/session.conf" -- bash "$scratch/on_bus.sh" \
  "$prefix" "$bus_name" "$scratch/patterns.txt" "$trainer_bus_name") || true
echo "$report"
grep -qx "learn: exit 0: OK" <<<"$report" || fail "the installed cogitron-cli did not learn through the installed server"
grep -qx "server exe: $prefix/bin/cogitron" <<<"$report" || fail "the server on the bus is not $prefix/bin/cogitron"
if [ "$gui" = ON ]; then
  grep -qx "trainer exe: $prefix/bin/clavito" <<<"$report" ||
    fail "the bus did not start the installed $prefix/bin/clavito by its name"
fi

if [ "$gui" = ON ]; then
  applications="$prefix/share/applications"
  for entry in clavito scribio; do
    id="io.halvane.${entry^}"
    file="$applications/$id.desktop"
    if [ ! -f "$file" ]; then fail "share/applications/$id.desktop is not installed"; continue; fi
    desktop-file-validate "$file" || fail "$id.desktop is not a valid desktop entry"
    [ -f "$prefix/share/metainfo/$id.metainfo.xml" ] || fail "share/metainfo/$id.metainfo.xml is not installed"
    exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$file")
    [ "$exec_program" = "$prefix/bin/$entry" ] || fail "$id.desktop runs '$exec_program'"
    grep -qx "Icon=$entry" "$file" || fail "$id.desktop names another icon"
    [ -f "$prefix/share/icons/hicolor/scalable/apps/$entry.svg" ] || fail "no scalable $entry icon"
    for size in 16 32 48 64 128 256; do
      png="$prefix/share/icons/hicolor/${size}x${size}/apps/$entry.png"
      if [ ! -f "$png" ]; then fail "no ${size}x${size} $entry icon"; continue; fi
      read -r width height <<<"$(png_size "$png")"
      [ "$width" = "$size" ] && [ "$height" = "$size" ] ||
        fail "the ${size}x${size} $entry icon is ${width}x${height}"
    done
  done
  scribio_entry="$applications/io.halvane.Scribio.desktop"
  grep -qx "MimeType=text/plain;" "$scribio_entry" || fail "the Scribio entry does not open text files"
  grep -q "^Exec=.* %F$" "$scribio_entry" || fail "the Scribio entry does not pass the files it opens"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "installed programs, service file, desktop entries and icons are in order"
