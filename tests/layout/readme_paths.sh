#!/usr/bin/env bash
# Every path that the READMEs name in code (a command, a file) exists:
# - README.md, bench/README.md and tests/README.md (Markdown: `inline` spans and indented blocks): a
#   file of the sources, build/... in the build folder once built, demo/... once scripts/demo.sh has
#   run (it is run here, into a folder of its own), and the package's file name carries the project's
#   version. tests/README.md names the test folders from where it stands, so its paths are looked up
#   in tests/ as well.
# - packaging/debian/README.Debian (plain text, commands and the list of files indented): the
#   installed package's files, /usr/..., in the tree the build installs (here, into a folder of its
#   own).
#   readme_paths.sh SOURCE_DIR BUILD_DIR VERSION CMAKE
set -euo pipefail
source_dir=$1 build_dir=$2 version=$3 cmake=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The words of a README's code, one a line, without the quotes and punctuation around them.
code_words() {
  local readme=$1
  if [[ "$readme" == *.md ]]; then
    { grep -o '`[^`]*`' "$readme" | tr -d '`'
      grep -E '^    ' "$readme" || true; }
  else
    grep -E '^ +' "$readme" || true
  fi | tr ' ' '\n' | sed -E "s/^['\"(]+//; s/[),.:;'\"]+$//"
}

demo_ran="" installed=""
missing=0
# check README PATH BASE...: PATH names a file of the build, of the demonstration, of the installed
# package, the package itself, or one below one of the BASE folders of the sources.
check() {
  local readme=$1 path=$2 found="" base
  shift 2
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
    /usr/*)
      if [ -z "$installed" ]; then
        DESTDIR="$work/installed" "$cmake" --install "$build_dir" --prefix /usr >/dev/null
        installed=1
      fi
      [ -e "$work/installed$path" ] || [ -e "$work/installed$path.so" ] && found=1 ;;
    *promote_*_amd64.deb)
      [ "$(basename "$path")" = "promote_${version}_amd64.deb" ] && found=1 ;;
    *)
      for base in "$@"; do
        [ -e "$base/$path" ] && found=1
      done ;;
  esac
  if [ -z "$found" ]; then
    echo "${readme#"$source_dir"/} names $path, which does not exist"
    missing=1
  fi
}

# Each README with the folders its relative paths start from.
readmes=("$source_dir/README.md:$source_dir" "$source_dir/bench/README.md:$source_dir"
         "$source_dir/tests/README.md:$source_dir $source_dir/tests"
         "$source_dir/packaging/debian/README.Debian:")
for entry in "${readmes[@]}"; do
  readme=${entry%%:*}
  read -r -a bases <<<"${entry#*:}"
  [ -f "$readme" ] || { echo "${readme#"$source_dir"/} is missing"; missing=1; continue; }
  while read -r word; do
    # README.Debian's paths are the installed package's files (README.md's are the system's too).
    if [[ "$readme" == *.Debian ]]; then
      [[ "$word" =~ ^/usr/[A-Za-z0-9_./+-]+$ ]] && check "$readme" "$word"
      continue
    fi
    # Paths inside the repository, its build and its demonstration; ../shared is not the project's.
    [[ "$word" =~ ^(\./)?[a-z][A-Za-z0-9_.-]*/[A-Za-z0-9_./-]*$ || "$word" == *.deb ]] || continue
    [[ "$word" == ../* ]] && continue
    # The Windows build's folder is made only by scripts/windows-build.sh, which this build does not run.
    [[ "$word" == build-win/* ]] && continue
    top=${word#./}
    top=${top%%/*}
    named=""
    for base in "${bases[@]}"; do
      [ -e "$base/$top" ] && named=1
    done
    if [ -n "$named" ] || [ "$top" = build ] || [ "$top" = demo ] || [[ "$word" == *.deb ]]; then
      check "$readme" "${word#./}" "${bases[@]}"
    fi
  done < <(code_words "$readme" | sort -u)
done
exit $missing
