#!/usr/bin/env bash
# The Windows x86-64 build, cross-built on Debian 12 with mingw-w64 and the kit in
# ../shared/windows-sdk/mingw-sdk.tar.xz (static SQLite, expat, libzip, libxlsxwriter, zlib; Qt 6.4.2
# and GoogleTest for mingw), and checked under wine, headless:
#
#   scripts/windows-build.sh build       installs what is missing, builds build-win/
#   scripts/windows-build.sh test        build, then the test suite under wine (QT_QPA_PLATFORM=offscreen,
#                                        a fresh WINEPREFIX) and the Windows promote-run.exe compared with
#                                        the Linux build's (LINUX_BUILD, default build/) on every code;
#                                        with PROMOTE_TEST_SERVER set, also on the T-SQL test server
#   scripts/windows-build.sh installer   build, then build-win/promote-setup-VERSION.exe (nsis)
#   scripts/windows-build.sh all         test, installer and the installer's check under wine
#
# WINDOWS_SDK names another kit tarball; WINDOWS_BUILD the build folder (default build-win; the kit
# is unpacked beside it); JOBS the build's parallel jobs (default: nproc). Each step prints its time.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(mingw-w64 g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev
          qt6-base-dev-tools qt6-base-dev cmake ninja-build pkg-config wine wine64 nsis xvfb openbox
          xdotool sqlite3 unzip)
kit_tarball=${WINDOWS_SDK:-../shared/windows-sdk/mingw-sdk.tar.xz}
build=${WINDOWS_BUILD:-build-win}
kit=$PWD/$build-kit
linux_build=${LINUX_BUILD:-build}
jobs=${JOBS:-$(nproc)}
export WINEDEBUG=-all

step_started=0
step() { step_started=$(date +%s); printf '\n== windows: %s\n' "$*"; }
step_done() { printf '== windows: %s took %ss\n' "$1" "$(( $(date +%s) - step_started ))"; }

install_missing() { bash scripts/install-missing.sh "${packages[@]}"; }

# The kit, unpacked once per tarball (its checksum is kept beside it).
unpack_kit() {
  local sum
  sum=$(sha256sum "$kit_tarball" | cut -d' ' -f1)
  [ -f "$kit/.sha256" ] && [ "$(cat "$kit/.sha256")" = "$sum" ] && return
  rm -rf "$kit"
  mkdir -p "$kit"
  tar -xJf "$kit_tarball" -C "$kit"
  echo "$sum" >"$kit/.sha256"
}

# A fresh wine prefix for this run, removed at the end; the tests' discovery at build time runs the
# test programs under wine already.
fresh_prefix() {
  [ -n "${WINEPREFIX_MADE:-}" ] && return
  WINEPREFIX=$(mktemp -d /tmp/promote-wine.XXXXXX)
  export WINEPREFIX WINEPREFIX_MADE=1
  trap 'wineserver_stop; rm -rf "$WINEPREFIX"' EXIT
  /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1
}
wineserver_stop() { WINEPREFIX=$WINEPREFIX wineserver -k >/dev/null 2>&1 || true; }

build_windows() {
  step "build"
  install_missing
  unpack_kit
  fresh_prefix
  # -O2 as the Linux build (RelWithDebInfo) has it, without the debugging information; at -O3 this
  # GCC 12 gives false -Wrestrict warnings inside std::string.
  cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$kit/toolchain.cmake" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" >/dev/null
  local log
  log=$(mktemp)
  if ! cmake --build "$build" -j"$jobs" >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    rm -f "$log"
    exit 1
  fi
  # Warnings count as failures for the programs (the shipped files), as they are written for both systems.
  if grep -a 'warning:' "$log" | grep -av '/tests/' >&2; then
    echo "windows-build.sh: the Windows build of the programs has warnings" >&2
    rm -f "$log"
    exit 1
  fi
  rm -f "$log"
  step_done "build"
}

# The Windows promote-run.exe in a Linux program's place (scripts/windows-as-linux.sh).
windows_runner() {
  local wrapper=$build/promote-run-wine
  printf '#!/bin/sh\nexec sh "%s" "%s" "%s" "$@"\n' "$PWD/scripts/windows-as-linux.sh" "$kit/wine-run.sh" \
    "$PWD/$build/cli/promote-run.exe" >"$wrapper"
  chmod +x "$wrapper"
  echo "$wrapper"
}

test_windows() {
  step "tests under wine"
  # The few that cannot run under wine are listed, with the reason, in tests/wine-excluded.txt.
  local excluded
  excluded=$(grep -v '^#' tests/wine-excluded.txt | sed 's/[.]/[.]/g; s/.*/^&$/' | paste -sd '|')
  QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" -j"$jobs" -LE sqlserver -E "$excluded" --output-on-failure \
    --timeout 600
  step_done "tests under wine"

  step "promote-run.exe against the Linux build on the embedded engine"
  [ -x "$linux_build/cli/promote-run" ] || { echo "windows-build.sh: no Linux build in $linux_build" >&2; exit 1; }
  PROMOTE_SAMPLE=$linux_build/sample/promote-sample \
    sh scripts/compare-transcripts.sh "$linux_build/cli/promote-run" "$(windows_runner)"
  step_done "comparison on the embedded engine"

  if [ -n "${PROMOTE_TEST_SERVER:-}" ]; then
    step "promote-run.exe against the Linux build on the T-SQL test server (wine's odbc32)"
    bash scripts/windows-server-compare.sh "$linux_build" "$(windows_runner)"
    step_done "comparison on the T-SQL test server"
  fi
}

installer() {
  step "installer"
  bash scripts/windows-installer.sh "$kit" "$build"
  step_done "installer"
}

installer_check() {
  step "installer under wine"
  bash scripts/windows-installer-check.sh "$kit" "$build" "$linux_build"
  step_done "installer under wine"
}

case "${1:-}" in
  build) build_windows ;;
  test) build_windows; test_windows ;;
  installer) build_windows; installer ;;
  all) build_windows; test_windows; installer; installer_check ;;
  *) echo "usage: $0 build|test|installer|all" >&2; exit 2 ;;
esac
