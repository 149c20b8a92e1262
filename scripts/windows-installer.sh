#!/usr/bin/env bash
# Makes the Windows installer from a Windows build (scripts/windows-build.sh installer calls it):
#   scripts/windows-installer.sh KIT BUILD   ->  BUILD/promote-setup-VERSION.exe
# The window program gets exactly the DLLs and plugins it loads (the kit's deploy.sh follows its
# imports); the other programs and the DLL are linked statically and need Windows' own DLLs only.
set -euo pipefail
cd "$(dirname "$0")/.."
kit=$1
build=$2
stage=$build/installer/stage
rm -rf "$stage"
sh "$kit/deploy.sh" "$build/promote/promote.exe" "$stage"
cp "$build/cli/promote-run.exe" "$build/sample/promote-sample.exe" "$build/db/libsqlserver_functions.dll" "$stage/"
cp README.md "$stage/README.md"
find "$stage" -name '*.exe' -o -name '*.dll' | xargs x86_64-w64-mingw32-strip --strip-unneeded
# One File line per file to install, one Delete line per file to remove, in the installer's terms.
(cd "$stage" && find . -type f | sed 's|^\./||' | sort) >"$build/installer/files.txt"
{
  while read -r f; do
    dir=$(dirname "$f")
    win=$(printf '%s' "$f" | tr / '\\')
    if [ "$dir" = . ]; then echo "SetOutPath \"\$INSTDIR\""; else echo "SetOutPath \"\$INSTDIR\\$(printf '%s' "$dir" | tr / '\\')\""; fi
    echo "File \"$PWD/$stage/$f\""
  done <"$build/installer/files.txt"
  echo "SetOutPath \"\$INSTDIR\""
} >"$stage/install-files.nsh"
{
  while read -r f; do echo "Delete \"\$INSTDIR\\$(printf '%s' "$f" | tr / '\\')\""; done <"$build/installer/files.txt"
  (cd "$stage" && find . -mindepth 1 -type d | sed 's|^\./||' | sort -r) | while read -r d; do
    echo "RMDir \"\$INSTDIR\\$(printf '%s' "$d" | tr / '\\')\""
  done
} >"$stage/uninstall-files.nsh"
version=$(sed -n 's/^!define VERSION "\(.*\)"/\1/p' "$build/installer/promote.nsi")
size_kb=$(du -sk "$stage" | cut -f1)
makensis -V2 -DSTAGE="$PWD/$stage" -DOUTFILE="$PWD/$build/promote-setup-$version.exe" -DSIZE_KB="$size_kb" \
  "$build/installer/promote.nsi"
ls -l "$build/promote-setup-$version.exe"
