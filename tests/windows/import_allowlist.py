#!/usr/bin/env python3
"""Checks what a vorlash.scr imports against tests/windows/import-allowlist.txt.

Every function in its import table and in its delay-import table must be
listed, with a minimum Windows version no later than the build's own; the
DLLs named with --delayed must be delay-imported only, never imported at
load time. Prints each import that fails and exits 1; 0 when all pass.

Usage: import_allowlist.py --allowlist FILE --oldest VERSION
                           [--delayed DLL,DLL] FILE.scr
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pe_imports import Image  # noqa: E402

VERSIONS = ["95", "95osr2", "98", "98se", "nt", "2000", "xp", "xp64", "vista"]


def read_allowlist(path):
    entries = {}
    with open(path) as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            fields = line.split()
            if len(fields) != 3 or "!" not in fields[0] or fields[1] not in VERSIONS:
                raise SystemExit("%s:%d: expected 'dll!function version source'" % (path, number))
            dll, function = fields[0].split("!", 1)
            entries[(dll.lower(), function)] = fields[1]
    return entries


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--allowlist", required=True)
    parser.add_argument("--oldest", required=True, choices=VERSIONS,
                        help="the oldest Windows the file must load on")
    parser.add_argument("--delayed", default="",
                        help="comma-separated DLLs that must only be delay-imported")
    parser.add_argument("file")
    args = parser.parse_args()

    allowed = read_allowlist(args.allowlist)
    limit = VERSIONS.index(args.oldest)
    with open(args.file, "rb") as f:
        image = Image(f.read())
    imports = image.imports()
    delayed = image.delayed_imports()
    problems = []
    for kind, found in (("import", imports), ("delayed", delayed)):
        for dll, function in found:
            version = allowed.get((dll, function))
            if version is None:
                problems.append("%s %s!%s: not in the allowlist" % (kind, dll, function))
            elif VERSIONS.index(version) > limit:
                problems.append("%s %s!%s: needs Windows %s, newer than %s"
                                % (kind, dll, function, version, args.oldest))
    for dll in filter(None, (d.strip().lower() for d in args.delayed.split(","))):
        if any(found == dll for found, _ in imports):
            problems.append("%s is imported at load time, not delay-loaded" % dll)
        if not any(found == dll for found, _ in delayed):
            problems.append("%s is not delay-imported" % dll)
    print("%s: %d imports, %d delay-loaded" % (args.file, len(imports), len(delayed)))
    for problem in problems:
        print("  " + problem)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
