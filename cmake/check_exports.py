#!/usr/bin/python3
"""check_exports.py LIBRARY HEADER...: the shared library exports exactly the
functions and data its public headers mark with their *_API macro: nothing
hidden leaks (C++ helpers, template instances, base) and nothing is missing."""
import re
import subprocess
import sys

# "FOO_API <type> name(" or "FOO_API extern <type> name[...];", over line breaks.
DECLARED = re.compile(r"\b[A-Z0-9]+_API\s+(?:extern\s+)?[^;(]*?\b([A-Za-z_]\w*)\s*(?:\(|\[|;)")


def declared(headers):
    names = set()
    for path in headers:
        text = open(path).read()
        text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
        text = re.sub(r"^\s*#.*$", " ", text, flags=re.M)  # the macros' own definitions
        names.update(DECLARED.findall(text))
    return names


def exported(library):
    out = subprocess.run(["nm", "-D", "--defined-only", library], check=True,
                         capture_output=True, text=True).stdout
    # Sanitizer builds add their own ODR markers; they are not the library's.
    return {line.split()[-1] for line in out.splitlines()
            if line.strip() and not line.split()[-1].startswith("__odr_asan")}


def main():
    library, headers = sys.argv[1], sys.argv[2:]
    want, have = declared(headers), exported(library)
    if want == have:
        print(f"{len(have)} exports of {library} match its interface")
        return 0
    for name in sorted(want - have):
        print(f"declared but not exported: {name}")
    for name in sorted(have - want):
        print(f"exported but not declared: {name}")
    return 1


if __name__ == "__main__":
    sys.exit(main())
