#!/usr/bin/env python3
"""The Linux command line of the real program, as one table: both
spellings, hex and decimal ids, the environment window, unknown options,
exit codes and what goes to which stream. Every row ends before a window
would open: with no X display at all, or one that names no server, the
rows that would draw must fail with the display message and exit 1.

Usage: cli_test.py PROGRAM"""

import os
import subprocess
import sys

program = sys.argv[1]
USAGE = "Usage: vorlash-saver "
NO_DISPLAY = "vorlash-saver: cannot open the X display (DISPLAY is not set)"
NO_SERVER = 'vorlash-saver: cannot open the X display ":9999"'

# args, XSCREENSAVER_WINDOW (None: unset), exit code, standard output
# starts with, first line of standard error holds ("" for none), usage on
# standard error after that line, and last, where given, DISPLAY (unset
# otherwise).
ROWS = [
    (["--help"], None, 0, USAGE, "", False),
    (["-help"], "0x42", 0, USAGE, "", False),
    (["--version"], None, 0, "vorlash-saver 1.0\n", "", False),
    (["-version", "--fps"], None, 0, "vorlash-saver 1.0\n", "", False),
    (["--bogus"], None, 1, "", "vorlash-saver: unknown option '--bogus'", True),
    (["--version", "--fsp"], None, 1, "", "unknown option '--fsp'", True),
    (["--window-id", "0x"], None, 1, "", "not a window id: '0x'", True),
    (["-window-id", "12ab"], None, 1, "", "not a window id: '12ab'", True),
    (["--window-id"], None, 1, "", "needs a window id", True),
    (["--root", "/s"], None, 1, "", "unexpected argument '/s'", True),
    (["--fps"], None, 1, "", "nothing to draw into", True),
    ([], "zz", 1, "", "XSCREENSAVER_WINDOW is not a window id: 'zz'", True),
    (["-root"], "0x", 1, "", "XSCREENSAVER_WINDOW is not a window id: '0x'", True),
    # The Windows grammar keeps its quiet end for what it does not know.
    (["/x"], None, 0, "", "", False),
    (["-x"], "0x42", 0, "", "", False),
    (["//s"], None, 0, "", "", False),
    (["/", "--fps"], None, 0, "", "", False),
    (["/a", "5"], None, 0, "", "", False),
    # Everything that would draw needs the display.
    (["--root"], None, 1, "", NO_DISPLAY, False),
    (["-root"], "0x1a00007", 1, "", NO_DISPLAY, False),
    (["--window-id", "0x1A00007"], None, 1, "", NO_DISPLAY, False),
    (["--window-id=27262983", "--no-mirrors"], None, 1, "", NO_DISPLAY, False),
    (["--root", "--window-id", "0x1a00007"], "0x1a00007", 1, "", NO_DISPLAY, False),
    ([], "4194311", 1, "", NO_DISPLAY, False),
    (["/s"], None, 1, "", NO_DISPLAY, False),
    (["/p", "0x1a00007"], None, 1, "", NO_DISPLAY, False),
    (["/s", "--fps", "-no-mirrors"], None, 1, "", NO_DISPLAY, False),
    ([], None, 1, "", "configuration dialog (DISPLAY is not set)", False),
    # A DISPLAY that names no server is told by its name.
    (["/s"], None, 1, "", NO_SERVER, False, ":9999"),
    (["--root"], None, 1, "", NO_SERVER, False, ":9999"),
    ([], None, 1, "", "configuration dialog (cannot open the X display \":9999\")", False, ":9999"),
    # The options every XScreenSaver hack takes, in both spellings: each
    # is taken (so the run gets as far as the display), none is unknown,
    # and none is read as a Windows switch (-delay as an unknown "d"
    # ended quietly).
    (["--window"], None, 1, "", NO_DISPLAY, False),
    (["-window", "-geometry", "320x200+10+20"], None, 1, "", NO_DISPLAY, False),
    (["--window", "--geometry=320x200"], None, 1, "", NO_SERVER, False, ":9999"),
    (["-delay", "20000", "-root"], None, 1, "", NO_DISPLAY, False),
    (["--delay=0", "--root"], None, 1, "", NO_DISPLAY, False),
    (["-visual", "best", "-install", "-noinstall", "-mono", "-pair", "-root"], None, 1, "", NO_DISPLAY, False),
    (["--visual", "0x21", "--install", "--mono", "--pair", "--root"], None, 1, "", NO_DISPLAY, False),
    (["-sync", "-root"], None, 1, "", NO_DISPLAY, False),
    (["--sync", "--no-fps", "--window"], None, 1, "", NO_DISPLAY, False),
    (["-fps", "-no-fps", "-root"], None, 1, "", NO_DISPLAY, False),
    (["-display", ":9999", "-root"], None, 1, "", NO_SERVER, False),
    (["--display=:9999", "--window"], None, 1, "", NO_SERVER, False, ":0"),
    (["/s", "-display", ":9999", "-delay", "10000"], None, 1, "", NO_SERVER, False),
    (["--root", "--window-id", "0x1a00007", "-delay", "20000"], None, 1, "", NO_DISPLAY, False),
    # "--" ends the options; the saver takes no operands.
    (["--root", "--"], None, 1, "", NO_DISPLAY, False),
    (["--"], None, 1, "", "configuration dialog (DISPLAY is not set)", False),
    (["--", "--fps"], None, 1, "", "vorlash-saver: unexpected argument '--fps'", True),
    # Values that do not fit.
    (["--window", "--delay", "fast"], None, 1, "", "not a delay in microseconds: 'fast'", True),
    (["-window", "-geometry", "big"], None, 1, "", "not a geometry: 'big'", True),
    (["--root", "--display"], None, 1, "", "option '--display' needs a value", True),
    (["--root", "-s"], None, 1, "", "unknown option '-s'", True),
]

failures = 0
for row in ROWS:
    args, window, code, out_start, err_part, usage_after, display = (row + (None,))[:7]
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "XSCREENSAVER_WINDOW")}
    if display is not None:
        env["DISPLAY"] = display
    env["HOME"] = env.get("TMPDIR", "/tmp")
    env["XDG_CONFIG_HOME"] = "/nonexistent/config"
    if window is not None:
        env["XSCREENSAVER_WINDOW"] = window
    what = " ".join(args or ["(none)"]) + ("" if window is None else "  XSCREENSAVER_WINDOW=" + window)
    what += "" if display is None else "  DISPLAY=" + display
    try:
        done = subprocess.run([program] + args, env=env, capture_output=True, text=True, timeout=20)
    except subprocess.TimeoutExpired:
        print("FAIL: %s: still running after 20 s" % what)
        failures += 1
        continue
    err_lines = done.stderr.splitlines()
    problems = []
    if done.returncode != code:
        problems.append("exit code %d, not %d" % (done.returncode, code))
    if not done.stdout.startswith(out_start) or (out_start == "" and done.stdout):
        problems.append("standard output %r" % done.stdout[:80])
    if err_part == "":
        if done.stderr:
            problems.append("standard error %r" % done.stderr[:200])
    elif not err_lines or err_part not in err_lines[0] or not err_lines[0].startswith("vorlash-saver: "):
        problems.append("first line of standard error %r" % (err_lines[:1],))
    if usage_after and not (len(err_lines) > 1 and err_lines[1].startswith(USAGE)):
        problems.append("no usage after the message")
    # A failure is told once, in one line, without doubled blanks.
    if not usage_after and err_part and len(err_lines) > 1:
        problems.append("more than one line: %r" % err_lines)
    if "  " in (err_lines[0] if err_lines else ""):
        problems.append("doubled blanks in %r" % err_lines[0])
    if problems:
        failures += 1
        print("FAIL: %s: %s" % (what, "; ".join(problems)))
    else:
        print("ok: %s" % what)

if failures:
    print("%d row(s) failed" % failures)
    sys.exit(1)
print("all rows passed")
