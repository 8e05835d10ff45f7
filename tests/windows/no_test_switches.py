#!/usr/bin/env python3
"""Checks that the shipped vorlash.scr holds none of the tests' switches.

The names of the environment variables that make the test build fail on
purpose all begin with VORLASH_TEST; the shipped file must not hold that
text in any form a lookup could use (bytes or UTF-16). The test build must
hold it, so that the search is known to find what is there.

Usage: no_test_switches.py SHIPPED.scr TEST.scr
"""
import sys

MARK = "VORLASH_TEST"
FORMS = (MARK.encode("ascii"), MARK.encode("utf-16-le"))


def holds_mark(path):
    with open(path, "rb") as f:
        data = f.read().upper()
    return any(form in data for form in FORMS)


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    shipped, test = sys.argv[1:]
    failed = False
    if holds_mark(shipped):
        print("%s holds %s: a test switch ships" % (shipped, MARK))
        failed = True
    if not holds_mark(test):
        print("%s does not hold %s: the search finds nothing" % (test, MARK))
        failed = True
    if not failed:
        print("%s: no test switch (the test build has them)" % shipped)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
