#!/usr/bin/env python3
"""damage_elf.py IN OUT WHAT: a copy of the ELF IN with one header field
made wrong, as a bad tool or a bit flip leaves it. WHAT:
  text-past-end  the .text section's size runs past the end of the file
  bad-names      the header names a section past the last for the names"""
import struct
import sys


def section_headers(elf):
    offset, = struct.unpack_from("<I", elf, 32)
    size, count, names = struct.unpack_from("<HHH", elf, 46)
    return offset, size, count, names


def section_named(elf, wanted):
    offset, size, count, names = section_headers(elf)
    table, = struct.unpack_from("<I", elf, offset + names * size + 16)
    for index in range(count):
        header = offset + index * size
        name, = struct.unpack_from("<I", elf, header)
        if elf[table + name:].split(b"\0", 1)[0] == wanted:
            return header
    sys.exit(f"damage_elf.py: no section {wanted.decode()}")


def main():
    source, target, what = sys.argv[1:]
    elf = bytearray(open(source, "rb").read())
    if what == "text-past-end":
        struct.pack_into("<I", elf, section_named(elf, b".text") + 20, len(elf))
    elif what == "bad-names":
        count = section_headers(elf)[2]
        struct.pack_into("<H", elf, 50, count + 200)
    else:
        sys.exit(f"damage_elf.py: no damage named {what}")
    open(target, "wb").write(elf)


main()
