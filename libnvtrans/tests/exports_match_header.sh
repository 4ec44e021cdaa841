#!/bin/bash
# exports_match_header.sh LIBRARY HEADER...: the library's dynamic symbols are
# exactly the functions its public headers declare (hidden by default, so a
# missing export or a leaked helper shows here).
lib=$1; shift
want=$(sed -n 's/^[A-Z0-9_]*_API [^(]*[ *]\([A-Za-z_][A-Za-z0-9_]*\)(.*/\1/p' "$@" | sort)
have=$(nm -D --defined-only "$lib" | awk '{print $3}' | sort)
if [ "$want" != "$have" ]; then
	echo "exports of $lib differ from its headers (< header, > library):"
	diff <(echo "$want") <(echo "$have") 2>/dev/null || { echo "want: $want"; echo "have: $have"; }
	exit 1
fi
echo "$(echo "$have" | wc -l) exports match"
