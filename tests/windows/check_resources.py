#!/usr/bin/env python3
"""Checks the resources built into a vorlash.scr, read with wrestool
(icoutils): the manifest asks for per-monitor DPI awareness with the older
dpiAware fallback, common controls 6, asInvoker, and names the supported
systems; the version resource carries the product name, the maker, the
given version and, as description, string 1; icon group 1 holds every
image the shell asks for (below). With --icon, checks an .ico file's images
the same way; with --program-icon, that the icon a program shows (its first
icon group: the installer's and uninstaller's) has the images of the given
.ico file; with --stripped, that an
executable carries no debug sections (read with the MinGW objdump).

The icon images, in this order: 32 and 16 in 16 colours (what Windows 95 to
2000 show, met first), 48, 32 and 16 in 32 bits with alpha (XP and later),
and 256 as a PNG stream (Vista and later), last.

Usage: check_resources.py FILE.scr VERSION x86|amd64
       check_resources.py --icon FILE.ico
       check_resources.py --program-icon FILE.exe FILE.ico
       check_resources.py --stripped FILE.exe
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPAT = "{urn:schemas-microsoft-com:compatibility.v1}"
WS2005 = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
WS2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"
WINDOWS_10 = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"
WINDOWS_VISTA = "{e2011457-1546-43c5-a5fe-008deee3d3f0}"

problems = []


def check(condition, message):
    if not condition:
        problems.append(message)


def resource(path, kind, name):
    result = subprocess.run(["wrestool", "-x", "--raw", "--type=%s" % kind, "--name=%s" % name, path],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    return result.stdout if result.returncode == 0 else b""


def string_one(path):
    """String 1: the second string of string-table block 1."""
    block = resource(path, 6, 1)
    at, strings = 0, []
    while at + 2 <= len(block) and len(strings) < 16:
        length = struct.unpack_from("<H", block, at)[0]
        strings.append(block[at + 2:at + 2 + 2 * length].decode("utf-16-le"))
        at += 2 + 2 * length
    return strings[1] if len(strings) > 1 else None


def version_entries(data):
    """The fixed part's file and product versions and every string value."""
    strings, fixed = {}, None

    def walk(at, end, depth):
        nonlocal fixed
        while at + 6 <= end:
            length, value_length, kind = struct.unpack_from("<HHH", data, at)
            if length == 0:
                return
            key_end = at + 6
            while data[key_end:key_end + 2] != b"\0\0":
                key_end += 2
            key = data[at + 6:key_end].decode("utf-16-le")
            value_at = (key_end + 2 + 3) & ~3
            if depth == 0 and value_length >= 52:
                fixed = struct.unpack_from("<13I", data, value_at)
            if kind == 1 and depth == 3:
                strings[key] = data[value_at:value_at + 2 * value_length].decode(
                    "utf-16-le").rstrip("\0")
            children = value_at + (value_length * (2 if kind == 1 else 1))
            walk((children + 3) & ~3, at + length, depth + 1)
            at = (at + length + 3) & ~3

    walk(0, len(data), 0)
    return fixed, strings


def check_manifest(path, arch):
    text = resource(path, 24, 1)
    check(text, "no manifest (resource 1 of type 24)")
    if not text:
        return
    root = ET.fromstring(text)
    identity = root.find(ASM_V1 + "assemblyIdentity")
    check(identity is not None and identity.get("processorArchitecture") == arch,
          "manifest: processorArchitecture is not %s" % arch)
    controls = [e for e in root.iter(ASM_V1 + "assemblyIdentity")
                if e.get("name") == "Microsoft.Windows.Common-Controls"]
    check(controls and controls[0].get("version") == "6.0.0.0",
          "manifest: no dependency on common controls 6")
    levels = [e.get("level") for e in root.iter(ASM_V3 + "requestedExecutionLevel")]
    check(levels == ["asInvoker"], "manifest: execution level %s, not asInvoker" % levels)
    systems = {e.get("Id") for e in root.iter(COMPAT + "supportedOS")}
    check(WINDOWS_10 in systems and WINDOWS_VISTA in systems,
          "manifest: supportedOS lacks Windows Vista or 10: %s" % sorted(systems))
    aware = [e.text for e in root.iter(WS2005 + "dpiAware")]
    check(aware == ["true/pm"], "manifest: dpiAware is %s, not true/pm" % aware)
    awareness = [e.text for e in root.iter(WS2016 + "dpiAwareness")]
    check(awareness and awareness[0].split(",")[0].strip() == "PerMonitorV2",
          "manifest: dpiAwareness is %s, not PerMonitorV2 first" % awareness)


def check_version(path, version):
    data = resource(path, 16, 1)
    check(data, "no version information (resource 1 of type 16)")
    if not data:
        return
    fixed, strings = version_entries(data)
    parts = [int(p) for p in version.split(".")] + [0, 0, 0]
    expected_ms, expected_ls = (parts[0] << 16) | parts[1], (parts[2] << 16) | parts[3]
    check(fixed is not None and fixed[0] == 0xFEEF04BD, "version: no fixed file information")
    if fixed:
        check(fixed[2:4] == (expected_ms, expected_ls), "version: file version is not %s" % version)
        check(fixed[4:6] == (expected_ms, expected_ls), "version: product version is not %s" % version)
    description = string_one(path)
    for key, value in (("ProductName", "Vorlash Saver"), ("CompanyName", "Kelm"),
                       ("FileDescription", description), ("FileVersion", version),
                       ("ProductVersion", version)):
        check(value and strings.get(key) == value,
              "version: %s is %r, expected %r" % (key, strings.get(key), value))


# (size, bits per pixel, PNG or not) of each image, in order.
EXPECTED_ICONS = [(32, 4, False), (16, 4, False), (48, 32, False), (32, 32, False),
                  (16, 32, False), (256, 32, True)]
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def icon_entries(data, where):
    """(size, bits, is PNG) of each image of an .ico file, from its own
    headers rather than its directory: the directory is what a resource
    compiler copies, the headers are what the system decodes."""
    if len(data) < 6 or struct.unpack_from("<HHH", data, 0)[:2] != (0, 1):
        problems.append("%s: not an icon file" % where)
        return []
    count = struct.unpack_from("<H", data, 4)[0]
    entries = []
    for i in range(count):
        width, height, colours, _, planes, bits, size, offset = struct.unpack_from(
            "<BBBBHHII", data, 6 + 16 * i)
        image = data[offset:offset + size]
        listed = width or 256
        if image.startswith(PNG_SIGNATURE):
            # IHDR: width, height, bit depth, colour type (6 is RGBA).
            w, h, depth, kind = struct.unpack_from(">IIBB", image, 16)
            check(w == h == listed and depth == 8 and kind == 6,
                  "%s: image %d is a PNG of %dx%d, depth %d, type %d" % (where, i + 1, w, h, depth, kind))
            entries.append((w, 32, True))
        else:
            header, w, h2, _, bit_count = struct.unpack_from("<IiiHH", image, 0)
            check(header == 40 and w == listed and h2 == 2 * listed,
                  "%s: image %d has a bitmap header of %dx%d" % (where, i + 1, w, h2 // 2))
            check(bits == bit_count, "%s: image %d is listed at %d bits, holds %d" % (
                where, i + 1, bits, bit_count))
            entries.append((w, bit_count, False))
    return entries


def icotool_listing(path):
    """(width, bit depth) of each image as icotool reads them."""
    result = subprocess.run(["icotool", "-l", path], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, universal_newlines=True)
    found = []
    for line in result.stdout.splitlines():
        fields = dict(f.lstrip("-").split("=", 1) for f in line.split() if "=" in f)
        found.append((int(fields.get("width", 0)), int(fields.get("bit-depth", 0))))
    return found


def icon_images(data):
    """The bytes of each image of an .ico file, in order."""
    count = struct.unpack_from("<H", data, 4)[0] if len(data) >= 6 else 0
    images = []
    for i in range(count):
        size, offset = struct.unpack_from("<II", data, 6 + 16 * i + 8)
        images.append(data[offset:offset + size])
    return images


def check_icon_file(path, where, same_as=None):
    with open(path, "rb") as f:
        data = f.read()
    if same_as:
        with open(same_as, "rb") as f:
            check(icon_images(data) == icon_images(f.read()),
                  "%s: its images are not those of %s" % (where, same_as))
    entries = icon_entries(data, where)
    check(entries == EXPECTED_ICONS, "%s: images %s, expected %s" % (where, entries, EXPECTED_ICONS))
    listed = icotool_listing(path)
    check(listed == [(size, bits) for size, bits, _ in EXPECTED_ICONS],
          "%s: icotool lists %s" % (where, listed))


def first_icon_group(path):
    """The name of the icon group Explorer shows for a program: the first
    one listed (wrestool lists numbers in order)."""
    result = subprocess.run(["wrestool", "-l", "--type=14", path], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, universal_newlines=True)
    for line in result.stdout.splitlines():
        for field in line.split():
            if field.startswith("--name="):
                return field[len("--name="):].strip("'")
    return None


def check_icon_group(path, name="1", same_as=None):
    """An icon group, put together as an .ico file by wrestool."""
    where = "icon group %s of %s" % (name, os.path.basename(path))
    data = resource(path, 14, name)
    check(data, "no icon group %s (type 14) in %s" % (name, path))
    if not data:
        return
    with tempfile.TemporaryDirectory() as scratch:
        ico = os.path.join(scratch, "group.ico")
        subprocess.run(["wrestool", "-x", "--type=14", "--name=%s" % name, "-o", ico, path],
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if not os.path.exists(ico):
            problems.append("wrestool could not put %s together" % where)
            return
        check_icon_file(ico, where, same_as)


def check_stripped(path):
    objdump = next((tool for tool in ("x86_64-w64-mingw32-objdump", "i686-w64-mingw32-objdump")
                    if shutil.which(tool)), None)
    if not objdump:
        problems.append("no MinGW objdump to read the sections with")
        return
    result = subprocess.run([objdump, "-h", path], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, universal_newlines=True)
    if result.returncode != 0:
        problems.append("objdump could not read %s: %s" % (path, result.stderr.strip()))
        return
    names = [line.split()[1] for line in result.stdout.splitlines()
             if line.split() and line.split()[0].isdigit()]
    debug = [n for n in names if n.startswith(".debug")]
    check(names and not debug, "%s carries debug sections: %s" % (path, " ".join(debug)))
    # The COFF symbol table, which strip also removes.
    with open(path, "rb") as f:
        data = f.read(4096)
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    count = struct.unpack_from("<I", data, pe + 4 + 12)[0]
    check(count == 0, "%s keeps a symbol table of %d entries" % (path, count))


def report(what):
    for problem in problems:
        print(problem)
    if not problems:
        print(what)
    sys.exit(1 if problems else 0)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--icon":
        check_icon_file(sys.argv[2], sys.argv[2])
        report("%s: icon images as expected" % sys.argv[2])
    if len(sys.argv) == 4 and sys.argv[1] == "--program-icon":
        name = first_icon_group(sys.argv[2])
        check(name, "%s has no icon group" % sys.argv[2])
        if name:
            check_icon_group(sys.argv[2], name, sys.argv[3])
        report("%s: its icon is %s" % (sys.argv[2], sys.argv[3]))
    if len(sys.argv) == 3 and sys.argv[1] == "--stripped":
        check_stripped(sys.argv[2])
        report("%s: no debug sections, no symbol table" % sys.argv[2])
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    path, version, arch = sys.argv[1:]
    check_manifest(path, arch)
    check_version(path, version)
    check_icon_group(path)
    report("%s: manifest, version %s and icon group as expected" % (path, version))


if __name__ == "__main__":
    main()
