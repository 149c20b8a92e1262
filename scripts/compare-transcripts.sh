#!/bin/sh
# Compares what two builds of promote-run do: every served university code is run by both on the
# same sample examination (written by promote-sample for that code), once per way the promote
# window can run it (process, IA marks only, verification list, and Delete and Process where the
# code offers them), first with --print-sql, then for real.
#
# The transcripts of --print-sql must be the same statements with the same values: each statement's
# printed values are put back into its ? markers (outside quoted texts and names) and the results
# compared. Messages, captions and the exit status must be the same too. Run for real (code 005
# imports the college workbook first), every table of every database must then be the same: its
# declared columns and types, and its rows as a multiset, each value with its storage class (a
# whole number, a decimal, a text), and the verification sheet's cells.
#
#   scripts/compare-transcripts.sh [--keep DIR] [--codes "001 018"] [--transcripts-only] OLD NEW
#
# OLD and NEW are promote-run programs. Per code it prints, for the transcripts ("001:") and for the
# real runs ("001 runs:"), one of
#   identical                                      the same, byte for byte
#   identical after substitution (N values moved into parameters)
#                                                  the same once the values are put back; N is how
#                                                  many more values the new build binds
#   differs only in spacing                        the same but for runs of blanks and line breaks
#                                                  outside quoted texts (still a difference)
#   differs                                        followed by the first lines of a diff, the values
#                                                  put back
# (the real runs' line also gives the number of table rows compared) and exits 0 when nothing
# differs, 1 when something does, 2 on a usage error.
#
# promote-sample is taken from PROMOTE_SAMPLE, else from the build folder holding NEW
# (build/sample/promote-sample beside build/cli/promote-run), else from ./build/sample; sqlite3 and
# unzip from PATH. --keep DIR keeps every transcript, dump and substituted form under DIR, and the
# samples for the next call; otherwise a temporary folder is removed. --codes compares only the
# codes listed; --transcripts-only leaves out the real runs.
set -u

usage() {
  echo "usage: $0 [--keep DIR] [--codes \"CODE ...\"] [--transcripts-only] OLD-PROMOTE-RUN NEW-PROMOTE-RUN" >&2
  exit 2
}

# The served codes: the general procedure's list, then 005 (college marks) and 018 (best earlier
# percentage), and the codes that offer "Delete and Process".
general_codes="001 008 011 012 014 017 020 023 026 027 029 032 033 034 035 036 037 039 040 041 042 043 044 045 046"
delete_and_process_codes="005 017 040 041 023 027 001 044 045"
codes="$general_codes 005 018"

keep=
transcripts_only=
while [ $# -gt 2 ]; do
  case $1 in
    --keep) keep=$2; shift ;;
    --codes) codes=$2; shift ;;
    --transcripts-only) transcripts_only=1 ;;
    *) usage ;;
  esac
  shift
done
[ $# -eq 2 ] || usage
old=$1
new=$2
for program in "$old" "$new"; do
  [ -x "$program" ] || { echo "$0: not a program: $program" >&2; exit 2; }
done

sample=${PROMOTE_SAMPLE:-}
if [ -z "$sample" ]; then
  for candidate in "$(dirname "$new")/../sample/promote-sample" ./build/sample/promote-sample; do
    if [ -x "$candidate" ]; then
      sample=$candidate
      break
    fi
  done
fi
[ -n "$sample" ] && [ -x "$sample" ] || { echo "$0: promote-sample not found; set PROMOTE_SAMPLE" >&2; exit 2; }

if [ -n "$keep" ]; then
  work=$keep
  mkdir -p "$work" || exit 2
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/compare-transcripts.XXXXXX") || exit 2
  trap 'rm -rf "$work"' EXIT
fi

# The values line of a statement ("  -- ? = 'BSC', 3, null") put back into the ? markers of the
# statement's text; the values line itself is left out. Markers inside '...' texts, [...] and "..."
# names do not count. A statement whose markers and values do not pair up is marked so that it
# differs. The number of values put back is written to the file named by `counted`.
substitute() {
  awk -v counted="$1" '
    function values(line,    rest, n, i, c, inText, item) {
      rest = substr(line, length("  -- ? = ") + 1)
      n = 0; inText = 0; item = ""
      for (i = 1; i <= length(rest); i++) {
        c = substr(rest, i, 1)
        if (inText) {
          item = item c
          if (c == "\047") {
            if (substr(rest, i + 1, 1) == "\047") { item = item "\047"; i++ } else inText = 0
          }
        } else if (c == "\047") {
          inText = 1; item = item c
        } else if (c == "," && substr(rest, i + 1, 1) == " ") {
          value[++n] = item; item = ""; i++
        } else {
          item = item c
        }
      }
      value[++n] = item
      return n
    }
    function flush(withValues,    text, out, i, c, state, used, n) {
      if (lines == 0) return
      text = block
      n = withValues ? values(pending) : 0
      out = ""; state = ""; used = 0
      for (i = 1; i <= length(text); i++) {
        c = substr(text, i, 1)
        if (state == "\047") { if (c == "\047") state = "" }
        else if (state == "]") { if (c == "]") state = "" }
        else if (state == "\"") { if (c == "\"") state = "" }
        else if (c == "\047" || c == "\"") state = c
        else if (c == "[") state = "]"
        else if (c == "?") {
          if (used < n) { c = value[++used] } else { c = "?<no value>" }
        }
        out = out c
      }
      if (used < n) out = out "\n<" (n - used) " values without a marker>"
      total += n
      print out
      block = ""; lines = 0
    }
    $0 == "GO" { flush(0); print; next }
    /^  -- \? = / { pending = $0; flush(1); next }
    lines == 0 && /^\[[a-z]+\] / { print; next }
    { block = lines == 0 ? $0 : block "\n" $0; lines++ }
    END { flush(0); print total + 0 > counted }
  '
}

# Runs of blanks and line breaks outside quoted texts made one space, for telling spacing apart.
respaced() {
  awk '
    {
      n = split($0, part, "\047")
      startsInside = inText
      for (i = 1; i <= n; i++) {
        if ((i % 2 == 1) != startsInside) gsub(/[ \t]+/, " ", part[i])
      }
      if (!startsInside) sub(/^ /, "", part[1])
      if ((n - 1) % 2 == 1) inText = !inText
      if (!inText) sub(/ $/, "", part[n])
      line = part[1]
      for (i = 2; i <= n; i++) line = line "\047" part[i]
      if (line == "" && !startsInside) next
      printf "%s%s", line, inText ? "\n" : " "
    }
    END { print "" }
  '
}

# The runs of one code: a name and promote-run's arguments after "process" (SHEET standing for the
# verification sheet's path).
runs_of() {
  code=$1
  range="--degree BSC --semester B --from 20BS0001 --to 20BS0040"
  if [ "$code" = 018 ]; then
    # The database boxes are fixed, and there is no verification list.
    echo "process|$range"
    echo "ia-only|$range --ia-only"
    return
  fi
  boxes="$range --prev PREV --curr CURR"
  echo "process|$boxes"
  echo "ia-only|$boxes --ia-only"
  echo "verify|$boxes --verify SHEET"
  case " $delete_and_process_codes " in
    *" $code "*) echo "delete-and-process|$boxes --delete-and-process" ;;
  esac
}

# One run of `program` on a fresh copy of the code's sample, always at the same paths, so that
# neither build sees what the other did. `mode` print: with --print-sql; real: run for real (for code
# 005 after importing the college workbook), then every table of every database dumped, its rows
# sorted, and the verification sheet's cells when there is one. Writes <out>.out, <out>.err,
# <out>.status and, run for real, <out>.tables.
run_one() {
  mode=$1 program=$2 code=$3 sampleDir=$4 args=$5 out=$6
  rm -rf "$work/run"
  mkdir -p "$work/run/home/CSV"
  cp -R "$sampleDir" "$work/run/data"
  set --
  for word in $args; do
    [ "$word" = SHEET ] && word=$work/run/sheet.xlsx
    set -- "$@" "$word"
  done
  : > "$out.out"
  : > "$out.err"
  if [ "$mode" = print ]; then
    set -- "$@" --print-sql
  elif [ "$code" = 005 ]; then
    "$program" --home "$work/run/home" --data "$work/run/data" --yes import --curr CURR \
      "$work/run/data/college-marks.xlsx" > "$out.out" 2> "$out.err" < /dev/null
    echo "-- import: exit status $?" >> "$out.err"
  fi
  "$program" --home "$work/run/home" --data "$work/run/data" --yes process "$@" \
    >> "$out.out" 2>> "$out.err" < /dev/null
  echo $? > "$out.status"
  [ "$mode" = real ] || return 0
  for database in "$work/run/data"/*.sqlite; do
    echo "-- database $(basename "$database")"
    sqlite3 -readonly "$database" .dump | LC_ALL=C sort
  done > "$out.tables"
  if [ -f "$work/run/sheet.xlsx" ]; then
    echo "-- verification sheet"
    unzip -p "$work/run/sheet.xlsx" 'xl/*.xml' 2> /dev/null | sed 's/></>\n</g'
  fi >> "$out.tables"
}

# Compares the runs of one code, both builds, in `mode` (print or real); prints the code's verdict
# and returns 1 when the runs differ.
compare_runs() {
  mode=$1 code=$2 sampleDir=$3
  verdict=identical
  moved=0
  rows=0
  report=
  runs_of "$code" > "$work/runs"
  while IFS='|' read -r name args; do
    base=$work/$code-$name.$mode
    run_one "$mode" "$old" "$code" "$sampleDir" "$args" "$base.old"
    run_one "$mode" "$new" "$code" "$sampleDir" "$args" "$base.new"
    if [ "$mode" = real ]; then
      rows=$((rows + $(grep -c '^INSERT INTO' "$base.new.tables")))
    else
      : > "$base.old.tables"
      : > "$base.new.tables"
    fi
    if cmp -s "$base.old.out" "$base.new.out" && cmp -s "$base.old.err" "$base.new.err" &&
       cmp -s "$base.old.status" "$base.new.status" && cmp -s "$base.old.tables" "$base.new.tables"; then
      continue
    fi
    for side in old new; do
      substitute "$base.$side.count" < "$base.$side.out" > "$base.$side.sql"
      { cat "$base.$side.sql"; echo "-- captions:"; cat "$base.$side.err"
        echo "-- exit status $(cat "$base.$side.status")"; cat "$base.$side.tables"; } > "$base.$side.compared"
    done
    if cmp -s "$base.old.compared" "$base.new.compared"; then
      moved=$((moved + $(cat "$base.new.count") - $(cat "$base.old.count")))
      [ "$verdict" = identical ] && verdict=substituted
      continue
    fi
    if [ "$(respaced < "$base.old.compared")" = "$(respaced < "$base.new.compared")" ]; then
      [ "$verdict" != differs ] && verdict=spacing
    else
      verdict=differs
    fi
    report="$report
  $name ($args):
$(diff -u "$base.old.compared" "$base.new.compared" | sed -n '3,42p' | sed 's/^/    /')"
  done < "$work/runs"
  if [ "$mode" = real ]; then
    label="$code runs"
    rows=" ($rows table rows compared)"
  else
    label=$code
    rows=
  fi
  case $verdict in
    identical) echo "$label: identical$rows" ;;
    substituted)
      if [ "$moved" -ge 0 ]; then
        echo "$label: identical after substitution ($moved values moved into parameters)$rows"
      else
        echo "$label: identical after substitution ($((-moved)) values moved out of parameters)$rows"
      fi
      ;;
    spacing) echo "$label: differs only in spacing$report"; return 1 ;;
    differs) echo "$label: differs$report"; return 1 ;;
  esac
  return 0
}

differing=0
for code in $codes; do
  sampleDir=$work/sample-$code
  if [ ! -d "$sampleDir" ]; then
    mkdir -p "$sampleDir"
    if ! "$sample" --data "$sampleDir" --code "$code" --students 40 --seed 7 > "$work/sample-$code.log" 2>&1; then
      echo "$code: the sample could not be written:"
      sed 's/^/    /' "$work/sample-$code.log"
      differing=1
      continue
    fi
  fi
  compare_runs print "$code" "$sampleDir" || differing=1
  [ -n "$transcripts_only" ] || compare_runs real "$code" "$sampleDir" || differing=1
done
exit $differing
