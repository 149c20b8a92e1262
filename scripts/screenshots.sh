#!/usr/bin/env bash
# Makes the README's pictures: the promote window over sample data, under a virtual X server with a
# window manager, and the first page of a verification sheet as LibreOffice prints it. Writes
# doc/promote-window.png and doc/verification-sheet.png; commits nothing.
#   scripts/screenshots.sh [BUILD]      (default build/)
# Needs Debian's xvfb, openbox, xdotool, imagemagick, libreoffice-calc-nogui and poppler-utils.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=doc
work=$(mktemp -d)
display=:77
cleanup() { [ -n "${app:-}" ] && kill "$app" 2>/dev/null; [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null
            [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
mkdir -p "$out" "$work/home/CSV"

"$build/sample/promote-sample" --data "$work/data" --code 041 --students 200 >/dev/null

# The verification sheet: written by the batch runner, printed to PDF by LibreOffice, first page.
"$build/cli/promote-run" --home "$work/home" --data "$work/data" --yes process --degree BSC --semester B \
  --from 20BS0001 --to 20BS0200 --prev PREV --curr CURR --verify "$work/verification.xlsx" >/dev/null
libreoffice --headless -env:UserInstallation=file://"$work/lo" --convert-to pdf --outdir "$work" \
  "$work/verification.xlsx" >/dev/null 2>&1
pdftoppm -png -r 90 -f 1 -l 1 -singlefile "$work/verification.pdf" "$work/sheet"
convert "$work/sheet.png" -trim -bordercolor white -border 12 "$out/verification-sheet.png"

# The window: a small screen so that the maximised main window frames the promote window.
Xvfb "$display" -screen 0 820x560x24 -nolisten tcp >/dev/null 2>&1 & xvfb=$!
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 & wm=$!
sleep 0.5
QT_QPA_PLATFORM=xcb "$build/promote/promote" --home "$work/home" --data "$work/data" >/dev/null 2>&1 & app=$!
window=""
for _ in $(seq 100); do
  window=$(xdotool search --name "^MDIForm1$" 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "the main window did not appear" >&2; exit 1; }
sleep 0.5
# Typed as an operator would: the first box has the focus; Tab moves to the next.
for value in BSC B 20BS0001 20BS0200 PREV CURR; do
  xdotool type --delay 20 "$value"
  xdotool key Tab
done
xdotool key space   # "Based on Prev. Exams"
sleep 0.5
import -window root "$out/promote-window.png"
echo "Wrote $out/promote-window.png and $out/verification-sheet.png"
