#!/bin/sh
# Fails when a tracked C or C++ file differs from the layout in .clang-format
# (prints the differences). `clang-format -i FILE` puts a file right.
set -e
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  files=$(git ls-files '*.c' '*.cc' '*.h' '*.cpp' '*.hpp')
else
  files=$(find . -path ./build\* -prune -o \( -name '*.c' -o -name '*.cc' -o -name '*.h' \) -print)
fi
[ -n "$files" ] || exit 0
# shellcheck disable=SC2086
exec clang-format --dry-run -Werror $files
