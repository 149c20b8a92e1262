#!/usr/bin/env bash
# Bench of promote-run on the embedded engine: generates each sample with promote-sample, runs the
# procedure on it and prints one row per step (the captions promote-run prints on standard error,
# timestamped as they arrive) with its elapsed seconds, then the run's total and peak memory.
# See bench/README.md.
set -euo pipefail

usage() {
  cat <<'EOF'
Usage: bench/run.sh [--build DIR] [--work DIR] [--students N] [--students-018 N]
                    [--students-window N] [--seed S] [--keep] [BENCH...]
       bench/run.sh --sqlserver [--build DIR] [--work DIR] [--sizes "N M"] [--sqlserver-codes "C D"] [--seed S]

  --build DIR        build folder holding cli/promote-run and sample/promote-sample; configured
                     (Release, no windows) and built there when they are missing
                     (default: ../build-bench beside the repository)
  --work DIR         where the samples go, one folder per bench (default: /tmp/promote-bench)
  --students N       students of the general and code-005 benches (default 50000)
  --students-018 N   students of the code-018 benches (default 20000)
  --students-window N  students of the window-041 bench (default 20000)
  --seed S           seed of every sample (default 1)
  --keep             leave the samples in place afterwards
  --no-reference     skip the fixed reference of general-041 (see bench/README.md)
  --no-floor         skip each procedure's floor, its own statements replayed in the sqlite3 shell
  --no-again         skip the second run of general-023 and general-035 (a build from before their
                     Step 2 was rewritten takes hours over it at full size)
  --sheet-records N  records of the verification-sheet bench (default 190000)
  --server NAME      also run import-005 on this SQL Server (the T-SQL test server: 127.0.0.1 with
                     TDSPORT set), its tables copied there from the sample first
  --password PW      the SA password of --server
  BENCH              any of: general-CODE (any general code; general-all for all 25) import-005 code-005
                     code-018 code-018-ia window-041 verification-sheet (default: general-041
                     general-011 general-023 general-035 and the others, in that order; import-005 goes before code-005, code-018 before code-018-ia, as each
                     works on what the one before wrote; window-041 builds the window program into
                     the build folder when missing)
  --sqlserver        the SQL Server mode: on the server that PROMOTE_TEST_SERVER,
                     PROMOTE_TEST_PASSWORD and TDSPORT name (see README.md), for each size the
                     sample written by promote-sample --server --merged, then general-041 on it;
                     and the ratio of the largest size's times to the smallest's
  --sizes "N M"      students of the SQL Server mode (default "10000 50000")
  --sqlserver-codes "041 018"  the procedures of the SQL Server mode, each on a sample of its own
                     code (default "041")
  --against REV      every bench with this build and with REV (a commit, built Release in a git
                     worktree under --work), each on a sample written by its own promote-sample,
                     the two run in turn; prints each figure beside REV's and their ratio, the
                     median of --rounds pairs; floors and the reference are left out
  --rounds N         pairs of runs of --against (default 3)
  --rows FILE        add the rows to FILE instead of printing the table (what --against uses)
EOF
}

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
build="$repo/../build-bench"
work=/tmp/promote-bench
students=50000
students018=20000
studentsWindow=20000
seed=1
keep=0
reference=1
floors=1
second_runs=1
sheet_records=190000
sqlserver=0
sizes="10000 50000"
sqlserver_codes="041"
server=""
password=""
against=""
rounds=3
rows_out=""
benches=()
passthrough=()  # the options that --against hands on to each run
while (($#)); do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --students) students=$2; passthrough+=("$1" "$2"); shift 2 ;;
    --students-018) students018=$2; passthrough+=("$1" "$2"); shift 2 ;;
    --students-window) studentsWindow=$2; passthrough+=("$1" "$2"); shift 2 ;;
    --seed) seed=$2; passthrough+=("$1" "$2"); shift 2 ;;
    --keep) keep=1; shift ;;
    --no-reference) reference=0; shift ;;
    --no-floor) floors=0; shift ;;
    --no-again) second_runs=0; passthrough+=("$1"); shift ;;
    --sheet-records) sheet_records=$2; passthrough+=("$1" "$2"); shift 2 ;;
    --sqlserver) sqlserver=1; shift ;;
    --sizes) sizes=$2; shift 2 ;;
    --sqlserver-codes) sqlserver_codes=$2; shift 2 ;;
    --server) server=$2; shift 2 ;;
    --password) password=$2; shift 2 ;;
    --against) against=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --rows) rows_out=$2; shift 2 ;;
    -h|--help) usage; exit 0 ;;
    -*) echo "run.sh: unknown option $1" >&2; usage >&2; exit 2 ;;
    *) benches+=("$1"); shift ;;
  esac
done
((${#benches[@]})) || benches=(general-041 general-011 general-023 general-035 import-005 code-005 code-018
                                code-018-ia window-041 verification-sheet)
# general-all: every general code, one bench each (their order as the general procedure lists them).
general_codes="001 008 011 012 014 017 020 023 026 027 029 032 033 034 035 036 037 039 040 041 042 043 044 045 046"
expanded=()
for b in "${benches[@]}"; do
  if [[ $b == general-all ]]; then
    for code in $general_codes; do expanded+=("general-$code"); done
  else
    expanded+=("$b")
  fi
done
benches=("${expanded[@]}")

run_bin="$build/cli/promote-run"
sample_bin="$build/sample/promote-sample"
import_bin="$build/bench/import-bench"
sheet_bin="$build/bench/sheet-bench"
if [[ ! -x $run_bin || ! -x $sample_bin || ! -x $import_bin || ! -x $sheet_bin ]]; then
  echo "Building promote-run, promote-sample and import-bench in $build (Release)" >&2
  cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPROMOTE_GUI=OFF >/dev/null
  cmake --build "$build" --target promote-run promote-sample import-bench sheet-bench -j4 >/dev/null
fi

window_bin="$build/bench/window-bench"
if [[ " ${benches[*]} " == *" window-041 "* && ! -x $window_bin ]] && ! ((sqlserver)); then
  echo "Building window-bench in $build (Release, with the windows)" >&2
  cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPROMOTE_GUI=ON >/dev/null
  cmake --build "$build" --target window-bench -j4 >/dev/null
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
  # are the database OCT15; the import's progress lines are its rows).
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
  # Processor time too: on a machine shared with other work the wall time of a process that waits
  # for the processor says little, and the ratios below are printed for both.
  if [[ -f $dir/time ]]; then
    printf '%s\t%s\t%s\t\t\n' "$name" "processor (user + system)" \
      "$(awk -F': ' '/User time/ { u = $2 } /System time/ { s = $2 } END { printf "%.3f", u + s }' "$dir/time")" \
      >>"$rows_file"
  fi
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

# replay NAME DATA SCRIPT: the sqlite3 shell runs SCRIPT (a trace, bench/README.md) on the sample
# copy DATA with the engine's extension, timed as a whole process like the program.
replay() {
  local name=$1 data=$2 script=$3 ext="$build/db/libsqlserver_functions.so"
  [[ -f $ext ]] || cmake --build "$build" --target sqlserver_functions -j4 >/dev/null
  sed -e "s|@EXTENSION@|${ext%.so}|g" -e "s|@DATA@|$work/$data|g" "$script" >"$work/$name.sql"
  timed "$name" sqlite3 -batch :memory: ".read $work/$name.sql"
  # The shell's own output (pragma answers, table names) is no result.
  sed -i -e "s/^$name\t(no captions)/$name\tstatements in the shell/" \
    -e "/^$name\ttotal/s/\t[^\t]*\$/\t/" "$rows_file"
  if grep -q -i -e '^Error' -e 'Parse error' "$work/$name.log/captions"; then
    printf '%s\tshell errors, see %s\t0\t\t\n' "$name" "$work/$name.log/captions" >>"$rows_file"
  fi
}

# The seconds of a bench's row whose step begins with $2 (total, processor).
seconds_of() { awk -F'\t' -v n="$1" -v r="^$2" '$1 == n && $2 ~ r { print $3 }' "$rows_file" | tail -1; }

# ratio_row NAME LABEL A B: A's time over B's, wall and processor.
ratio_row() {
  local name=$1 label=$2 ratio
  ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
  printf '%s\t%s\t%s\t\tprocessor time: %s\n' "$name" "$label" \
    "$(ratio "$(seconds_of "$3" total)" "$(seconds_of "$4" total)")" \
    "$(ratio "$(seconds_of "$3" processor)" "$(seconds_of "$4" processor)")" >>"$rows_file"
}

# with_floor NAME DATA N ARGS...: process NAME on DATA, then the floor: the same run traced on a
# copy of DATA taken before it (promote-run --trace-sql), and that trace replayed in the shell on a
# second copy. Prints program/floor.
with_floor() {
  local name=$1 data=$2 n=$3; shift 3
  if ! ((floors)) || ! command -v sqlite3 >/dev/null; then process "$name" "$data" "$n" "$@"; return; fi
  rm -rf "$work/$name.trace-copy" "$work/$name.floor-copy"
  cp -r "$work/$data" "$work/$name.trace-copy" && cp -r "$work/$data" "$work/$name.floor-copy"
  process "$name" "$data" "$n" "$@"
  "$run_bin" --home "$work/home" --data "$work/$name.trace-copy" --yes --trace-sql "$work/$name.trace" \
    process --degree BSC --semester B --from "$(regno 0)" --to "$(regno $((n - 1)))" "$@" >/dev/null 2>&1 || true
  sed -i "s|$work/$name.trace-copy|@DATA@|g" "$work/$name.trace"
  rm -rf "$work/$name.trace-copy"
  replay "$name-floor" "$name.floor-copy" "$work/$name.trace"
  rm -rf "$work/$name.floor-copy"
  ratio_row "$name" "program/floor" "$name" "$name-floor"
}

# The statements of code 041 as they stood before they were rewritten (bench/reference-general-041.sql)
# replayed on a copy of the sample taken before the program ran; then the reference's TABULATE and
# result table against the program's, and program/reference.
run_reference() {
  local copy="$work/reference-041" range
  if ! command -v sqlite3 >/dev/null; then
    printf 'reference-041\tskipped: no sqlite3 shell\t0\t\t\n' >>"$rows_file"
    return
  fi
  sed -e "s|@FROM@|$(regno 0)|g" -e "s|@TO@|$(regno $((students - 1)))|g" \
    "$here/reference-general-041.sql" >"$work/reference-041.in.sql"
  replay reference-041 reference-041 "$work/reference-041.in.sql"
  local result="FDEGREE, FEXAMNO, FREGNO, FSUBCODE, FIAPER, F100MARKS, FUNIVMARKS, FDELETED"
  local written="FDEGREE, FEXAMNO, FREGNO, FSUBCODE, FPACKET, FREGCODE, FMETYPE, FQPCODE, FMARKS11, FMARKS12, FMARKS21, FMARKS22"
  # The text columns are in the engine's collation, which only its extension gives the shell.
  differing() {  # TABLE COLUMNS: rows in one of the two tables and not in the other
    sqlite3 -cmd ".load $build/db/libsqlserver_functions" "$copy/CURR.sqlite" \
      "ATTACH '$work/sample-041/CURR.sqlite' AS P;
      SELECT (SELECT COUNT(*) FROM (SELECT $2 FROM main.$1 EXCEPT SELECT $2 FROM P.$1))
           + (SELECT COUNT(*) FROM (SELECT $2 FROM P.$1 EXCEPT SELECT $2 FROM main.$1));" 2>&1 ||
      echo "not compared"
  }
  printf 'reference-041\trows differing from the program\t0\t\ttmppromot2: %s, TABULATE: %s\n' \
    "$(differing tmppromot2 "$result")" "$(differing TABULATE "$written")" >>"$rows_file"
  ratio_row reference-041 "program/reference" general-041 reference-041
  rm -rf "$copy"
}

# again NAME DATA N: a second run over the same range as the first (codes 023 and 035 replace the
# marks the first one wrote), and its time against the first run's.
again() {
  local name=$1 data=$2 n=$3
  with_floor "$name-again" "$data" "$n" --prev PREV --curr CURR
  ratio_row "$name-again" "second run/first run" "$name-again" "$name"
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
    /^import \/ read/      { print "import-005", "import / read (ratio)", $4, "", "processor time " $7 " s / " $10 " s = " $13 "; goal: at most 3" }
    /^look-ups, writes/    { print "import-005", "import: look-ups, writes", $3, "", "writes " $5 " s" }
    /^server tables copied/ { print "import-005", "server: tables copied", $4, "", "" }
    /^server import/       { print "import-005", "server: import", $3, "", $5 " rows/s, " $7 " requests; goal: under 10 s" }
    /^server look-ups/     { print "import-005", "server: look-ups, writes", $4, "", "writes " $6 " s" }
    /^re-import look-ups/  { print "import-005", (server ? "server: " : "") "re-import: look-ups, writes", $4, "", "writes " $6 " s" }
    /^re-import  /         { print "import-005", "re-import (import-bench)", $2, "", "re-import / import " $7 "; goal: at most 1.5" }
    /^server re-import/    { print "import-005", "server: re-import", $3, "", "re-import / import " $8 "; goal: at most 1.5" }
    /^server tables copied/ { server = 1 }
  ' <<<"$out" >>"$rows_file"
}

# The whole promote-run process of the import and of the re-import over the workbook's read alone.
whole_over_read() {
  local read
  read=$(awk -F'\t' '$1 == "import-005" && $2 ~ /^workbook read alone/ { print $3 }' "$rows_file" | tail -1)
  [[ -n $read ]] || return 0
  ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
  printf '%s\t%s\t%s\t\tre-import: %s; goal: at most 2.5\n' import-005 "whole process / read alone" \
    "$(ratio "$(seconds_of import-005 total)" "$read")" "$(ratio "$(seconds_of import-005-again total)" "$read")" \
    >>"$rows_file"
}

# The window program offscreen: a verification run, then a writing run, each with the longest time
# its event loop did not run. The operator's home is the work folder (the workbook goes there).
window_figures() {
  local name=$1 data=$2 n=$3 out
  out=$(HOME="$work/home" QT_QPA_PLATFORM=offscreen "$window_bin" --data "$work/$data" --home "$work/home" \
        --from "$(regno 0)" --to "$(regno $((n - 1)))" 2>/dev/null)
  awk -F'\t' -v OFS='\t' -v name="$name" \
    '{ print name, $1 " (window)", $2, "", "longest event-loop gap " $3 " ms; " substr($4, 1, 50) }' \
    <<<"$out" >>"$rows_file"
}

# Quorvex.INI's stored form of a password: every character moved up by the password's length.
scrambled() {
  local n=${#1} c out=""
  for c in $(printf '%s' "$1" | od -An -tu1); do
    out+=$(printf "\\$(printf '%03o' $((c + n)))")
  done
  printf '%s' "$out"
}

# The SQL Server mode: per size, the sample written into the server (its databases replaced) and
# general-041 run on it through Quorvex.INI, as the operator's program would be run.
sqlserver_benches() {
  : "${PROMOTE_TEST_SERVER:?the SQL Server mode needs PROMOTE_TEST_SERVER (and PROMOTE_TEST_PASSWORD, TDSPORT)}"
  local home="$work/home-sqlserver" n code
  mkdir -p "$home/CSV"
  { printf '[APATH]\r\nSERVERNAME=%s\r\nPASSWORD=' "$PROMOTE_TEST_SERVER"
    scrambled "${PROMOTE_TEST_PASSWORD:-}"; printf '\r\n'; } >"$home/Quorvex.INI"
  for code in $sqlserver_codes; do
    for n in $sizes; do
      timed "sqlserver-sample-$code-$n" env PROMOTE_SAMPLE_PASSWORD="${PROMOTE_TEST_PASSWORD:-}" "$sample_bin" \
        --server "$PROMOTE_TEST_SERVER" --code "$code" --students "$n" --seed "$seed" --merged --replace
      sed -i "s/^sqlserver-sample-$code-$n\t(no captions)/sqlserver-sample-$code-$n\tpromote-sample --server/;
              s/^sqlserver-sample-$code-$n\ttotal/sqlserver-sample-$code-$n\tsample total/" "$rows_file"
      # Code 018 takes its earlier examinations from the eleven earlier databases, no boxes for them.
      local databases=(--prev EXAM --curr EXAM)
      [[ $code == 018 ]] && databases=()
      timed "sqlserver-$code-$n" "$run_bin" --home "$home" --yes process --degree BSC --semester B \
        --from "$(regno 0)" --to "$(regno $((n - 1)))" "${databases[@]}"
    done
  done
  # Each bench's total against the smallest size's, and the time per student against the smallest
  # size's (at most 2 expected): a server whose work grows faster than the students has a plan that
  # does not scale.
  awk -F'\t' -v first="${sizes%% *}" '
    $2 ~ /^(sample )?total/ { n = $1; sub(/.*-/, "", n); kind = $1; sub(/-[0-9]+$/, "", kind); sub(/^sqlserver-/, "", kind)
                              t[kind, n] = $3; if (!(kind in seen)) { seen[kind]; kinds[k++] = kind } sizes[n] }
    END { for (i = 0; i < k; i++) for (n in sizes) if (n != first && t[kinds[i], first] > 0) {
            printf "sqlserver-ratio\t%s %s / %s students\t%.2f\t\t%s\n", kinds[i], n, first,
                   t[kinds[i], n] / t[kinds[i], first], sprintf("%g times the students", n / first)
            printf "sqlserver-ratio\t%s per student, %s / %s\t%.2f\t\t%s\n", kinds[i], n, first,
                   (t[kinds[i], n] / n) / (t[kinds[i], first] / first), kinds[i] ~ /sample/ ? "" : "at most 2 expected" } }
  ' "$rows_file" >>"$rows_file.ratio"
  cat "$rows_file.ratio" >>"$rows_file"
  rm -f "$rows_file.ratio"
}

# --against REV: REV's source in a git worktree and its Release build, both under --work, kept for
# the next call. A REV older than sheet-bench gets this script's own sheet_bench.cpp (and the
# operator it needs) built against its library, so that the sheet is measured by the same program.
against_build() {
  local sha=$1 tree="$work/against-$1/source" dir="$work/against-$1/build"
  if [[ ! -d $tree ]]; then
    git -C "$repo" worktree add --detach "$tree" "$sha" >/dev/null 2>&1 ||
      { echo "run.sh: cannot make a worktree of $sha in $tree" >&2; exit 2; }
  fi
  if [[ ! -f $tree/bench/sheet_bench.cpp ]]; then
    cp "$here/sheet_bench.cpp" "$tree/bench/"
    mkdir -p "$tree/tests/support"
    [[ -f $tree/tests/support/yes_operator.h ]] || cp "$repo/tests/support/yes_operator.h" "$tree/tests/support/"
    printf '\nadd_executable(sheet-bench sheet_bench.cpp)\ntarget_link_libraries(sheet-bench PRIVATE core sample_lib)\n' \
      >>"$tree/bench/CMakeLists.txt"
  fi
  if [[ ! -x $dir/cli/promote-run || ! -x $dir/sample/promote-sample ]]; then
    echo "Building $sha in $dir (Release)" >&2
    cmake -S "$tree" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DPROMOTE_GUI=OFF >/dev/null
    local target
    # One target at a time: a program REV does not have leaves only its benches out.
    for target in promote-run promote-sample import-bench sheet-bench sqlserver_functions; do
      cmake --build "$dir" --target "$target" -j4 >/dev/null 2>&1 || echo "run.sh: $sha has no $target" >&2
    done
  fi
  printf '%s' "$dir"
}

# The rows that the two builds' runs of one bench left in their samples' examination database:
# TABULATE's (every column but FENTORD, the recording day) and the result table's, the number of
# rows in one and not in the other. Text is compared as bytes, so a collation of one side only
# does not count.
differing_between() {
  local ours=$1 theirs=$2 table columns out=""
  [[ -f $ours/CURR.sqlite && -f $theirs/CURR.sqlite ]] || { printf 'no CURR database to compare'; return; }
  for table in TABULATE tmppromot2; do
    columns=$(sqlite3 "$ours/CURR.sqlite" "SELECT group_concat(name, ', ') FROM pragma_table_info('$table')
                                           WHERE upper(name) <> 'FENTORD'" 2>/dev/null) || columns=""
    [[ -n $columns ]] || continue
    columns=$(sed 's/\([A-Za-z0-9_][A-Za-z0-9_]*\)/\1 COLLATE BINARY/g' <<<"$columns")
    out+="$table: $(sqlite3 "$ours/CURR.sqlite" "ATTACH '$theirs/CURR.sqlite' AS R;
      SELECT (SELECT COUNT(*) FROM (SELECT $columns FROM main.$table EXCEPT SELECT $columns FROM R.$table))
           + (SELECT COUNT(*) FROM (SELECT $columns FROM R.$table EXCEPT SELECT $columns FROM main.$table));" \
      2>&1 | tr '\n' ' ' | cut -c1-40) "
  done
  printf '%s' "${out:-nothing to compare}"
}

# --against REV: each bench run with this build and with REV in turn (this first in odd rounds, REV
# first in even ones, so that a drift in the machine's speed falls on both), each on a fresh sample
# its own promote-sample writes; then one row per bench and step: this build's median seconds, REV's,
# and the median of the rounds' ratios (this / REV), which is the figure to quote on a shared machine.
against_benches() {
  local sha ours theirs round b side unit
  sha=$(git -C "$repo" rev-parse --short=7 "$against^{commit}") ||
    { echo "run.sh: $against is no commit" >&2; exit 2; }
  theirs=$(against_build "$sha")
  ours=$build
  local rows="$work/against-rows"
  rm -rf "$rows" && mkdir -p "$rows" && : >"$rows/compared"
  # A bench that works on what the one before it wrote runs in one call with it.
  local units=() last=""
  for b in "${benches[@]}"; do
    if [[ ($b == code-005 && $last == import-005) || ($b == code-018-ia && $last == code-018) ]]; then
      units[${#units[@]}-1]+=" $b"
    else
      units+=("$b")
    fi
    last=$b
  done
  for ((round = 1; round <= rounds; round++)); do
    for unit in "${units[@]}"; do
      local order=(this rev)
      ((round % 2)) || order=(rev this)
      for side in "${order[@]}"; do
        local dir=$ours
        [[ $side == rev ]] && dir=$theirs
        rm -rf "$work/$side"
        # shellcheck disable=SC2086 # the unit's benches are words
        "$here/run.sh" --build "$dir" --work "$work/$side" --no-floor --no-reference --keep "${passthrough[@]}" \
          --rows "$rows/$side.$round" $unit >/dev/null
      done
      local sample
      for sample in "$work/this"/sample-*; do
        [[ -d $sample && $sample != *.log && $sample != */sample-sheet ]] || continue
        printf '%s\t%s\t%s\n' "${unit##* }" "rows differing from $sha" \
          "$(differing_between "$sample" "$work/rev/${sample##*/}")" >>"$rows/compared"
      done
      rm -rf "$work/this"/sample-* "$work/rev"/sample-*
    done
  done
  printf '\nThis build (%s) against %s: medians of %s rounds; ratio = this / %s, the median of the rounds'"'"' ratios\n' \
    "$(git -C "$repo" rev-parse --short=7 HEAD)" "$sha" "$rounds" "$sha"
  printf '%-12s %-28s %10s %10s %7s  %-9s %-9s %s\n' bench step this "$sha" ratio "peak" "peak $sha" result
  awk -F'\t' -v rounds="$rounds" '
    function median(list,   n, v, i, j, t) {
      n = split(list, v, " ")
      for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
      if (n == 0) return ""
      return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    FNR == 1 { split(FILENAME, f, "/"); split(f[length(f)], p, "."); side = p[1]; round = p[2] }
    side == "compared" { cmp[$1] = cmp[$1] (cmp[$1] == "" ? "" : "; ") $3; next }
    {
      step = $2; sub(/ \(exit [0-9]+\)/, "", step)
      k = $1 SUBSEP step
      if (!(k in seen)) { seen[k]; keys[n++] = k }
      secs[side, k] = secs[side, k] " " $3
      at[side, k, round] = $3
      if ($4 != "") peak[side, k] = $4
      if (side == "this" && $5 != "") result[k] = $5
    }
    END {
      for (i = 0; i < n; i++) {
        k = keys[i]; split(k, bs, SUBSEP); r = ""
        for (j = 1; j <= rounds; j++)
          if (at["this", k, j] != "" && at["rev", k, j] + 0 > 0) r = r " " at["this", k, j] / at["rev", k, j]
        printf "%-12s %-28s %10s %10s %7s  %-9s %-9s %s\n", bs[1], bs[2],
               secs["this", k] == "" ? "-" : sprintf("%.3f", median(secs["this", k])),
               secs["rev", k] == "" ? "-" : sprintf("%.3f", median(secs["rev", k])),
               r == "" ? "-" : sprintf("%.3f", median(r)), peak["this", k], peak["rev", k], result[k]
        if (bs[2] == "total" && (bs[1] in cmp)) { printf "%-12s %-28s %s\n", bs[1], "rows differing (per round)", cmp[bs[1]]; delete cmp[bs[1]] }
      }
      for (b in cmp) printf "%-12s %-28s %s\n", b, "rows differing (per round)", cmp[b]
    }
  ' "$rows"/this.* "$rows"/rev.* "$rows/compared" 2>/dev/null
}

if [[ -n $against ]]; then against_benches; exit 0; fi
mkdir -p "$work/home/CSV"
((sqlserver)) && { sqlserver_benches; benches=(); }
for b in "${benches[@]}"; do
  case "$b" in
    general-023|general-035)
      code=${b#general-}
      generate "sample-$code" "$code" "$students"
      with_floor "$b" "sample-$code" "$students" --prev PREV --curr CURR
      if ((second_runs)); then again "$b" "sample-$code" "$students"; fi ;;
    general-[0-9][0-9][0-9])
      code=${b#general-}
      generate "sample-$code" "$code" "$students"
      if [[ $code == 041 ]] && ((reference)); then
        rm -rf "$work/reference-041" && cp -r "$work/sample-041" "$work/reference-041"
      fi
      with_floor "$b" "sample-$code" "$students" --prev PREV --curr CURR
      if [[ $code == 041 ]] && ((reference)); then run_reference; fi ;;
    import-005)
      generate sample-005 005 "$students" --workbook-rows "$students"
      rm -rf "$work/import-copy-005" && cp -r "$work/sample-005" "$work/import-copy-005"
      timed "$b" "$run_bin" --home "$work/home" --data "$work/sample-005" --yes import --curr CURR \
        "$work/sample-005/college-marks.xlsx"
      # The same workbook sent again at once, every valid row an update: the holding table keeps
      # the same rows, so code-005 after it works on what the first import wrote.
      timed "$b-again" "$run_bin" --home "$work/home" --data "$work/sample-005" --yes import --curr CURR \
        "$work/sample-005/college-marks.xlsx"
      import_figures
      whole_over_read ;;
    code-005)
      [[ -d $work/sample-005 ]] || { echo "run.sh: code-005 needs import-005 first" >&2; exit 2; }
      with_floor "$b" sample-005 "$students" --prev PREV --curr CURR ;;
    code-018)
      generate sample-018 018 "$students018"
      with_floor "$b" sample-018 "$students018" ;;
    code-018-ia)
      [[ -d $work/sample-018 ]] || { echo "run.sh: code-018-ia needs code-018 first" >&2; exit 2; }
      with_floor "$b" sample-018 "$students018" --ia-only ;;
    window-041)
      generate sample-window-041 041 "$studentsWindow"
      window_figures "$b" sample-window-041 "$studentsWindow" ;;
    verification-sheet)
      timed "$b" "$sheet_bin" --work "$work/sample-sheet" --records "$sheet_records"
      sed -i "s/^$b\t(no captions)/$b\tsheet of $sheet_records records/" "$rows_file"
      # sheet-bench's own time of the sheet alone, the result table's filling left out.
      awk -v OFS='\t' -v name="$b" '/^verification sheet/ { print name, "the sheet alone", $3, "", "" }' \
        "$work/$b.log/stdout" >>"$rows_file" ;;
    *) echo "run.sh: unknown bench $b" >&2; usage >&2; exit 2 ;;
  esac
done

if [[ -n $rows_out ]]; then
  cat "$rows_file" >>"$rows_out"
else
  printf '\n%-12s %-28s %10s  %-9s %s\n' bench step seconds "peak RSS" result
  awk -F'\t' '{ printf "%-12s %-28s %10.3f  %-9s %s\n", $1, $2, $3, $4, $5 }' "$rows_file"
fi
((keep)) || rm -rf "$work"/sample-* "$work/reference-041"
