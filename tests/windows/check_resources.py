#!/usr/bin/env python3
"""Checks the manifest and the version information built into a vorlash.scr,
read with wrestool (icoutils): the manifest asks for per-monitor DPI
awareness with the older dpiAware fallback, common controls 6, asInvoker,
and names the supported systems; the version resource carries the product
name, the maker, the given version and, as description, string 1.

Usage: check_resources.py FILE.scr VERSION x86|amd64
"""
import struct
import subprocess
import sys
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


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    path, version, arch = sys.argv[1:]
    check_manifest(path, arch)
    check_version(path, version)
    for problem in problems:
        print(problem)
    if not problems:
        print("%s: manifest and version %s as expected" % (path, version))
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
