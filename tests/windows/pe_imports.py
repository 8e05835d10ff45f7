#!/usr/bin/env python3
"""Lists what a PE file imports, one "dll!function" a line, from both its
import table and its delay-import table: "import dll!function" or
"delayed dll!function" (dll names in lower case, "#N" for an ordinal).

MinGW's linker does not record delay-import descriptors in the optional
header, so they are found by their layout: a run of 32-byte descriptors
(attributes 1, every address inside the image, a DLL name, and name and
address tables of equal length) ending in an all-zero one.

Usage: pe_imports.py FILE
"""
import struct
import sys


class Image:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("not an MZ file")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE header")
        sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
        optional = pe + 24
        magic = struct.unpack_from("<H", data, optional)[0]
        self.wide = magic == 0x20B
        directories = optional + (112 if self.wide else 96)
        self.import_rva = struct.unpack_from("<I", data, directories + 8)[0]
        self.sections = []
        table = optional + optional_size
        for i in range(sections):
            name, vsize, rva, rsize, raw = struct.unpack_from("<8sIIII", data, table + 40 * i)
            self.sections.append((name.rstrip(b"\0").decode(), rva, max(vsize, rsize), raw, rsize))

    def offset(self, rva):
        for _, start, size, raw, rsize in self.sections:
            if start <= rva < start + size and rva - start < rsize:
                return raw + rva - start
        return None

    def inside(self, rva):
        return self.offset(rva) is not None

    def string(self, rva):
        at = self.offset(rva)
        if at is None:
            return None
        end = self.data.find(b"\0", at, at + 512)
        if end < 0:
            return None
        try:
            return self.data[at:end].decode("ascii")
        except UnicodeDecodeError:
            return None

    def thunks(self, rva):
        """The names of a zero-ended name table, or None if it is not one."""
        size, fmt = (8, "<Q") if self.wide else (4, "<I")
        flag = 1 << (63 if self.wide else 31)
        names = []
        while True:
            at = self.offset(rva)
            if at is None or at + size > len(self.data):
                return None
            entry = struct.unpack_from(fmt, self.data, at)[0]
            if entry == 0:
                return names
            if entry & flag:
                names.append("#%d" % (entry & 0xFFFF))
            else:
                name = self.string(entry + 2) if entry < (1 << 31) else None
                if not name:
                    return None
                names.append(name)
            rva += size
            if len(names) > 10000:
                return None

    def imports(self):
        found = []
        rva = self.import_rva
        while rva:
            at = self.offset(rva)
            if at is None:
                raise ValueError("import table outside the file")
            lookup, _, _, name, first = struct.unpack_from("<IIIII", self.data, at)
            if lookup == 0 and name == 0 and first == 0:
                break
            dll = self.string(name)
            names = self.thunks(lookup or first)
            if dll is None or names is None:
                raise ValueError("damaged import descriptor")
            found += [(dll.lower(), n) for n in names]
            rva += 20
        return found

    def delay_descriptor(self, at):
        attrs, name, module, iat, int_, bound, unload, stamp = struct.unpack_from(
            "<8I", self.data, at)
        if attrs != 1 or not all(self.inside(r) for r in (name, module, iat, int_)):
            return None
        dll = self.string(name)
        if not dll or not dll.lower().endswith(".dll"):
            return None
        names = self.thunks(int_)
        if not names or len(names) != len(self.thunks_any(iat)):
            return None
        return dll.lower(), names

    def thunks_any(self, rva):
        size, fmt = (8, "<Q") if self.wide else (4, "<I")
        count = 0
        while True:
            at = self.offset(rva)
            if at is None or struct.unpack_from(fmt, self.data, at)[0] == 0:
                return [None] * count
            count += 1
            rva += size

    def delayed_imports(self):
        found = []
        for name, _, _, raw, rsize in self.sections:
            if name in (".rsrc", ".reloc") or name.startswith(".debug"):
                continue
            at = raw
            while at + 32 <= raw + rsize:
                described = self.delay_descriptor(at)
                if described is None:
                    at += 4
                    continue
                dll, names = described
                found += [(dll, n) for n in names]
                at += 32
        return found


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with open(sys.argv[1], "rb") as f:
        image = Image(f.read())
    for dll, name in image.imports():
        print("import %s!%s" % (dll, name))
    for dll, name in image.delayed_imports():
        print("delayed %s!%s" % (dll, name))


if __name__ == "__main__":
    main()
