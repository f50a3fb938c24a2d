#!/usr/bin/env python3
"""Pull the WMF and EMF pictures out of RTF files.

Usage: extract_metafiles.py OUTDIR FILE.rtf...   (or a folder, searched for *.rtf)

Writes OUTDIR/<n>.wmf / <n>.emf and OUTDIR/index.tsv with one line per picture:
name, kind, source file, picture index in the file, \\wmetafileN mapping mode,
\\picw, \\pich, \\picwgoal, \\pichgoal, whether the picture sits inside an
\\object's \\result. Used to measure how the metafile renderer does on real
files and to pick test fixtures.
"""
import os
import re
import sys

CONTROL = re.compile(rb"\\([a-zA-Z]{1,32})(-?\d{1,10})? ?|\\(.)", re.S)


def pictures(rtf):
    """Yield dicts for every \\pict group holding a metafile."""
    i = 0
    n = len(rtf)
    stack = []  # per group: dict or None (the pict state when this group is a \pict)
    in_object_result = []  # depth markers of \result groups inside \object
    object_depths = []
    pict = None
    pict_depth = -1
    depth = 0
    while i < n:
        c = rtf[i:i + 1]
        if c == b"{":
            depth += 1
            i += 1
            continue
        if c == b"}":
            if pict is not None and depth == pict_depth:
                yield pict
                pict = None
                pict_depth = -1
            while object_depths and object_depths[-1] >= depth:
                object_depths.pop()
            while in_object_result and in_object_result[-1] >= depth:
                in_object_result.pop()
            depth -= 1
            i += 1
            continue
        if c == b"\\":
            m = CONTROL.match(rtf, i)
            if not m:
                i += 1
                continue
            i = m.end()
            word = m.group(1)
            if word is None:
                continue
            word = word.decode()
            arg = int(m.group(2)) if m.group(2) else None
            if word == "object":
                object_depths.append(depth)
            elif word == "result" and object_depths:
                in_object_result.append(depth)
            elif word == "pict":
                pict = {"kind": None, "mm": None, "picw": None, "pich": None,
                        "picwgoal": None, "pichgoal": None, "hex": bytearray(),
                        "bin": bytearray(), "in_object": bool(in_object_result)}
                pict_depth = depth
            elif pict is not None and depth == pict_depth:
                if word == "wmetafile":
                    pict["kind"] = "wmf"
                    pict["mm"] = arg
                elif word == "emfblip":
                    pict["kind"] = "emf"
                elif word in ("picw", "pich", "picwgoal", "pichgoal"):
                    pict[word] = arg
                elif word == "bin" and arg:
                    pict["bin"] += rtf[i:i + arg]
                    i += arg
            elif pict is not None and depth > pict_depth and word == "bin" and arg:
                i += arg
            continue
        if pict is not None and depth == pict_depth and c in b"0123456789abcdefABCDEF":
            pict["hex"] += c
        i += 1


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    files = []
    for a in sys.argv[2:]:
        if os.path.isdir(a):
            for root, _, names in os.walk(a):
                files += [os.path.join(root, x) for x in sorted(names) if x.lower().endswith(".rtf")]
        else:
            files.append(a)
    count = 0
    with open(os.path.join(out, "index.tsv"), "w") as index:
        index.write("name\tkind\tsource\tindex\tmm\tpicw\tpich\tpicwgoal\tpichgoal\tin_object\n")
        for f in sorted(files):
            with open(f, "rb") as fh:
                rtf = fh.read()
            for k, p in enumerate(pictures(rtf)):
                if p["kind"] is None:
                    continue
                h = bytes(p["hex"])
                data = p["bin"] if p["bin"] else bytes.fromhex(h[: len(h) // 2 * 2].decode())
                name = "%04d.%s" % (count, p["kind"])
                count += 1
                with open(os.path.join(out, name), "wb") as fh:
                    fh.write(data)
                index.write("\t".join(str(x) for x in (
                    name, p["kind"], f, k, p["mm"], p["picw"], p["pich"],
                    p["picwgoal"], p["pichgoal"], int(p["in_object"]))) + "\n")
    print("%d metafiles" % count)
    return 0


if __name__ == "__main__":
    sys.exit(main())
