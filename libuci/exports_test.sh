#!/bin/bash
# exports_test.sh LIBRARY HEADER: the library exports exactly the functions
# its header marks UCI_API (C++ helpers and template instances stay hidden).
want=$(sed -n 's/^UCI_API [^(]*[ *]\([A-Za-z_][A-Za-z0-9_]*\)(.*/\1/p' "$2" | sort)
have=$(nm -D --defined-only "$1" | awk '{print $3}' | sort)
if [ "$want" != "$have" ]; then
	echo "exports of $1 differ from $2 (< header, > library):"
	diff <(echo "$want") <(echo "$have")
	exit 1
fi
