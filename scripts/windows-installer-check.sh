#!/usr/bin/env bash
# The installer's check under wine (scripts/windows-build.sh all calls it):
#   scripts/windows-installer-check.sh KIT BUILD LINUX_BUILD
# Installs BUILD/promote-setup-*.exe silently into a fresh prefix, runs the installed
# promote-run.exe --version, compares the installed runner's runs of the demonstration's three kinds
# of code (041, 005 with its import, 018) with the Linux build's, runs the installed window on Xvfb
# (openbox) with its boxes filled and Process pressed, uninstalls silently and checks that
# neither the folder, the Start menu entry nor the Programs and Features entry is left. Then installs
# into a folder that plays the product's (Quorvex.INI and CSV\ in it), checks that the installed
# runner reads that Quorvex.INI, uninstalls and checks that the folder is left as it was.
set -euo pipefail
cd "$(dirname "$0")/.."
kit=$1
build=$2
linux_build=$3
wine=/usr/lib/wine/wine64
export WINEDEBUG=-all
WINEPREFIX=$(mktemp -d /tmp/promote-install.XXXXXX)
export WINEPREFIX
xvfb= wm=
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  [ -z "$xvfb" ] || kill "$xvfb" "$wm" 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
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

# The installed window on an X display with a window manager, as an operator uses it: code 041's
# sample, the six boxes typed into, Process pressed (Alt+P) and the question answered; every table of
# the sample's databases must then hold what the Linux build's promote-run leaves on the same sample.
# answer_box SECONDS: waits for the program's message box (a visible window named as the program)
# and presses its default button.
answer_box() {
  local waited
  for waited in $(seq 1 "$1"); do
    if DISPLAY=$display xdotool search --onlyvisible --name '^promote$' >/dev/null 2>&1; then
      DISPLAY=$display timeout 30 xdotool search --onlyvisible --name '^promote$' windowactivate --sync key Return \
        >/dev/null 2>&1 || true
      return 0
    fi
    sleep 1
  done
  return 1
}

window_check() {
  local work started
  work=$(mktemp -d /tmp/promote-window.XXXXXX)
  mkdir -p "$work/home/CSV"
  "$linux_build/sample/promote-sample" --data "$work/windows" --code 041 --students 40 --seed 5 >/dev/null
  cp -r "$work/windows" "$work/linux"
  display=:$(( 100 + $$ % 100 ))
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  sleep 1
  DISPLAY=$display openbox >/dev/null 2>&1 &
  wm=$!
  # Wine's first start of a window program on a busy machine has now and then made no window at
  # all: each wait is bounded, and the program is started once more before the check gives up.
  local attempt shown=""
  for attempt in 1 2; do
    DISPLAY=$display $wine "$folder/promote.exe" --home "$work/home" --data "$work/windows" >/dev/null 2>&1 &
    disown  # ended by wineserver -k below, without the shell's "Killed"
    if DISPLAY=$display timeout 120 xdotool search --sync --name "MDIForm1" >/dev/null; then
      shown=1
      break
    fi
    echo "windows-installer-check.sh: the window did not appear within 120 s (try $attempt)" >&2
    wineserver -k >/dev/null 2>&1 || true
  done
  [ -n "$shown" ] || fail "the installed promote.exe showed no window"
  sleep 2
  DISPLAY=$display timeout 30 xdotool search --name "MDIForm1" windowactivate --sync 2>/dev/null || true
  DISPLAY=$display xdotool type --delay 20 "bsc	b	20BS0001	20BS0040	prev	curr"
  DISPLAY=$display xdotool key alt+p
  answer_box 60 || fail "the window asked no question after Process"  # "Are you sure?": Yes
  # Done when the computed rows are there and no longer grow; then "Updated!!" is dismissed.
  local rows=-1 now
  started=$(date +%s)
  while [ $(( $(date +%s) - started )) -lt 120 ]; do
    sleep 3
    now=$(sqlite3 -cmd ".load $linux_build/db/libsqlserver_functions" "$work/windows/CURR.sqlite" \
          "SELECT count(*) FROM TABULATE WHERE fmetype = 'C'" 2>/dev/null || echo -1)
    [ "$now" -gt 0 ] && [ "$now" = "$rows" ] && break
    rows=$now
  done
  answer_box 5 || true
  wineserver -k >/dev/null 2>&1 || true
  kill "$wm" "$xvfb" 2>/dev/null || true
  xvfb= wm=
  "$linux_build/cli/promote-run" --home "$work/home" --data "$work/linux" --yes process --degree BSC --semester B \
    --from 20BS0001 --to 20BS0040 --prev PREV --curr CURR >/dev/null 2>&1
  local db same=1
  for db in CURR PREV EXAM; do
    for side in windows linux; do
      sqlite3 -cmd ".load $linux_build/db/libsqlserver_functions" "$work/$side/$db.sqlite" .dump | LC_ALL=C sort \
        >"$work/$db.$side.dump"
    done
    cmp -s "$work/$db.windows.dump" "$work/$db.linux.dump" || { diff "$work/$db.linux.dump" "$work/$db.windows.dump" | head >&2; same=0; }
  done
  local computed=$rows
  rm -rf "$work"
  [ "$computed" -gt 0 ] || fail "the window's Process wrote no rows"
  [ $same = 1 ] || fail "the window's run left other tables than the Linux build's"
  echo "The installed window's Process on Xvfb: $computed computed rows, every table as the Linux build's."
}
window_check

$wine "$folder/uninstall-promote.exe" /S
# The uninstaller copies itself away and returns at once: wait for it.
for _ in $(seq 1 30); do [ -d "$folder" ] || break; sleep 1; done
[ ! -e "$folder" ] || { find "$folder" >&2; fail "the uninstaller left files behind"; }
! $wine reg query "$key" >/dev/null 2>&1 || fail "the Programs and Features entry is left"
[ ! -e "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Promote Utility.lnk" ] ||
  fail "the Start menu entry is left"
echo "Installed, run, compared with the Linux build and uninstalled without a trace."

# Installed into the product's own folder, which holds Quorvex.INI and CSV\ already: the installed
# runner takes that folder for its home without --home (a SERVERNAME the connection text cannot carry
# shows that it read this INI, at once and without a network), and the uninstaller leaves the INI and
# CSV\ as they were and nothing else.
product="$WINEPREFIX/drive_c/Quorvex"
mkdir -p "$product/CSV"
printf '[APATH]\r\nSERVERNAME={examserver}\r\nPASSWORD=\r\n' >"$product/Quorvex.INI"
printf 'Degree,Semester,Reg.No,Error\r\n' >"$product/CSV/imppromerr.csv"
product_state() { (cd "$product" && find . | LC_ALL=C sort && find . -type f -exec sha256sum {} + | LC_ALL=C sort); }
before=$(product_state)
$wine "$setup" /S '/D=C:\Quorvex'
[ -f "$product/promote.exe" ] && [ -f "$product/promote-run.exe" ] && [ -f "$product/uninstall-promote.exe" ] ||
  fail "the installer did not install the programs into the product's folder"
out=$($wine "$product/promote-run.exe" process --degree BSC --semester B --from 1 --to 1 2>/dev/null | tr -d '\r' || true)
case $out in
  *"The SERVERNAME of Quorvex.INI cannot be sent"*) ;;
  *) fail "the runner installed into the product's folder did not read its Quorvex.INI: $out" ;;
esac
echo "The runner installed into the product's folder read its Quorvex.INI."
$wine "$product/uninstall-promote.exe" /S
# The uninstaller removes itself after the files, and its registry entry last.
for _ in $(seq 1 30); do
  [ ! -e "$product/uninstall-promote.exe" ] && ! $wine reg query "$key" >/dev/null 2>&1 && break
  sleep 1
done
after=$(product_state)
[ "$after" = "$before" ] || { diff <(echo "$before") <(echo "$after") >&2; fail "the uninstaller did not leave the product's folder as it was"; }
! $wine reg query "$key" >/dev/null 2>&1 || fail "the Programs and Features entry is left after the product folder's uninstall"
echo "Installed into the product's folder and uninstalled: Quorvex.INI and CSV\ as they were, nothing else left."
