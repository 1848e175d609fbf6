#!/bin/sh
# check_exports.sh OBJDUMP DLL DEF : the DLL is a 32-bit PE file (i386) whose export table holds exactly the names of
# the .def file, undecorated, each with the ordinal the file gives it (or, without ordinals there, in any order).
set -eu
objdump=$1 dll=$2 def=$3
"$objdump" -f "$dll" | grep -q 'file format pei-i386' || { echo "FAILED: $dll is not PE32 i386"; exit 1; }
table=$("$objdump" -p "$dll")
base=$(printf '%s\n' "$table" | sed -n 's/^Ordinal Base[[:space:]]*\([0-9]*\).*/\1/p')
# "[   N] Name" lines of the name pointer table; the ordinal is N + base.
actual=$(printf '%s\n' "$table" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
  sed -n 's/^[[:space:]]*\[ *\([0-9]*\)\] \(.*\)$/\2 \1/p' | while read -r name index; do
    echo "$name $((index + base))"
  done | sort)
# EXPORTS lines: "  Name[@argbytes] [@ordinal]".
expected=$(sed -n '/^EXPORTS/,$p' "$def" | sed -n 's/^[[:space:]]\{1,\}\([A-Za-z_][A-Za-z0-9_]*\)\(@[0-9]*\)\{0,1\}\([[:space:]]*@\([0-9]*\)\)\{0,1\}.*$/\1 \4/p' |
  sort)
if printf '%s\n' "$expected" | grep -q ' [0-9]'; then
  compare=$actual
else
  compare=$(printf '%s\n' "$actual" | sed 's/ [0-9]*$/ /')
fi
if [ "$compare" != "$expected" ]; then
  echo "FAILED: the exports of $dll differ from $def"
  echo "expected:"; printf '%s\n' "$expected"
  echo "actual:"; printf '%s\n' "$compare"
  exit 1
fi
echo "$(printf '%s\n' "$expected" | wc -l) exports of $(basename "$dll") as $(basename "$def") lists them"
