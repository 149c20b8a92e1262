#!/bin/sh
# Runs a Windows program under wine in a Linux program's place, for scripts written for the Linux build
# (scripts/compare-transcripts.sh): its output's line ends made Linux's and its backslashes slashes.
#   scripts/windows-as-linux.sh RUNNER PROGRAM.exe ARGS...   (RUNNER: wine64, or the kit's wine-run.sh)
runner=$1
program=$2
shift 2
out=$(mktemp) err=$(mktemp)
"$runner" "$program" "$@" >"$out" 2>"$err"
rc=$?
tr -d '\r' <"$out" | tr '\\' /
tr -d '\r' <"$err" | tr '\\' / >&2
rm -f "$out" "$err"
exit $rc
