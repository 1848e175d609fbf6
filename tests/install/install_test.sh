#!/usr/bin/env bash
# install_test.sh BUILD_DIR C_COMPILER HOST_FLAGS [CXX_LINKER]
# Installs the build into a temporary prefix, builds the C host beside this script against it twice (with
# `pkg-config --cflags --libs orbelin`, and with CMake's find_package(Orbelin)), starts the installed relayhub on a
# free loopback port and asks it for a report through each host and through the installed orbelin-report. HOST_FLAGS
# go to compiling and linking the hosts; with CXX_LINKER (a sanitized build) the hosts are linked by that C++
# driver, and the Debian package is not checked. Otherwise cpack makes the package and its contents are checked.
# The prefix is removed at the end.
set -euo pipefail
build=$1 cc=$2 flags=$3 cxx=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/orbelin-install.XXXXXX")
hub_pid=""
cleanup() {
  if [ -n "$hub_pid" ] && kill -0 "$hub_pid" 2>/dev/null; then
    kill -TERM "$hub_pid"
    wait "$hub_pid" || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "install test: $*" >&2
  exit 1
}

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
pc=$(find "$prefix" -name orbelin.pc)
[ -n "$pc" ] || fail "no orbelin.pc under $prefix"
PKG_CONFIG_PATH=$(dirname "$pc")
export PKG_CONFIG_PATH
libdir=$(pkg-config --variable=libdir orbelin)
for f in "$libdir/liborbelin.so" "$libdir/liborbelin.so.7" "$libdir/libnorvane.so" "$libdir/libqualmex32.so" \
         "$libdir/libtravix32.so" "$libdir/cmake/Orbelin/OrbelinConfig.cmake" \
         "$prefix/include/orbelin.h" "$prefix/include/norvane.h" "$prefix/include/qualmex32.h" \
         "$prefix/include/travix32.h" "$prefix/bin/relayhub" "$prefix/bin/orbelin-report" \
         "$prefix/share/doc/orbelin/README.md" "$prefix/share/doc/orbelin/FORMAT.md" \
         "$prefix/share/doc/orbelin/REPORTS.md"; do
  [ -e "$f" ] || fail "not installed: $f"
done
[ "$(pkg-config --modversion orbelin)" = "$(readlink "$libdir/liborbelin.so.7" | sed 's/^liborbelin\.so\.//')" ] ||
  fail "orbelin.pc's version differs from the library's"

# shellcheck disable=SC2046,SC2086  # word splitting wanted: pkg-config's flags and the sanitizer flags
"$cc" -Wall -Wextra -Werror $flags $(pkg-config --cflags orbelin) -c "$here/host.c" -o "$work/host.o"
# shellcheck disable=SC2046,SC2086
"${cxx:-$cc}" $flags "$work/host.o" $(pkg-config --libs orbelin) -Wl,-rpath,"$libdir" -o "$work/pkgconfig_host"
cmake -S "$here/cmake_host" -B "$work/cmake_host" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_COMPILER="$cc" \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" ${cxx:+-DHOST_CXX_LINKER="$cxx"} >/dev/null
cmake --build "$work/cmake_host" >/dev/null

"$prefix/bin/relayhub" --host 127.0.0.1 --port 0 --port-file "$work/port" --db "$work/hub.db" 2>"$work/hub.log" &
hub_pid=$!
for _ in $(seq 300); do
  [ -s "$work/port" ] && break
  kill -0 "$hub_pid" 2>/dev/null || fail "relayhub ended at start: $(cat "$work/hub.log")"
  sleep 0.1
done
[ -s "$work/port" ] || fail "relayhub wrote no port"
cat >"$work/bar.ini" <<INI
[Config]
Station=Bar2
[Norvane]
RELAYHUB=127.0.0.1:$(tr -d '\n' <"$work/port")
INI
"$work/pkgconfig_host" "$work/bar.ini" || fail "the host built with pkg-config failed"
"$work/cmake_host/cmake_host" "$work/bar.ini" || fail "the host built with find_package failed"
# The installed host program finds the installed library by itself.
"$prefix/bin/orbelin-report" "$work/bar.ini" rkCashDate || fail "the installed orbelin-report failed"

if [ -z "$cxx" ]; then
  (cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log" 2>&1) ||
    fail "cpack failed: $(cat "$work/cpack.log")"
  deb=$(find "$work/package" -maxdepth 1 -name 'orbelin_*.deb')
  [ -n "$deb" ] || fail "cpack made no Debian package"
  contents=$(dpkg-deb --contents "$deb")
  for f in /usr/lib/liborbelin.so.7 /usr/include/orbelin.h /usr/include/norvane.h /usr/bin/relayhub \
           /usr/lib/pkgconfig/orbelin.pc /usr/lib/cmake/Orbelin/OrbelinConfig.cmake \
           /usr/share/doc/orbelin/README.md; do
    grep -q " \.$f\( \|$\)" <<<"$contents" || fail "the package lacks $f"
  done
  # dpkg-shlibdeps wrote the dependencies: the C++ runtime, and SQLite for relayhub.
  depends=$(dpkg-deb --field "$deb" Depends)
  for p in libc6 libstdc++6 libsqlite3; do
    grep -q "$p" <<<"$depends" || fail "the package does not depend on $p: $depends"
  done
fi
echo "install test: passed"
