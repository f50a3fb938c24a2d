#!/usr/bin/env python3
"""Formulas exchanged with LibreOffice for real.

1. Each formula of a table is written with `varnoqc formula`, LibreOffice
   converts the RTF to ODT headless, and the MathML of the embedded formula
   must hold the elements listed (fraction, powers, roots, n-ary, matrix,
   system).
2. Each sample (LibreOffice's files in SAMPLES_DIR, Word-style files in its
   word/ folder) goes the file -> `varnoqc formulas` -> `varnoqc formula` ->
   LibreOffice, and LibreOffice must read the same MathML elements, in the same
   order and with the same leaf text, from our file as from the sample. Where
   LibreOffice shows its empty-slot mark for a part of the sample it cannot
   read (text Word writes straight into an argument), any leaf of ours stands.

    scripts/lo-formulas.py VARNOQC SAMPLES_DIR

Exit status 0 when all holds, 1 on a difference, 77 when LibreOffice (with
its formula module) is not installed, so that a test run can skip it.
"""
import collections
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
import zipfile

ELEMENTS = ("mfrac", "msqrt", "mroot", "msub", "msup", "msubsup", "munder", "mover",
            "munderover", "mtable", "mtr", "mtd", "mtext")

# linear text, the elements LibreOffice must read (at least this many of each)
TABLE = [
    (r"\frac{a+b}{c^{2}} \le \sqrt{x_{1}}", {"mfrac": 1, "msup": 1, "msqrt": 1, "msub": 1}),
    (r"x_{1}^{2} + \sqrt[3]{y}", {"msubsup": 1, "mroot": 1}),
    (r"\sum_{i=1}^{n} i^{2}", {"munderover": 1, "msup": 1}),
    # LibreOffice sets an integral's limits over and under the sign whatever the file says.
    (r"\int_{0}^{1} x dx", {"munderover": 1}),
    (r"\lim_{x \to 0} \frac{\sin x}{x}", {"munder": 1, "mfrac": 1}),
    (r"\begin{pmatrix} 1 & 0 \\ 0 & 1 \end{pmatrix}", {"mtable": 1, "mtr": 2, "mtd": 4}),
    (r"\begin{cases} x+y=5 \\ x-y=1 \end{cases}", {"mtable": 1, "mtr": 2}),
    (r"\alpha + \beta = 90^{\circ} \text{ градусов}", {"msup": 1, "mtext": 1}),
]


def soffice_ready():
    soffice = shutil.which("soffice")
    if not soffice:
        return None
    program = os.path.dirname(os.path.realpath(soffice))
    # Without the formula module LibreOffice drops Office Math silently.
    if not any(name.startswith("libsmlo") for name in os.listdir(program)):
        return None
    return soffice


def convert(soffice, files, outdir, profile):
    subprocess.run([soffice, "-env:UserInstallation=file://" + profile, "--headless",
                    "--convert-to", "odt", "--outdir", outdir] + files,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600, check=False)


def mathml_counts(odt):
    """Element counts of every formula object in the ODT, summed; None if none."""
    if not os.path.exists(odt):
        return None
    counts = collections.Counter()
    found = False
    with zipfile.ZipFile(odt) as archive:
        for name in archive.namelist():
            if re.fullmatch(r"Object \d+/content\.xml", name):
                found = True
                xml = archive.read(name).decode("utf-8")
                for element in ELEMENTS:
                    counts[element] += len(re.findall(r"<%s[ >]" % element, xml))
    return counts if found else None


LEAVES = ("mi", "mn", "mo", "mtext", "ms")
EMPTY_SLOT = "\u2751"  # what LibreOffice shows for a part it could not read


def mathml_sequence(odt):
    """Elements of every formula object in document order, leaves with their text."""
    if not os.path.exists(odt):
        return None
    sequence = []
    with zipfile.ZipFile(odt) as archive:
        names = sorted((n for n in archive.namelist()
                        if re.fullmatch(r"Object \d+/content\.xml", n)),
                       key=lambda n: int(re.search(r"\d+", n).group()))
        if not names:
            return None
        for name in names:
            root = ElementTree.fromstring(archive.read(name))
            for element in root.iter():
                tag = element.tag.rsplit("}", 1)[-1]
                if tag in ("semantics", "annotation", "annotation-xml"):
                    continue
                if tag in LEAVES:
                    tag += ":" + (element.text or "").strip()
                sequence.append(tag)
    return sequence


def same_sequence(theirs, mine):
    if theirs is None or mine is None or len(theirs) != len(mine):
        return False
    for a, b in zip(theirs, mine):
        if a == b:
            continue
        if a.endswith(":" + EMPTY_SLOT) and b.split(":", 1)[0] in LEAVES:
            continue
        return False
    return True


def run(varnoqc, args):
    result = subprocess.run([varnoqc] + args, capture_output=True, text=True, check=False)
    if result.returncode != 0:
        raise RuntimeError("varnoqc %s: %s" % (" ".join(args), result.stderr.strip()))
    return result.stdout


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    varnoqc, samples = sys.argv[1], sys.argv[2]
    soffice = soffice_ready()
    if not soffice:
        print("LibreOffice with its formula module is not installed: skipped")
        return 77
    work = tempfile.mkdtemp(prefix="varnoq-lo-formulas-")
    failures = []
    try:
        ours, back = os.path.join(work, "ours"), os.path.join(work, "odt")
        os.makedirs(ours)
        os.makedirs(back)
        written = []
        for number, (linear, _) in enumerate(TABLE):
            path = os.path.join(ours, "t%02d.rtf" % number)
            run(varnoqc, ["formula", linear, "--out", path])
            written.append(path)
        sample_files = sorted(f for f in os.listdir(samples) if f.endswith(".rtf"))
        word = os.path.join(samples, "word")
        if os.path.isdir(word):
            sample_files += sorted("word/" + f for f in os.listdir(word) if f.endswith(".rtf"))
        for entry in sample_files:
            name = entry.replace("/", "-")
            shutil.copy(os.path.join(samples, entry), os.path.join(ours, "lo-" + name))
            lines = run(varnoqc, ["formulas", os.path.join(samples, entry)]).splitlines()
            if len(lines) != 1:
                failures.append("%s: %d formulas listed, 1 expected" % (name, len(lines)))
                continue
            path = os.path.join(ours, "ours-" + name)
            run(varnoqc, ["formula", lines[0], "--out", path])
        convert(soffice, sorted(os.path.join(ours, f) for f in os.listdir(ours)), back,
                os.path.join(work, "profile"))

        for number, (linear, wanted) in enumerate(TABLE):
            counts = mathml_counts(os.path.join(back, "t%02d.odt" % number))
            if counts is None:
                failures.append("%s: LibreOffice read no formula" % linear)
                continue
            short = {k: counts[k] for k, v in wanted.items() if counts[k] < v}
            status = "ok" if not short else "MISSING %s" % wanted
            print("%-60s %s  %s" % (linear, dict((k, v) for k, v in counts.items() if v), status))
            if short:
                failures.append("%s: LibreOffice read %s, expected at least %s"
                                % (linear, dict(counts), wanted))
        for entry in sample_files:
            base = os.path.splitext(entry.replace("/", "-"))[0]
            theirs = mathml_sequence(os.path.join(back, "lo-%s.odt" % base))
            mine = mathml_sequence(os.path.join(back, "ours-%s.odt" % base))
            same = same_sequence(theirs, mine)
            print("%-40s %s" % (entry, "same: " + " ".join(theirs) if same
                                else "DIFFERENT:\n    %s\n    %s" % (theirs, mine)))
            if not same:
                failures.append("%s: LibreOffice read %s from the sample, %s from ours"
                                % (entry, theirs, mine))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print("FAIL: " + failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
