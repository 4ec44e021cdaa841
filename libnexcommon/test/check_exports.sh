#!/bin/sh
# check_exports.sh LIBRARY LIST: the shared library exports exactly the
# symbols of LIST (one per line), nothing hidden leaks and nothing is missing.
set -eu
# The sanitizer build adds its own ODR markers; they are not ours.
actual=$(nm -D --defined-only "$1" | awk '{print $3}' | grep -v '^__odr_asan\.' | sort)
expected=$(sort "$2")
if [ "$actual" != "$expected" ]; then
    echo "exported symbols differ from $2 (< exported, > listed):"
    printf '%s\n' "$actual" > "${TMPDIR:-/tmp}/exports.$$"
    printf '%s\n' "$expected" | diff "${TMPDIR:-/tmp}/exports.$$" - || true
    rm -f "${TMPDIR:-/tmp}/exports.$$"
    exit 1
fi
