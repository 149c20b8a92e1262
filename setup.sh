#!/usr/bin/env bash
# Set-up on a fresh Debian 12 machine: installs what is missing, builds, and then either runs the
# demonstration on the embedded sample data (demo) or every test (test).
set -euo pipefail
cd "$(dirname "$0")"

packages=(build-essential cmake pkg-config qt6-base-dev libxlsxwriter-dev libzip-dev
          libexpat1-dev unixodbc-dev libsqliteodbc libsqlite3-dev sqlite3 libgtest-dev)

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

build() {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j"$(nproc)"
}

case "${1:-}" in
  demo) install_missing; build; bash scripts/demo.sh build ;;
  test) packages+=(clang libclang-rt-14-dev); install_missing; build
        QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j"$(nproc)"
        bash fuzz/run.sh build-fuzz 60 ;;
  *) echo "usage: $0 demo|test" >&2; exit 2 ;;
esac
