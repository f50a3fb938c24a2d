#!/usr/bin/env python3
"""Seed pictures for the fuzz_pict target.

Usage: extract_pict_seeds.py [OUTDIR [FILE.rtf|FOLDER...]]
  OUTDIR defaults to build-fuzz/seeds/pict, the sources to ../shared/rtf-corpus.

Writes one file per \\macpict group found in the RTF files (the hex turned
into bytes), the pictures under tests/data/pict, and a few small bitmap
pictures built here, since the RTF files we have carry none: one for each
bitmap opcode and pixel layout the player reads.
"""
import hashlib
import os
import re
import struct
import sys

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CONTROL = re.compile(rb"\\([a-zA-Z]{1,32})(-?\d{1,10})? ?|\\(.)", re.S)


def macpicts(rtf):
    """Yield the bytes of every \\pict group that says \\macpict."""
    depth = 0
    pict_depth = None
    is_mac = False
    hexdigits = bytearray()
    i = 0
    while i < len(rtf):
        c = rtf[i:i + 1]
        if c == b"{":
            depth += 1
            i += 1
        elif c == b"}":
            if pict_depth == depth:
                if is_mac and hexdigits:
                    yield bytes.fromhex(hexdigits[: len(hexdigits) // 2 * 2].decode())
                pict_depth = None
            depth -= 1
            i += 1
        elif c == b"\\":
            m = CONTROL.match(rtf, i)
            if not m:
                i += 1
                continue
            i = m.end()
            word = (m.group(1) or b"").decode()
            if word == "pict":
                pict_depth, is_mac, hexdigits = depth, False, bytearray()
            elif word == "macpict" and pict_depth == depth:
                is_mac = True
            elif word == "bin" and m.group(2):
                i += int(m.group(2))
        else:
            if pict_depth == depth and c in b"0123456789abcdefABCDEF":
                hexdigits += c
            i += 1


def be16(v):
    return struct.pack(">H", v & 0xFFFF)


def rect(top, left, bottom, right):
    return struct.pack(">hhhh", top, left, bottom, right)


def v2(ops):
    """A version 2 picture, frame 32 x 64, holding ops."""
    header = be16(0) + rect(0, 0, 32, 64) + bytes.fromhex("001102ff0c00ffffffff")
    header += bytes(8) + rect(0, 0, 32, 64) + bytes(4)
    if len(ops) % 2:
        ops += b"\0"
    return header + ops + bytes.fromhex("00ff")


def pixmap(pack_type, pixel_size, cmp_count, cmp_size):
    return (be16(0) + be16(pack_type) + bytes(4) + struct.pack(">II", 0x480000, 0x480000)
            + be16(16 if pixel_size > 8 else 0) + be16(pixel_size) + be16(cmp_count)
            + be16(cmp_size) + bytes(12))


def table(colours, device=False):
    t = bytes(4) + be16(0x8000 if device else 0) + be16(len(colours) - 1)
    for value, (r, g, b) in enumerate(colours):
        t += be16(0 if device else value) + be16(r * 257) + be16(g * 257) + be16(b * 257)
    return t


def packbits(row):
    """Repeats for runs of two or more bytes, literals for the rest."""
    out = bytearray()
    i = 0
    while i < len(row):
        run = 1
        while i + run < len(row) and run < 128 and row[i + run] == row[i]:
            run += 1
        if run >= 2:
            out += bytes([257 - run, row[i]])
            i += run
            continue
        start = i
        while i < len(row) and i - start < 128 and not (i + 1 < len(row) and row[i] == row[i + 1]):
            i += 1
        out += bytes([i - start - 1]) + row[start:i]
    return bytes(out)


def packed(rows, row_bytes):
    out = b""
    for row in rows:
        p = packbits(row)
        out += (be16(len(p)) if row_bytes > 250 else bytes([len(p)])) + p
    return out


def bitmaps():
    two = table([(255, 0, 0), (0, 0, 255)])
    whole = lambda b, r: rect(0, 0, b, r) + rect(0, 0, 32, 64) + be16(0)
    yield "bits-1bit", v2(b"\x00\x90" + be16(1) + rect(0, 0, 3, 8) + whole(3, 8) + b"\xf0\x0f\xaa")
    yield "packbits-8bit", v2(b"\x00\x98" + be16(0x8010) + rect(0, 0, 4, 16) + pixmap(0, 8, 1, 8)
                              + two + whole(4, 16) + packed([bytes(8) + b"\1" * 8] * 4, 16))
    yield "packbits-wide", v2(b"\x00\x98" + be16(0x80FC) + rect(0, 0, 2, 252)
                              + pixmap(0, 8, 1, 8) + two + whole(2, 252)
                              + packed([bytes(126) + b"\1" * 126] * 2, 252))
    region = be16(10) + rect(0, 0, 16, 32)
    yield "packbitsrgn-4bit", v2(b"\x00\x99" + be16(0x8002) + rect(0, 0, 2, 4)
                                 + pixmap(0, 4, 1, 4) + table([(0, 255, 0), (255, 0, 255)], True)
                                 + whole(2, 4) + region + b"\x01\x10\x01\x10")
    yield "bitsrect-2bit", v2(b"\x00\x90" + be16(0x8001) + rect(0, 0, 2, 4) + pixmap(0, 2, 1, 2)
                              + table([(0, 0, 0), (90, 90, 90), (180, 180, 180), (255, 255, 255)])
                              + whole(2, 4) + b"\x1b\xe4")
    planes = (b"\xff" * 4 + bytes(4)) + b"\x80" * 8 + (bytes(4) + b"\xff" * 4)
    yield "direct-planes", v2(b"\x00\x9a" + struct.pack(">I", 0xFF) + be16(0x8020)
                              + rect(0, 0, 2, 8) + pixmap(4, 32, 3, 8) + whole(2, 8)
                              + packed([planes] * 2, 32))
    yield "direct-alpha-planes", v2(b"\x00\x9b" + struct.pack(">I", 0xFF) + be16(0x8020)
                                    + rect(0, 0, 1, 8) + pixmap(4, 32, 4, 8) + whole(1, 8)
                                    + region + packed([bytes(8) + planes], 32))
    yield "direct-16bit", v2(b"\x00\x9a" + struct.pack(">I", 0xFF) + be16(0x8008)
                             + rect(0, 0, 2, 4) + pixmap(3, 16, 3, 5) + whole(2, 4)
                             + (b"\x06\xff\x7c\x00\xff\x03\xe0" * 2))
    yield "direct-24bit", v2(b"\x00\x9a" + struct.pack(">I", 0xFF) + be16(0x8008)
                             + rect(0, 0, 1, 2) + pixmap(2, 32, 3, 8) + whole(1, 2)
                             + b"\xff\x00\x00\x00\x00\xff")
    yield "direct-unpacked", v2(b"\x00\x9a" + struct.pack(">I", 0xFF) + be16(0x8008)
                                + rect(0, 0, 1, 2) + pixmap(1, 32, 3, 8) + whole(1, 2)
                                + b"\x00\xff\x00\x00\x00\x00\x00\xff")


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(REPO, "build-fuzz", "seeds", "pict")
    sources = sys.argv[2:] or [os.path.join(REPO, "..", "shared", "rtf-corpus")]
    os.makedirs(out, exist_ok=True)
    files = []
    for s in sources:
        if os.path.isdir(s):
            for root, _, names in os.walk(s):
                files += [os.path.join(root, n) for n in names if n.lower().endswith(".rtf")]
        else:
            files.append(s)

    def write(name, data):
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)

    count = 0
    for path in sorted(files):
        with open(path, "rb") as f:
            rtf = f.read()
        for data in macpicts(rtf):
            write(hashlib.md5(data).hexdigest()[:16] + ".pict", data)
            count += 1
    fixtures = os.path.join(REPO, "tests", "data", "pict")
    for name in sorted(os.listdir(fixtures)) if os.path.isdir(fixtures) else []:
        if name.endswith(".pict"):
            with open(os.path.join(fixtures, name), "rb") as f:
                write("fixture-" + name, f.read())
            count += 1
    for name, data in bitmaps():
        write(name + ".pict", data)
        count += 1
    print(f"{count} pictures in {out}")


if __name__ == "__main__":
    main()
