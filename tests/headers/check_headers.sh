#!/usr/bin/env bash
# check_headers.sh COMPILER INCLUDE_DIRS_FILE REACHABLE... -- INTERNAL...
# With the include folders listed in INCLUDE_DIRS_FILE (one per line), every REACHABLE header must compile and every
# INTERNAL header must be missing, by its path from the tree's root and by its name alone.
set -euo pipefail
cxx=$1 dirs_file=$2
shift 2
flags=()
while IFS= read -r dir; do
  if [ -n "$dir" ]; then flags+=("-I$dir"); fi
done <"$dirs_file"
probe() { printf '#include "%s"\n' "$1" | "$cxx" -std=c++20 -fsyntax-only "${flags[@]}" -x c++ - 2>&1; }

status=0
reachable=1
for header in "$@"; do
  if [ "$header" = -- ]; then
    reachable=0
    continue
  fi
  if [ "$reachable" = 1 ]; then
    out=$(probe "$header") || { echo "\"$header\" should compile: $out"; status=1; }
    continue
  fi
  for name in "$header" "$(basename "$header")"; do
    if out=$(probe "$name"); then
      echo "internal header reachable as \"$name\""
      status=1
    elif ! grep -qE 'No such file or directory|file not found' <<<"$out"; then
      echo "\"$name\": not refused for being missing: $out"
      status=1
    fi
  done
done
[ "$status" = 0 ] && echo "stand-in headers: only the public ones are reachable"
exit "$status"
