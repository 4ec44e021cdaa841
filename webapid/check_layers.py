#!/usr/bin/python3
"""Checks the rules that keep the web daemon's folders apart (see README.md):
server/ never includes a header of pages/; pages/ never includes a header of
policy/ (pages see policy only through dispatch/handlers.h); server/request.h
includes no header of policy/. Prints each break and exits 1 when there is one."""
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def headers(folder):
    return {p.name for p in (ROOT / folder).glob("*.h")}


def includes(path):
    return INCLUDE.findall(path.read_text())


def main():
    pages, policy = headers("pages"), headers("policy")
    rules = [("server", "*", pages, "pages/"), ("pages", "*", policy, "policy/"),
             ("server", "request.h", policy, "policy/")]
    broken = []
    for folder, pattern, banned, what in rules:
        for path in sorted((ROOT / folder).glob(pattern)):
            if path.suffix not in (".h", ".cc"):
                continue
            for name in includes(path):
                if name in banned:
                    broken.append(f"{path.relative_to(ROOT)} includes {what}{name}")
    for line in broken:
        print(line)
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
