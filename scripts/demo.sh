#!/usr/bin/env bash
# The demonstration: sample examination databases on the embedded engine, and the program's main job
# run on them through promote-run for the three kinds of university: a general code (041), code 005
# with its college marks import, and code 018.
# scripts/demo.sh [BUILD]  runs the programs of a build folder (default build/);
# scripts/demo.sh installed  runs the installed programs found on PATH. DEMO_DIR names the folder the
# demonstration writes (default demo/).
set -euo pipefail
build=${1:-build}
if [ "$build" = installed ]; then
  run=$(command -v promote-run)
  sample=$(command -v promote-sample)
  functions=/usr/lib/promote/libsqlserver_functions
else
  run="$build/cli/promote-run"
  sample="$build/sample/promote-sample"
  functions="$build/db/libsqlserver_functions"
fi
demo=${DEMO_DIR:-demo}
rm -rf "$demo"
mkdir -p "$demo/home/CSV"
students=500
range=(--degree BSC --semester B --from 20BS0001 --to 20BS0500)

say() { printf '\n== %s\n' "$*"; }
# The shell with the engine's functions and collation, which the sample's text columns declare.
count() { sqlite3 -cmd ".load $functions" "$1" "$2"; }

say "General procedure, university code 041"
"$sample" --data "$demo/general" --code 041 --students $students | head -n 1
"$run" --home "$demo/home" --data "$demo/general" --yes process "${range[@]}" --prev PREV --curr CURR
# Counted apart from the echo, so that a count that fails stops the demonstration.
computed=$(count "$demo/general/CURR.sqlite" "SELECT count(*) FROM TABULATE WHERE fmetype = 'C'")
echo "TABULATE now holds $computed computed rows."
say "A second run over the same range, with the verification list"
"$run" --home "$demo/home" --data "$demo/general" --yes process "${range[@]}" --prev PREV --curr CURR \
  --verify "$demo/verification-041.xlsx"
say "A third run writing again: the marks are there already"
"$run" --home "$demo/home" --data "$demo/general" --yes process "${range[@]}" --prev PREV --curr CURR

say "Code 005: college marks import, then the code-005 procedure"
"$sample" --data "$demo/code005" --code 005 --students $students | head -n 1
"$run" --home "$demo/home" --data "$demo/code005" --yes import --curr CURR "$demo/code005/college-marks.xlsx"
echo "Rejected rows (error file):"
sed -n '2,6p' "$demo/home/CSV/imppromerr.csv"
"$run" --home "$demo/home" --data "$demo/code005" --yes process "${range[@]}" --prev PREV --curr CURR \
  --verify "$demo/verification-005.xlsx"
"$run" --home "$demo/home" --data "$demo/code005" --yes process "${range[@]}" --prev PREV --curr CURR

say "Code 018: missing papers from the best earlier percentage, then from IA marks"
"$sample" --data "$demo/code018" --code 018 --students $students | head -n 1
# Without a terminal the pause for Quorvex's computation is skipped; --quiet leaves out the captions,
# and standard error is dropped for the notice that says the pause was skipped.
"$run" --home "$demo/home" --data "$demo/code018" --yes --quiet process "${range[@]}" 2>/dev/null
"$run" --home "$demo/home" --data "$demo/code018" --yes --quiet process --degree BSC --semester B \
  --from 20BS0001 --to 20BS0500 --ia-only 2>/dev/null || true

say "What a run would send to SQL Server (--print-sql), first statements"
"$run" --home "$demo/home" --data "$demo/general" --yes process "${range[@]}" --prev PREV --curr CURR \
  --print-sql > "$demo/print-sql.txt" 2>/dev/null
head -n 12 "$demo/print-sql.txt"
echo
echo "Demo databases, workbooks, the import's error file and the printed statements are in $demo/."
