#!/usr/bin/env bash
# Bench of promote-run on the embedded engine: generates each sample with promote-sample, runs the
# procedure on it and prints one row per step (the captions promote-run prints on standard error,
# timestamped as they arrive) with its elapsed seconds, then the run's total and peak memory.
# See bench/README.md.
set -euo pipefail

usage() {
  cat <<'EOF'
Usage: bench/run.sh [--build DIR] [--work DIR] [--students N] [--students-018 N] [--seed S]
                    [--keep] [BENCH...]

  --build DIR        build folder holding cli/promote-run and sample/promote-sample; configured
                     (Release, no windows) and built there when they are missing
                     (default: ../build-bench beside the repository)
  --work DIR         where the samples go, one folder per bench (default: /tmp/promote-bench)
  --students N       students of the general and code-005 benches (default 50000)
  --students-018 N   students of the code-018 benches (default 20000)
  --seed S           seed of every sample (default 1)
  --keep             leave the samples in place afterwards
  --no-baseline      skip the sqlite3-shell baseline of general-041 (see bench/README.md)
  --server NAME      also run import-005 on this SQL Server (the T-SQL test server: 127.0.0.1 with
                     TDSPORT set), its tables copied there from the sample first
  --password PW      the SA password of --server
  BENCH              any of: general-041 general-011 import-005 code-005 code-018 code-018-ia
                     (default: all, in that order; import-005 goes before code-005, code-018
                     before code-018-ia, as each works on what the one before wrote)
EOF
}

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
build="$repo/../build-bench"
work=/tmp/promote-bench
students=50000
students018=20000
seed=1
keep=0
baseline=1
server=""
password=""
benches=()
while (($#)); do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --students) students=$2; shift 2 ;;
    --students-018) students018=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    --no-baseline) baseline=0; shift ;;
    --server) server=$2; shift 2 ;;
    --password) password=$2; shift 2 ;;
    -h|--help) usage; exit 0 ;;
    -*) echo "run.sh: unknown option $1" >&2; usage >&2; exit 2 ;;
    *) benches+=("$1"); shift ;;
  esac
done
((${#benches[@]})) || benches=(general-041 general-011 import-005 code-005 code-018 code-018-ia)

run_bin="$build/cli/promote-run"
sample_bin="$build/sample/promote-sample"
import_bin="$build/bench/import-bench"
if [[ ! -x $run_bin || ! -x $sample_bin || ! -x $import_bin ]]; then
  echo "Building promote-run, promote-sample and import-bench in $build (Release)" >&2
  cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPROMOTE_GUI=OFF >/dev/null
  cmake --build "$build" --target promote-run promote-sample import-bench -j4 >/dev/null
fi

time_bin=""
if /usr/bin/time -v true >/dev/null 2>&1; then time_bin=/usr/bin/time; fi

# The register number promote-sample gives its index-th BSC student.
regno() {
  local i=$1
  printf '%02dBS%04d' $((20 + i / 9999)) $((i % 9999 + 1))
}

rows_file=$(mktemp)
trap 'rm -f "$rows_file"' EXIT

# timed NAME COMMAND...: runs the command, its standard error timestamped line by line, and adds
# the bench's rows: one per step, then its total with the peak resident memory.
timed() {
  local name=$1; shift
  local dir="$work/$name.log"
  mkdir -p "$dir"
  local start end rc
  start=$EPOCHREALTIME
  set +e
  if [[ -n $time_bin ]]; then
    ( "$time_bin" -v -o "$dir/time" "$@" 2>&1 >"$dir/stdout" ) |
      while IFS= read -r line; do printf '%s\t%s\n' "$EPOCHREALTIME" "$line"; done >"$dir/captions"
    rc=${PIPESTATUS[0]}
  else
    ( "$@" 2>&1 >"$dir/stdout" ) |
      while IFS= read -r line; do printf '%s\t%s\n' "$EPOCHREALTIME" "$line"; done >"$dir/captions"
    rc=${PIPESTATUS[0]}
  fi
  set -e
  end=$EPOCHREALTIME
  local peak="n/a"
  if [[ -f $dir/time ]]; then
    peak=$(awk -F': ' '/Maximum resident set size/ {printf "%.0f MB", $2 / 1024}' "$dir/time")
  fi
  # Steps: consecutive captions of one step are one row ("Step 2..OCT15 A" .. "Step 2..OCT15 J"
  # are the database OCT15; the import's per-row captions are its rows).
  awk -F'\t' -v name="$name" -v start="$start" -v end="$end" '
    function key(c) {
      if (c ~ /^Step [0-9]+\.\./) sub(/ [A-J]$/, "", c)
      else if (c !~ /^(Step|Utility)/) c = "import rows"
      return c
    }
    function flush(t) { if (cur != "") printf "%s\t%s\t%.3f\n", name, cur, t - since }
    { k = key($2); if (k != cur) { flush($1); cur = k; since = $1 } }
    END { if (cur == "") { cur = "(no captions)"; since = start } flush(end) }
  ' "$dir/captions" >>"$rows_file"
  local result
  # The run's last word: its messages, less the questions and code 018's pause.
  result=$(grep -v -e '^\[question\]' -e 'Compute in Quorvex' "$dir/stdout" | tr '\n' ' ' |
    sed 's/  */ /g' | cut -c1-90)
  printf '%s\t%s\t%.3f\t%s\t%s\n' "$name" "total (exit $rc)" "$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')" \
    "$peak" "$result" >>"$rows_file"
}

# generate NAME CODE N [ARGS...]: a fresh sample for the bench, timed as its own row.
generate() {
  local name=$1 code=$2 n=$3; shift 3
  rm -rf "$work/$name"
  timed "$name" "$sample_bin" --data "$work/$name" --code "$code" --students "$n" --seed "$seed" "$@"
  sed -i "s/^$name\t(no captions)/$name\tpromote-sample/; s/^$name\ttotal/$name\tsample total/" \
    "$rows_file"
}

process() {
  local name=$1 data=$2 n=$3; shift 3
  timed "$name" "$run_bin" --home "$work/home" --data "$work/$data" --yes process --degree BSC \
    --semester B --from "$(regno 0)" --to "$(regno $((n - 1)))" "$@"
}

# The statements of general-041's Step 1 and Step 3 alone in the sqlite3 shell, with the engine's
# extension, on a copy of the sample taken before the program ran; then the shell's result table
# against the program's.
run_baseline() {
  local data="$work/baseline-041" ext="$build/db/libsqlserver_functions.so"
  if ! command -v sqlite3 >/dev/null; then
    printf 'baseline-041\tskipped: no sqlite3 shell\t0\t\t\n' >>"$rows_file"
    return
  fi
  [[ -f $ext ]] || cmake --build "$build" --target sqlserver_functions -j4 >/dev/null
  sed -e "s|@EXTENSION@|${ext%.so}|" -e "s|@FROM@|$(regno 0)|g" \
    -e "s|@TO@|$(regno $((students - 1)))|g" "$here/baseline-general-041.sql" >"$data/baseline.sql"
  (cd "$data" && sqlite3 CURR.sqlite <baseline.sql) >"$work/baseline-041.log" 2>&1 || {
    printf 'baseline-041\tfailed, see baseline-041.log\t0\t\t\n' >>"$rows_file"
    return
  }
  awk '/^label / { sub(/^label /, ""); if (!($0 in t)) order[n++] = $0; l = $0; next }
       /^Run Time: real/ { t[l] += $4 }
       END { for (i = 0; i < n; i++) printf "baseline-041\t%s\t%.3f\t\t\n", order[i], t[order[i]]
             for (k in t) total += t[k]; printf "baseline-041\ttotal of the statements\t%.3f\t\t", total }' \
    "$work/baseline-041.log" >>"$rows_file"
  local cols="FDEGREE, FEXAMNO, FREGNO, FSUBCODE, FIAPER, F100MARKS, FUNIVMARKS, FDELETED" differing
  differing=$(sqlite3 "$data/CURR.sqlite" "ATTACH '$work/sample-041/CURR.sqlite' AS P;
    SELECT (SELECT COUNT(*) FROM (SELECT $cols FROM main.tmppromot2 EXCEPT SELECT $cols FROM P.tmppromot2))
         + (SELECT COUNT(*) FROM (SELECT $cols FROM P.tmppromot2 EXCEPT SELECT $cols FROM main.tmppromot2));")
  printf 'rows differing from the program'"'"'s tmppromot2: %s\n' "$differing" >>"$rows_file"
}

# The same import on a copy of the sample, through import-bench: rows per second, statements sent
# per row, and the time to read the workbook alone, the floor below which no import can go.
import_figures() {
  local out
  local on_server=()
  [[ -n $server ]] && on_server=(--server "$server" --password "$password")
  out=$("$import_bin" --data "$work/import-copy-005" --home "$work/home" --curr CURR "${on_server[@]}" \
        "$work/import-copy-005/college-marks.xlsx")
  rm -rf "$work/import-copy-005"
  awk -v OFS='\t' '
    /^workbook read alone/ { print "import-005", "workbook read alone (floor)", $5, "", $7 " cells" }
    /^import /             { secs = $2; rate = $6 }
    /^statements per row/  { print "import-005", "import (import-bench)", secs, "", rate " rows/s, " $4 " statements per row" }
    /^import \/ read/      { print "import-005", "import / read (ratio)", $4, "", "goal: at most 3" }
    /^server tables copied/ { print "import-005", "server: tables copied", $4, "", "" }
    /^server import/       { print "import-005", "server: import", $3, "", $5 " rows/s, " $7 " requests; goal: under 10 s" }
  ' <<<"$out" >>"$rows_file"
}

mkdir -p "$work/home/CSV"
for b in "${benches[@]}"; do
  case "$b" in
    general-041|general-011)
      code=${b#general-}
      generate "sample-$code" "$code" "$students"
      if [[ $code == 041 ]] && ((baseline)); then
        rm -rf "$work/baseline-041" && cp -r "$work/sample-041" "$work/baseline-041"
      fi
      process "$b" "sample-$code" "$students" --prev PREV --curr CURR
      if [[ $code == 041 ]] && ((baseline)); then run_baseline; fi ;;
    import-005)
      generate sample-005 005 "$students" --workbook-rows "$students"
      rm -rf "$work/import-copy-005" && cp -r "$work/sample-005" "$work/import-copy-005"
      timed "$b" "$run_bin" --home "$work/home" --data "$work/sample-005" --yes import --curr CURR \
        "$work/sample-005/college-marks.xlsx"
      import_figures ;;
    code-005)
      [[ -d $work/sample-005 ]] || { echo "run.sh: code-005 needs import-005 first" >&2; exit 2; }
      process "$b" sample-005 "$students" --prev PREV --curr CURR ;;
    code-018)
      generate sample-018 018 "$students018"
      process "$b" sample-018 "$students018" ;;
    code-018-ia)
      [[ -d $work/sample-018 ]] || { echo "run.sh: code-018-ia needs code-018 first" >&2; exit 2; }
      process "$b" sample-018 "$students018" --ia-only ;;
    *) echo "run.sh: unknown bench $b" >&2; usage >&2; exit 2 ;;
  esac
done

printf '\n%-12s %-28s %10s  %-9s %s\n' bench step seconds "peak RSS" result
awk -F'\t' '{ printf "%-12s %-28s %10.3f  %-9s %s\n", $1, $2, $3, $4, $5 }' "$rows_file"
((keep)) || rm -rf "$work"/sample-* "$work/baseline-041"
