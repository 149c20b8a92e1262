#!/usr/bin/env bash
# The Windows promote-run.exe against the Linux build's on the T-SQL test server, through wine's
# odbc32 (which hands the calls to the host's unixODBC and FreeTDS): one code of each procedure
# family (041 the general procedure, 005 with its college marks import, 018), each on the same
# sample written afresh, run by both; what each printed and every row of every table of EXAM must
# be the same.
#   scripts/windows-server-compare.sh LINUX_BUILD WINDOWS_PROMOTE_RUN
# WINDOWS_PROMOTE_RUN is a Linux stand-in for promote-run.exe (scripts/windows-as-linux.sh). The
# server from PROMOTE_TEST_SERVER, PROMOTE_TEST_PASSWORD and TDSPORT, as the sqlserver tests take it.
set -euo pipefail
linux=$1
windows=$2
server=${PROMOTE_TEST_SERVER:?}
password=${PROMOTE_TEST_PASSWORD:?}
port=${TDSPORT:?}
work=$(mktemp -d /tmp/windows-server-compare.XXXXXX)
trap 'rm -rf "$work"' EXIT
home=$work/home
mkdir -p "$home/CSV"
# Quorvex.INI as the product writes it: every character of the password moved up by its length.
scrambled=$(perl -e '$p = shift; print join("", map { chr(ord($_) + length $p) } split //, $p)' "$password")
printf '[APATH]\r\nSERVERNAME=%s\r\nPASSWORD=%s\r\n' "$server" "$scrambled" >"$home/Quorvex.INI"

query() { printf '%s\n' "$1" >"$work/query.sql"; bsqldb -q -t '|' -S "$server:$port" -U SA -P "$password" -D EXAM -i "$work/query.sql" 2>/dev/null; }

# Every table of EXAM, its name on each row, the rows sorted (a multiset).
dump() {
  local table
  for table in $(query "SELECT name FROM sys.tables ORDER BY name" | tr -d ' \r'); do
    query "SELECT * FROM dbo.[$table]" | sed "s/^/$table|/" | sed 's/ *|/|/g; s/ *$//' | LC_ALL=C sort
  done
}

sample() {
  PROMOTE_SAMPLE_PASSWORD=$password "$linux/sample/promote-sample" --server "$server" --port "$port" \
    --code "$1" --students 40 --merged --replace --workbook "$work/college-marks.xlsx" >/dev/null
}

# run PROGRAM CODE: what the window's Process (and, for 005, first the import) does, with its output.
run() {
  local program=$1 code=$2 boxes=(--prev EXAM --curr EXAM)
  [ "$code" = 018 ] && boxes=()
  if [ "$code" = 005 ]; then
    "$program" --home "$home" --yes import "$work/college-marks.xlsx" 2>/dev/null || echo "exit $?"
    cat "$home/CSV/imppromerr.csv"
  fi
  "$program" --home "$home" --yes process --degree BSC --semester B --from 20BS0001 --to 20BS0040 "${boxes[@]}" \
    2>/dev/null || echo "exit $?"
}

status=0
for code in 041 005 018; do
  for side in linux windows; do
    sample "$code"
    if [ $side = linux ]; then program=$linux/cli/promote-run; else program=$windows; fi
    # The error file as text, its line ends and code page aside (both hold ASCII here).
    run "$program" "$code" | tr -d '\r' | sed "s|$work|WORK|g" >"$work/$code.$side.out"
    dump >"$work/$code.$side.rows"
  done
  rows=$(wc -l <"$work/$code.linux.rows")
  # Two runs that failed alike are no comparison: each must have started up and completed.
  if grep -q '^exit \|^\[error\]' "$work/$code.linux.out" "$work/$code.windows.out"; then
    echo "$code on the test server: a run did not complete"
    cat "$work/$code.linux.out" "$work/$code.windows.out"
    status=1
  elif cmp -s "$work/$code.linux.out" "$work/$code.windows.out" && cmp -s "$work/$code.linux.rows" "$work/$code.windows.rows"; then
    echo "$code on the test server: identical ($rows rows of EXAM compared; $(grep -c . "$work/$code.linux.out") lines printed)"
  else
    echo "$code on the test server: differs"
    diff "$work/$code.linux.out" "$work/$code.windows.out" | head -n 20 || true
    diff "$work/$code.linux.rows" "$work/$code.windows.rows" | head -n 20 || true
    status=1
  fi
done
exit $status
