#!/usr/bin/env bash
# Builds the fuzz targets in a clang build of their own (-DPROMOTE_FUZZ=ON) and runs both side by
# side for a bounded time, from their seeds. Exit status 0 when neither found anything; otherwise
# the finding is kept in BUILD/findings/ and the end of the target's log is printed.
#
#   fuzz/run.sh [BUILD [SECONDS]]      (defaults: build-fuzz beside the sources' build/, 60)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
build=${1:-$repo/build-fuzz}
seconds=${2:-60}

cmake -S "$repo" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPROMOTE_GUI=OFF -DPROMOTE_FUZZ=ON >/dev/null
cmake --build "$build" --target fuzz_workbook fuzz_import -j"$(nproc)"

mkdir -p "$build/findings"
run() {
  local name=$1 seeds=$2
  shift 2
  mkdir -p "$build/corpus/$name"
  "$build/fuzz/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$build/findings/$name-" "$@" "$build/corpus/$name" "$here/$seeds" \
      >"$build/$name.log" 2>&1
}
run fuzz_workbook seeds -dict="$here/workbook.dict" &
workbook=$!
run fuzz_import seeds-import &
import=$!

status=0
for target in fuzz_workbook:$workbook fuzz_import:$import; do
  name=${target%%:*}
  if wait "${target##*:}"; then
    echo "$name: $(grep -m1 '^Done' "$build/$name.log")"
  else
    echo "$name found something (kept in $build/findings/):" >&2
    tail -40 "$build/$name.log" >&2
    status=1
  fi
done
exit $status
