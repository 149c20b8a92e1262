#!/usr/bin/env bash
# Set-up on a fresh Debian 12 machine: installs what is missing, builds, and then either runs the
# demonstration on the embedded sample data (demo) or every test (test). The tests reach SQL Server
# through FreeTDS: when the T-SQL test server's folder ../shared/tsql-server is present, `test`
# starts it for the run (and stops it on every exit), and then fails when a `sqlserver` test was
# skipped or none ran.
set -euo pipefail
cd "$(dirname "$0")"

packages=(build-essential cmake pkg-config qt6-base-dev libxlsxwriter-dev libzip-dev
          libexpat1-dev unixodbc-dev libsqliteodbc libsqlite3-dev sqlite3 libgtest-dev
          unixodbc odbcinst tdsodbc freetds-bin lintian)
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

install_missing() { bash scripts/install-missing.sh "${packages[@]}"; }

build() {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build build -j"$(nproc)"
}

# The program connects with Driver={SQL Server}: on Linux that name must lead to FreeTDS.
register_driver() {
  odbcinst -q -d -n "SQL Server" >/dev/null 2>&1 && return
  local so ini
  so=$(dpkg -L tdsodbc | grep '/libtdsodbc\.so$' | head -n 1)
  ini=$(mktemp)
  printf '[SQL Server]\nDescription=FreeTDS ODBC driver\nDriver=%s\n' "$so" >"$ini"
  $sudo odbcinst -i -d -f "$ini" >/dev/null
  rm -f "$ini"
  echo "Registered the ODBC driver \"SQL Server\" -> $so"
}

# The T-SQL test server, from its folder beside the repository, on a throw-away home under /tmp
# (readable by the user it runs as); its port from BABEL_TDS_PORT, 1433 unless set.
server_dir=../shared/tsql-server
export BABEL_TDS_PORT=${BABEL_TDS_PORT:-1433} BABEL_PG_PORT=${BABEL_PG_PORT:-5433}
export BABEL_PASSWORD=${BABEL_PASSWORD:-Sa_Passw0rd}
export BABEL_DATABASES="EXAM PREV CURR OCT15 APR16 OCT16 APR17 OCT17 APR18 OCT18 APR19 OCT19 APR20 OCT20"
server_home=""

stop_server() {
  [ -n "$server_home" ] || return 0
  BABEL_HOME=$server_home bash "$server_dir/start-server.sh" stop >/dev/null 2>&1 || true
  rm -rf "$server_home"
  server_home=""
}

start_server() {
  $sudo bash "$server_dir/start-server.sh" deps >/dev/null
  server_home=$(mktemp -d /tmp/promote-tsql.XXXXXX)
  export BABEL_HOME=$server_home  # the sqlserver tests stop and start the server themselves
  chmod 755 "$server_home"
  trap stop_server EXIT
  trap 'exit 130' INT TERM
  if ! BABEL_HOME=$server_home bash "$server_dir/start-server.sh" start; then
    echo "setup.sh: the T-SQL test server in $server_dir did not start" >&2
    exit 1
  fi
  export PROMOTE_TEST_SERVER=127.0.0.1 PROMOTE_TEST_PASSWORD=$BABEL_PASSWORD
  export TDSPORT=$BABEL_TDS_PORT PROMOTE_REQUIRE_SQLSERVER=1
  # The tests that stop and restart the server find it by its home.
  export BABEL_HOME=$server_home
}

run_tests() {
  register_driver
  [ -d "$server_dir" ] && start_server
  export QT_QPA_PLATFORM=offscreen
  ctest --test-dir build --output-on-failure -j"$(nproc)" -LE sqlserver
  local log
  log=$(mktemp)
  ctest --test-dir build --output-on-failure -j"$(nproc)" -L sqlserver 2>&1 | tee "$log"
  local rc=${PIPESTATUS[0]} ran skipped
  ran=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -n 1)
  skipped=$(grep -c '(Skipped)$' "$log" || true)
  rm -f "$log"
  [ "$rc" -eq 0 ] || exit "$rc"
  if [ -d "$server_dir" ]; then
    if [ "${ran:-0}" -eq 0 ] || [ "$skipped" -ne 0 ]; then
      echo "setup.sh: with the test server running, ${ran:-0} sqlserver tests ran and $skipped were skipped" >&2
      exit 1
    fi
  fi
}

# --- The Windows build (scripts/windows-build.sh): cross-built with mingw-w64 from the kit beside the
# repository, its tests under wine, promote-run.exe compared with this build (on the test server too
# while it runs), and the installer installed, run and removed under wine. Left out, with a note,
# when the kit is not there.
windows_kit=../shared/windows-sdk/mingw-sdk.tar.xz
run_windows_steps() {
  if [ ! -f "$windows_kit" ]; then
    echo "setup.sh: no Windows kit at $windows_kit; the Windows steps are left out" >&2
    return 0
  fi
  LINUX_BUILD=build bash scripts/windows-build.sh all
}

# Runs a step of `test` and prints how long it took.
timed() {
  local name=$1 started
  shift
  started=$(date +%s)
  "$@"
  echo "setup.sh: $name took $(( $(date +%s) - started ))s"
}
# --- end of the Windows build

case "${1:-}" in
  demo) install_missing; build; bash scripts/demo.sh build ;;
  test) packages+=(clang libclang-rt-14-dev appstream); timed "installing packages" install_missing
        # A warning in the program's own code fails the tests' build.
        timed "the Linux build" build -DPROMOTE_WERROR=ON
        timed "the Linux tests" run_tests
        timed "the Windows steps" run_windows_steps
        # The fuzz targets, built with clang, for a bounded run.
        timed "fuzzing" bash fuzz/run.sh build-fuzz 60
        # The Debian package: lintian, installed, run, removed.
        timed "the Debian package" $sudo bash scripts/package-check.sh build ;;
  *) echo "usage: $0 demo|test" >&2; exit 2 ;;
esac
