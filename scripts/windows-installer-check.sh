#!/usr/bin/env bash
# The installer's check under wine (scripts/windows-build.sh all calls it):
#   scripts/windows-installer-check.sh KIT BUILD LINUX_BUILD
# Installs BUILD/promote-setup-*.exe silently into a fresh prefix, runs the installed
# promote-run.exe --version, compares the installed runner's runs of the demonstration's three kinds
# of code (041, 005 with its import, 018) with the Linux build's, uninstalls silently and checks that
# neither the folder, the Start menu entry nor the Programs and Features entry is left.
set -euo pipefail
cd "$(dirname "$0")/.."
kit=$1
build=$2
linux_build=$3
wine=/usr/lib/wine/wine64
export WINEDEBUG=-all
WINEPREFIX=$(mktemp -d /tmp/promote-install.XXXXXX)
export WINEPREFIX
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$WINEPREFIX"' EXIT
$wine wineboot -i >/dev/null 2>&1
setup=$(ls "$build"/promote-setup-*.exe | head -n 1)
folder="$WINEPREFIX/drive_c/Program Files/Promote Utility"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\PromoteUtility'
fail() { echo "windows-installer-check.sh: $*" >&2; exit 1; }

$wine "$setup" /S
[ -f "$folder/promote.exe" ] && [ -f "$folder/promote-run.exe" ] && [ -f "$folder/platforms/qwindows.dll" ] ||
  fail "the installer did not install the programs into $folder"
$wine reg query "$key" /v DisplayName | grep -q "Promote Utility" || fail "no Programs and Features entry"
ls "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Promote Utility.lnk" >/dev/null ||
  fail "no Start menu entry"
# Wine runs the installed programs with the installed DLLs only: no kit on the path.
$wine "$folder/promote-run.exe" --version | tr -d '\r' | grep -q "^promote-run " || fail "promote-run.exe --version"
echo "Installed: $($wine "$folder/promote-run.exe" --version | tr -d '\r')"

runner=$(mktemp /tmp/promote-run-installed.XXXXXX)
printf '#!/bin/sh\nexec sh "%s" "%s" "%s" "$@"\n' "$PWD/scripts/windows-as-linux.sh" "$wine" "$folder/promote-run.exe" >"$runner"
chmod +x "$runner"
PROMOTE_SAMPLE=$linux_build/sample/promote-sample \
  sh scripts/compare-transcripts.sh --codes "041 005 018" "$linux_build/cli/promote-run" "$runner" ||
  { rm -f "$runner"; fail "the installed promote-run.exe differs from the Linux build"; }
rm -f "$runner"

$wine "$folder/uninstall-promote.exe" /S
# The uninstaller copies itself away and returns at once: wait for it.
for _ in $(seq 1 30); do [ -d "$folder" ] || break; sleep 1; done
[ ! -e "$folder" ] || { find "$folder" >&2; fail "the uninstaller left files behind"; }
! $wine reg query "$key" >/dev/null 2>&1 || fail "the Programs and Features entry is left"
[ ! -e "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Promote Utility.lnk" ] ||
  fail "the Start menu entry is left"
echo "Installed, run, compared with the Linux build and uninstalled without a trace."
