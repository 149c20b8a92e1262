#!/usr/bin/env bash
# Every path that README.md and bench/README.md name in code (a command, a file) exists: a file of the
# sources, build/... in the build folder once built, demo/... once scripts/demo.sh has run (it is run
# here, into a folder of its own), and the package's file name carries the project's version.
#   readme_paths.sh SOURCE_DIR BUILD_DIR VERSION
set -euo pipefail
source_dir=$1 build_dir=$2 version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The words of the READMEs' code: `inline` spans and indented blocks, one word a line.
code_words() {
  local readme=$1
  { grep -o '`[^`]*`' "$readme" | tr -d '`'
    grep -E '^    ' "$readme" || true; } | tr ' ' '\n' | sed -E 's/[),.:;"]+$//'
}

demo_ran=""
missing=0
check() {
  local readme=$1 path=$2 found=""
  case "$path" in
    build/*)
      local built=$build_dir/${path#build/}
      # The sqlite3 shell's .load adds the library's suffix itself.
      [ -e "$built" ] || [ -e "$built.so" ] && found=1 ;;
    demo/*)
      if [ -z "$demo_ran" ]; then
        (cd "$work" && DEMO_DIR="$work/demo" bash "$source_dir/scripts/demo.sh" "$build_dir" >/dev/null 2>&1)
        demo_ran=1
      fi
      [ -e "$work/$path" ] && found=1 ;;
    *promote_*_amd64.deb)
      [ "$(basename "$path")" = "promote_${version}_amd64.deb" ] && found=1 ;;
    *)
      [ -e "$source_dir/$path" ] && found=1 ;;
  esac
  if [ -z "$found" ]; then
    echo "${readme#"$source_dir"/} names $path, which does not exist"
    missing=1
  fi
}

for readme in "$source_dir/README.md" "$source_dir/bench/README.md"; do
  while read -r word; do
    # Paths inside the repository, its build and its demonstration; ../shared is not the project's.
    [[ "$word" =~ ^(\./)?[a-z][A-Za-z0-9_.-]*/[A-Za-z0-9_./-]*$ || "$word" == *.deb ]] || continue
    [[ "$word" == ../* ]] && continue
    # The Windows build's folder is made by scripts/windows-build.sh, which checks its own files.
    [[ "$word" == build-win/* ]] && continue
    top=${word#./}
    top=${top%%/*}
    if [ -e "$source_dir/$top" ] || [ "$top" = build ] || [ "$top" = demo ] || [[ "$word" == *.deb ]]; then
      check "$readme" "${word#./}"
    fi
  done < <(code_words "$readme" | sort -u)
done
exit $missing
