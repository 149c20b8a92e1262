#!/usr/bin/env bash
# Builds the Debian package from a configured build folder, fails on any lintian error, installs the
# package, runs the installed programs (--version and the demonstration on the installed files) and
# removes the package again. Needs root (apt-get), as on CI.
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

DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$(realpath "$deb")" >/dev/null
/usr/bin/promote-run --version
/usr/bin/promote-sample --version
/usr/bin/promote --version
test -f /usr/lib/promote/libsqlserver_functions.so
man -w promote-run >/dev/null
(cd "$work" && DEMO_DIR="$work/demo" PATH="/usr/bin:$PATH" bash "$OLDPWD/scripts/demo.sh" installed) \
  >"$work/demo.log" 2>&1 || { cat "$work/demo.log"; exit 1; }
grep -q "Total Records Created" "$work/demo.log" || { cat "$work/demo.log"; echo "demo wrote no marks"; exit 1; }
echo "Installed programs ran the demonstration; removing the package."
