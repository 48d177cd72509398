#!/usr/bin/env python3
# make_profile.py FILE MB [--group]: a profile of small keys as the benchmarks
# make their fixtures, applications of 100 keys with values of 40 to 100 bytes
# up to MB megabytes; with --group, the group list with "Main Group", its
# program "OS/2 Window" and the group's application come first (MB 0: the
# group alone).
import struct
import sys

path, limit = sys.argv[1], int(sys.argv[2]) << 20
group = "--group" in sys.argv[3:]
out = bytearray(20)
apps = []  # offsets of the application records, chained at the end


def app(name, keys):
    rec = len(out)
    apps.append(rec)
    name += b"\0"
    out.extend(bytes(20) + name)
    first = len(out) if keys else 0
    for i, (key, value) in enumerate(keys):
        key += b"\0"
        krec = len(out)
        out.extend(bytes(24) + key + value)
        nxt = len(out) if i + 1 < len(keys) else 0
        struct.pack_into("<IIHHIHHI", out, krec, nxt, 0, len(key), len(key), krec + 24,
                         len(value), len(value), krec + 24 + len(key))
    struct.pack_into("<IIIHHI", out, rec, 0, first, 0, len(name), len(name), rec + 20)


if group:
    texts = b"OS/2 Window\0C:\\OS2\\CMD.EXE\0\0C:\\\0\0"
    block = b"PDEF" + struct.pack("<IHHI", 16 + len(texts), 1, 2, 0) + texts
    app(b"PM_ProgramList000", [(b"ProgramEntry", struct.pack("<IH", 1, 0) + b"Main Group".ljust(61, b"\0"))])
    app(b"PM_Group:1", [(b"2", block)])
    app(b"Main Group", [(b"Position", b"12 220 300 180\0")])
a = 0
while len(out) < limit:
    keys = []
    for k in range(100):
        n = 40 + (a * 37 + k * 11) % 61
        keys.append((b"Key_%07d" % (a * 100 + k), b"v" * (n - 1) + b"\0"))
    app(b"Application_%05d" % a, keys)
    a += 1
for here, nxt in zip(apps, apps[1:]):
    struct.pack_into("<I", out, here, nxt)
struct.pack_into("<IIIII", out, 0, 0xFFFFFFFF, 20 if apps else 0, len(out), 0, 0)
open(path, "wb").write(out)
