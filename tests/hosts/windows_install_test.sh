#!/bin/sh
# windows_install_test.sh BUILD CC EMULATOR SOURCE : installs the build into a fresh prefix, checks what the release
# holds, builds linked_host.c against it with the import library, runs it from the prefix's bin/ (where the DLLs are,
# and nothing else of the build), and checks that cpack makes the zip.
set -eu
build=$1 cc=$2 emulator=$3 source=$4
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
expected="bin/Norvane.dll bin/Orbelin.dll bin/Qualmex32.dll bin/Travix32.dll bin/libgcc_s_dw2-1.dll
bin/libwinpthread-1.dll include/orbelin.h lib/libnorvane.dll.a lib/liborbelin.dll.a lib/libqualmex32.dll.a
lib/libtravix32.dll.a share/doc/orbelin/README.md"
actual=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort | tr '\n' ' ')
if [ "$actual" != "$(echo $expected | tr ' ' '\n' | sort | tr '\n' ' ')" ]; then
  echo "FAILED: the release holds: $actual"
  exit 1
fi
"$cc" -std=c11 -Wall -Wextra -Werror -I"$prefix/include" "$source/tests/hosts/linked_host.c" -L"$prefix/lib" -lorbelin \
  -o "$prefix/bin/linked_host.exe"
(cd "$prefix/bin" && WINEPREFIX=${WINEPREFIX:-$build/wine-prefix} "$emulator" ./linked_host.exe)
(cd "$build" && cpack >/dev/null) && ls "$build"/Orbelin-*-win32.zip >/dev/null
echo "the release installs, links and runs"
