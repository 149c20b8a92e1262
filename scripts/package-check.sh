#!/usr/bin/env bash
# Builds the Debian package from a configured build folder, fails on any lintian error or an AppStream
# description that does not validate, installs the package, runs the installed programs (--version
# and the demonstration on the installed files, reading what it prints) and removes the package
# again. Needs root (apt-get), as on CI.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

(cd "$build" && cpack -G DEB >/dev/null 2>&1)
deb=$(ls -t "$build"/promote_*.deb | head -n 1)
echo "Package: $deb"

echo "lintian:"
lintian --fail-on error "$deb" 2> >(grep -v "running with root privileges" >&2)

work=$(mktemp -d)

cleanup() {
  dpkg-query -W -f='${Status}' promote 2>/dev/null | grep -q "install ok installed" &&
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq promote >/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

echo "appstream:"
dpkg-deb -x "$deb" "$work/unpacked"
appstreamcli validate --no-net "$work/unpacked/usr/share/metainfo/"*.metainfo.xml
# What the package asks for beside its libraries: the driver and odbcinst it calls, Calibri's metric
# twin for the printed sheet, and isql for checking a connection.
for field in "Depends:tdsodbc" "Recommends:fonts-crosextra-carlito" "Suggests:unixodbc"; do
  dpkg-deb -f "$deb" "${field%%:*}" | grep -qw "${field#*:}" ||
    { echo "the package's ${field%%:*} lacks ${field#*:}"; exit 1; }
done

DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$(realpath "$deb")" >/dev/null
/usr/bin/promote-run --version
/usr/bin/promote-sample --version
/usr/bin/promote --version
env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/promote --help >/dev/null
test -f /usr/lib/promote/libsqlserver_functions.so
for page in promote promote-run promote-sample; do man -w "$page" >/dev/null; done
(cd "$work" && DEMO_DIR="$work/demo" PATH="/usr/bin:$PATH" bash "$OLDPWD/scripts/demo.sh" installed) \
  >"$work/demo.log" 2>&1 || { cat "$work/demo.log"; exit 1; }
# The demonstration's own lines, read: marks were written and counted, the import ran to its end.
for expected in "^TABULATE now holds [1-9][0-9]* computed rows\.$" "^Total Records Created [1-9]" \
                "^\[information\] Importing Completed!!" "^-- NOTHING WAS EXECUTED\."; do
  grep -q "$expected" "$work/demo.log" || { cat "$work/demo.log"; echo "the demo printed no line like: $expected"; exit 1; }
done
echo "Installed programs ran the demonstration; removing the package."
