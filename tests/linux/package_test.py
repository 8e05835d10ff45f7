#!/usr/bin/env python3
"""The Debian package and what it installs.

Usage: package_test.py build CPACK BUILD_DIR OUT_DIR
    builds the package into OUT_DIR, checks it with lintian and unpacks it
    into OUT_DIR/root, where the other tests find it;
       package_test.py options OUT_DIR
    checks the unpacked manual page, settings panel and desktop entry
    against the options the program inside accepts."""

import glob
import os
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

mode = sys.argv[1]
failures = []


def check(ok, what):
    print(("ok: " if ok else "FAIL: ") + what, flush=True)
    if not ok:
        failures.append(what)
    return ok


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, **kw)


def build_and_unpack(cpack, build_dir, out_dir):
    shutil.rmtree(out_dir, ignore_errors=True)
    os.makedirs(out_dir)
    built = run([cpack, "-G", "DEB", "-D", "CPACK_OUTPUT_FILE_PREFIX=" + out_dir], cwd=build_dir)
    debs = glob.glob(os.path.join(out_dir, "*.deb"))
    if not check(built.returncode == 0 and len(debs) == 1, "cpack -G DEB builds one package"):
        print(built.stdout, built.stderr)
        sys.exit(1)
    deb = debs[0]

    # No errors; the one warning kept is initial-upload-closes-no-bugs (no ITP
    # bug: the package is not meant for the Debian archive). The informational
    # tags are shown too (-I): they name missing hardening flags and what a
    # plain strip leaves.
    # lintian leaves a cache file of its own in $TMPDIR after every run.
    lint_tmp = os.path.join(out_dir, "lintian-tmp")
    os.makedirs(lint_tmp)
    lint = run(["lintian", "-I", "--fail-on", "error", "--tag-display-limit", "0", deb],
               env=dict(os.environ, TMPDIR=lint_tmp))
    shutil.rmtree(lint_tmp, ignore_errors=True)
    tags = [line for line in lint.stdout.splitlines() if re.match(r"^[EWIP]: ", line)]
    check(lint.returncode == 0 and not any(t.startswith("E:") for t in tags),
          "lintian reports no error")
    unexpected = [t for t in tags if t.startswith(("W:", "I:"))
                  and "initial-upload-closes-no-bugs" not in t]
    check(not unexpected, "lintian warns and informs of nothing else: %s" % unexpected)

    depends = run(["dpkg-deb", "-f", deb, "Depends"]).stdout
    # Found in the binary by dpkg-shlibdeps, so with versions and alternatives.
    for lib in ("libc6 (>=", "libjpeg62-turbo", "libx11-6", "libgtk-3-0", "libglx0", "libegl1"):
        check(lib in depends, "Depends names %s" % lib)

    root = os.path.join(out_dir, "root")
    check(run(["dpkg-deb", "-x", deb, root]).returncode == 0, "the package unpacks")
    program = os.path.join(root, "usr/libexec/xscreensaver/vorlash-saver")
    link = os.path.join(root, "usr/bin/vorlash-saver")
    check(os.access(program, os.X_OK), "the program is in /usr/libexec/xscreensaver")
    check(os.path.islink(link) and os.path.realpath(link) == os.path.realpath(program),
          "/usr/bin/vorlash-saver leads to it")

    desktop = os.path.join(root, "usr/share/applications/screensavers/vorlash-saver.desktop")
    valid = run(["desktop-file-validate", desktop])
    check(valid.returncode == 0 and "error" not in valid.stdout, "desktop-file-validate accepts the entry")

    # MATE's screen saver lists what its menu of screen savers shows, which
    # leaves out NoDisplay entries, and runs only programs named in the hack
    # folders it knows; Debian's own entries name them by absolute paths.
    fields = dict(line.split("=", 1) for line in open(desktop).read().splitlines() if "=" in line)
    installed = "/usr/libexec/xscreensaver/vorlash-saver"
    check("NoDisplay" not in fields and "Hidden" not in fields, "the entry is not hidden from menus")
    check(fields.get("TryExec") == installed, "TryExec names %s" % installed)
    check(fields.get("Exec", "").split()[:1] == [installed], "Exec runs %s" % installed)
    check("Screensaver" in fields.get("Categories", "").split(";"), "the entry is of the Screensaver category")


def check_options(out_dir):
    root = os.path.join(out_dir, "root")
    program = os.path.join(root, "usr/libexec/xscreensaver/vorlash-saver")
    desktop = os.path.join(root, "usr/share/applications/screensavers/vorlash-saver.desktop")
    entry = open(desktop).read()
    exec_line = re.search(r"^Exec=(.*)$", entry, re.M).group(1).split()

    help_text = run([program, "--help"])
    check(help_text.returncode == 0, "--help exits 0")
    help_options = set(re.findall(r"(?<![\w-])(--[a-z][a-z-]*|/[a-z])\b", help_text.stdout))
    check({"--root", "--window", "--window-id", "--delay", "--fps", "--no-fps", "--no-mirrors",
           "--display", "--sync", "--visual", "--install", "--mono", "--pair",
           "/s", "/p", "/c", "/a"} <= help_options,
          "--help names both grammars and the options every hack takes")

    man = os.path.join(root, "usr/share/man/man6/vorlash-saver.6.gz")
    rendered = run(["man", "--warnings", "-l", man], env=dict(os.environ, MANWIDTH="200", LC_ALL="C.UTF-8"))
    check(rendered.returncode == 0 and not rendered.stderr.strip(),
          "the manual page renders without warnings %s" % rendered.stderr.strip())
    man_text = rendered.stdout.replace("\u2010", "-")
    for option in sorted(help_options):
        check(option in man_text, "the manual page names %s" % option)
    for part in ("settings.reg", "EXIT STATUS", "programs:", "XSECURELOCK_SAVER", "XSCREENSAVER_WINDOW"):
        check(part in man_text, "the manual page tells of %s" % part)

    # The settings panel of XScreenSaver: the file parses, uses only elements
    # and attributes that Debian's own hack descriptions use, and every option
    # it can pass is one the program accepts (an unknown one fails --version).
    config = os.path.join(root, "usr/share/xscreensaver/config/vorlash-saver.xml")
    tree = ET.parse(config).getroot()
    check(tree.tag == "screensaver" and tree.get("name") == "vorlash-saver" and tree.get("_label"),
          "the config names the program and its label")
    check((tree.findtext("_description") or "").strip() != "", "the config has a description")
    labels = {b.get("_label"): b for b in tree.iter("boolean")}
    check(labels.get("Use Mirrors") is not None and labels["Use Mirrors"].get("arg-unset") == "--no-mirrors",
          "\"Use Mirrors\" unset passes --no-mirrors")
    check(labels.get("Show frame rate") is not None and labels["Show frame rate"].get("arg-set") == "--fps",
          "\"Show frame rate\" set passes --fps")

    known = {}
    for other in glob.glob("/usr/share/xscreensaver/config/*.xml"):
        try:
            for element in ET.parse(other).getroot().iter():
                known.setdefault(element.tag, set()).update(element.attrib)
        except ET.ParseError:
            pass
    if check(bool(known), "Debian's hack descriptions are there to compare with"):
        for element in tree.iter():
            check(element.tag in known and set(element.attrib) <= known[element.tag],
                  "<%s %s> is in XScreenSaver's format" % (element.tag, " ".join(sorted(element.attrib))))

    passed = [c.get("arg") for c in tree.iter("command")]
    passed += [b.get(a) for b in tree.iter("boolean") for a in ("arg-set", "arg-unset") if b.get(a)]
    passed += [n.get("arg").replace("%", value) for n in tree.iter("number")
               for value in (n.get("low"), n.get("high"), n.get("default"))]
    passed += exec_line[1:]
    for arg in passed:
        accepted = run([program] + arg.split() + ["--version"])
        check(accepted.returncode == 0, "the program accepts %s" % arg)
    rejected = run([program, "--no-such-option", "--version"])
    check(rejected.returncode == 1, "while it refuses an unknown option")


if mode == "build":
    build_and_unpack(*sys.argv[2:5])
else:
    check_options(sys.argv[2])
if failures:
    print("%d check(s) failed" % len(failures))
    sys.exit(1)
print("all checks passed")
