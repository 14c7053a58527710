#!/usr/bin/env python3
"""Writes a compound file from scratch, independently of the C++ engine.

Usage: make_cfb.py OUTPUT SECTOR_SHIFT

SECTOR_SHIFT 9 gives a version 3 file (512-byte sectors), 12 a version 4 file
(4096-byte sectors). The content is fixed (see CONTENT): byte i of a stream
named N is (i * 7 + len(N)) & 0xFF. Sibling trees are balanced (the middle
name of the sorted list at the top), all entries black.
"""
import struct
import sys

FREESECT, ENDOFCHAIN, FATSECT = 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD
CUTOFF, MINI = 4096, 64

# (path, size); a path ending in "/" is a storage.
CONTENT = [
    ("Small", 100),
    ("Big", 10000),
    ("Exact", 4096),
    ("Empty", 0),
    ("Sub/", 0),
    ("Sub/Inner", 5000),
    ("Sub/Tiny", 3),
    ("Sub/Deeper/", 0),
    ("Sub/Deeper/Last", 4095),
]


def data_of(name, size):
    return bytes(((i * 7 + len(name)) & 0xFF) for i in range(size))


def key(name):
    return (len(name), name.upper())


def main():
    out, shift = sys.argv[1], int(sys.argv[2])
    S = 1 << shift
    entries = [{"name": "Root Entry", "type": 5, "children": [], "data": b""}]
    by_path = {"": 0}
    for path, size in CONTENT:
        is_storage = path.endswith("/")
        path = path.rstrip("/")
        parent, _, name = path.rpartition("/")
        e = {"name": name, "type": 1 if is_storage else 2, "children": [],
             "data": b"" if is_storage else data_of(name, size)}
        entries.append(e)
        by_path[path] = len(entries) - 1
        entries[by_path[parent]]["children"].append(len(entries) - 1)

    for e in entries:
        e.update(left=0xFFFFFFFF, right=0xFFFFFFFF, child=0xFFFFFFFF, start=ENDOFCHAIN, size=0)

    def tree(ids):
        if not ids:
            return 0xFFFFFFFF
        ids = sorted(ids, key=lambda i: key(entries[i]["name"]))
        mid = len(ids) // 2
        top = ids[mid]
        entries[top]["left"] = tree(ids[:mid])
        entries[top]["right"] = tree(ids[mid + 1:])
        return top

    for e in entries:
        e["child"] = tree(e["children"])

    sectors = []  # contents of sectors 0, 1, ...
    fat = []

    def add_chain(blob, kind=None):
        if not blob:
            return ENDOFCHAIN
        first = len(sectors)
        n = (len(blob) + S - 1) // S
        for k in range(n):
            sectors.append(blob[k * S:(k + 1) * S].ljust(S, b"\0"))
            fat.append(kind if kind is not None else (first + k + 1 if k + 1 < n else ENDOFCHAIN))
        return first

    mini_stream, minifat = b"", []
    for e in entries[1:]:
        if e["type"] != 2:
            continue
        e["size"] = len(e["data"])
        if 0 < len(e["data"]) < CUTOFF:
            first = len(mini_stream) // MINI
            n = (len(e["data"]) + MINI - 1) // MINI
            mini_stream += e["data"].ljust(n * MINI, b"\0")
            minifat += [first + k + 1 if k + 1 < n else ENDOFCHAIN for k in range(n)]
            e["start"] = first
        elif e["data"]:
            e["start"] = add_chain(e["data"])
    entries[0]["start"] = add_chain(mini_stream)
    entries[0]["size"] = len(mini_stream)
    minifat_start = add_chain(b"".join(struct.pack("<I", v) for v in minifat))
    minifat_count = (len(minifat) * 4 + S - 1) // S

    def name_bytes(name):
        raw = name.encode("utf-16-le")
        return raw.ljust(64, b"\0"), len(raw) + 2

    directory = b""
    for e in entries:
        raw, length = name_bytes(e["name"])
        directory += raw + struct.pack("<HBBIII", length, e["type"], 1, e["left"], e["right"], e["child"])
        directory += b"\0" * 16 + struct.pack("<IQQIQ", 0, 0, 0, e["start"], e["size"])
    per = S // 128
    while len(directory) % S:
        directory += b"\0" * 64 + struct.pack("<HBBIII", 0, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF)
        directory += b"\0" * 16 + struct.pack("<IQQIQ", 0, 0, 0, 0, 0)
    dir_start = add_chain(directory)
    dir_count = len(directory) // S

    # FAT sectors at the end, covering themselves.
    fat_count = 1
    while (len(fat) + fat_count) * 4 > fat_count * S:
        fat_count += 1
    assert fat_count <= 109
    fat_first = len(sectors)
    fat += [FATSECT] * fat_count
    fat_blob = b"".join(struct.pack("<I", v) for v in fat)
    fat_blob = fat_blob.ljust(fat_count * S, b"\xff")
    for k in range(fat_count):
        sectors.append(fat_blob[k * S:(k + 1) * S])

    header = b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + b"\0" * 16
    header += struct.pack("<HHHHH", 0x3E, 4 if shift == 12 else 3, 0xFFFE, shift, 6) + b"\0" * 6
    header += struct.pack("<IIIIIIIII", dir_count if shift == 12 else 0, fat_count, dir_start, 0, CUTOFF,
                          minifat_start if minifat else ENDOFCHAIN, minifat_count, ENDOFCHAIN, 0)
    header += b"".join(struct.pack("<I", fat_first + k if k < fat_count else FREESECT) for k in range(109))
    header = header.ljust(S, b"\0")
    with open(out, "wb") as f:
        f.write(header)
        for s in sectors:
            f.write(s)


if __name__ == "__main__":
    main()
