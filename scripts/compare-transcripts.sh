#!/bin/sh
# Compares what two builds of promote-run would send to the server: every served university code is
# run with --print-sql by both, on the same sample examination (written by promote-sample for that
# code), once per way the promote window can run it (process, IA marks only, verification list, and
# Delete and Process where the code offers them). The two transcripts of a run must be the same
# statements with the same values: each statement's printed values are put back into its ? markers
# (outside quoted texts and names) and the results compared. Messages, captions and the exit status
# must be the same too.
#
#   scripts/compare-transcripts.sh [--keep DIR] [--codes "001 018"] OLD-PROMOTE-RUN NEW-PROMOTE-RUN
#
# Per code it prints one of
#   identical                                      the transcripts are the same, byte for byte
#   identical after substitution (N values moved into parameters)
#                                                  the same once the values are put back; N is how
#                                                  many more values the new build binds
#   differs only in spacing                        the same but for runs of blanks and line breaks
#                                                  outside quoted texts (still a difference)
#   differs                                        followed by the first lines of a diff of the
#                                                  transcripts with their values put back
# and exits 0 when no code differs, 1 when one does, 2 on a usage error.
#
# promote-sample is taken from PROMOTE_SAMPLE, else from the build folder holding NEW-PROMOTE-RUN
# (build/sample/promote-sample beside build/cli/promote-run), else from ./build/sample. --keep DIR
# keeps every transcript (and its substituted form) under DIR, and the samples for the next call;
# otherwise a temporary folder is removed. --codes compares only the codes listed.
set -u

usage() {
  echo "usage: $0 [--keep DIR] [--codes \"CODE ...\"] OLD-PROMOTE-RUN NEW-PROMOTE-RUN" >&2
  exit 2
}

# The served codes: the general procedure's list, then 005 (college marks) and 018 (best earlier
# percentage), and the codes that offer "Delete and Process".
general_codes="001 008 011 012 014 017 020 023 026 027 029 032 033 034 035 036 037 039 040 041 042 043 044 045 046"
delete_and_process_codes="005 017 040 041 023 027 001 044 045"
codes="$general_codes 005 018"

keep=
while [ $# -gt 2 ]; do
  case $1 in
    --keep) keep=$2 ;;
    --codes) codes=$2 ;;
    *) usage ;;
  esac
  shift 2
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
    { text = NR == 1 ? $0 : text "\n" $0 }
    END {
      out = ""; inText = 0; blank = 0
      for (i = 1; i <= length(text); i++) {
        c = substr(text, i, 1)
        if (!inText && (c == " " || c == "\n" || c == "\t")) { blank = 1; continue }
        if (blank) { out = out " "; blank = 0 }
        if (c == "\047") inText = !inText
        out = out c
      }
      print out
    }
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
# neither build sees what the other did. Writes <out>.out, <out>.err and <out>.status.
run_one() {
  program=$1 sampleDir=$2 args=$3 out=$4
  rm -rf "$work/run"
  mkdir -p "$work/run/home/CSV"
  cp -R "$sampleDir" "$work/run/data"
  set --
  for word in $args; do
    [ "$word" = SHEET ] && word=$work/run/sheet.xlsx
    set -- "$@" "$word"
  done
  "$program" --home "$work/run/home" --data "$work/run/data" --yes process "$@" --print-sql \
    > "$out.out" 2> "$out.err" < /dev/null
  echo $? > "$out.status"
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
  verdict=identical
  moved=0
  report=
  runs_of "$code" > "$work/runs"
  while IFS='|' read -r name args; do
    base=$work/$code-$name
    run_one "$old" "$sampleDir" "$args" "$base.old"
    run_one "$new" "$sampleDir" "$args" "$base.new"
    if cmp -s "$base.old.out" "$base.new.out" && cmp -s "$base.old.err" "$base.new.err" &&
       cmp -s "$base.old.status" "$base.new.status"; then
      continue
    fi
    substitute "$base.old.count" < "$base.old.out" > "$base.old.sql"
    substitute "$base.new.count" < "$base.new.out" > "$base.new.sql"
    for side in old new; do
      { cat "$base.$side.sql"; echo "-- captions:"; cat "$base.$side.err"; echo "-- exit status $(cat "$base.$side.status")"; } \
        > "$base.$side.compared"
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
  case $verdict in
    identical) echo "$code: identical" ;;
    substituted)
      if [ "$moved" -ge 0 ]; then
        echo "$code: identical after substitution ($moved values moved into parameters)"
      else
        echo "$code: identical after substitution ($((-moved)) values moved out of parameters)"
      fi
      ;;
    spacing) echo "$code: differs only in spacing$report"; differing=1 ;;
    differs) echo "$code: differs$report"; differing=1 ;;
  esac
done
exit $differing
