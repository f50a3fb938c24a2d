#!/usr/bin/env python3
"""Reads every file of the shared RTF corpus with `varnoqc text` and compares
the text with LibreOffice's reading (<file>.lo.txt) after all runs of white
space are made one blank; also counts the pictures `varnoqc pictures` shows.

Files LibreOffice could not read (lo_ok=no) and files marked malformed are
read too, only to see that nothing crashes or hangs; they are not compared.

LibreOffice keeps characters of the Symbol font as private-use codes
U+F020..U+F0FF, where we show the character the font draws (alpha for 'a');
the comparison maps LibreOffice's codes the same way (--raw turns that off).
Pictures and objects (U+FFFC) are left out, as LibreOffice's text has none.
"""
import argparse
import os
import re
import subprocess
import sys
import difflib

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)


def symbol_table():
    source = open(os.path.join(REPO, 'src/richtext/rtf/RtfCodepages.cpp'), encoding='utf-8').read()
    body = source[source.index('kSymbol[224] = {'):]
    body = body[body.index('{') + 1:body.index('};')]
    values = [int(v, 16) for v in re.findall(r'0x([0-9A-Fa-f]{4})', body)]
    assert len(values) == 224
    return values


def normalise(text, symbols):
    text = text.replace('\ufffc', '')
    if symbols:
        text = ''.join(chr(symbols[ord(c) - 0xF020]) if 0xF020 <= ord(c) <= 0xF0FF else c
                       for c in text)
    return ' '.join(text.split())


def first_difference(ours, theirs):
    a, b = ours.split(), theirs.split()
    for op, i1, i2, j1, j2 in difflib.SequenceMatcher(None, a, b, autojunk=False).get_opcodes():
        if op != 'equal':
            return 'ours: %s | LibreOffice: %s' % (' '.join(a[i1:i2])[:70], ' '.join(b[j1:j2])[:70])
    return ''


def run(cmd, timeout):
    env = dict(os.environ, QT_QPA_PLATFORM='offscreen')
    try:
        p = subprocess.run(cmd, capture_output=True, timeout=timeout, env=env)
    except subprocess.TimeoutExpired:
        return None, 'hang (over %d s)' % timeout
    if p.returncode != 0:
        return None, 'exit status %d: %s' % (p.returncode, p.stderr.decode('utf-8', 'replace')[-200:])
    return p.stdout.decode('utf-8', 'replace'), None


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument('--varnoqc', default=os.path.join(REPO, 'build/bin/varnoqc'))
    ap.add_argument('--corpus', default=os.path.join(REPO, '..', 'shared', 'rtf-corpus'))
    ap.add_argument('--timeout', type=int, default=60)
    ap.add_argument('--raw', action='store_true', help='no mapping of Symbol-font codes')
    ap.add_argument('--no-pictures', action='store_true')
    args = ap.parse_args()

    symbols = None if args.raw else symbol_table()
    rows = [line.rstrip('\n').split('\t')
            for line in open(os.path.join(args.corpus, 'MANIFEST.tsv'), encoding='utf-8')][1:]
    compared = same = 0
    differing, failures = [], []
    pictures = shown = 0
    for row in rows:
        name, features, lo_ok = row[0], row[4], row[5]
        path = os.path.join(args.corpus, name)
        text, error = run([args.varnoqc, 'text', path], args.timeout)
        if error:
            failures.append((name, error))
            continue
        if not args.no_pictures:
            listing, error = run([args.varnoqc, 'pictures', path], args.timeout)
            if error:
                failures.append((name, 'pictures: ' + error))
            else:
                last = listing.strip().splitlines()[-1]
                counts = [int(n) for n in re.findall(r'\d+', last)]
                if len(counts) == 2:
                    pictures += counts[0]
                    shown += counts[1]
        if lo_ok != 'yes' or 'malformed' in features.split(','):
            continue
        compared += 1
        reference = open(path + '.lo.txt', encoding='utf-8-sig').read()
        ours, theirs = normalise(text, symbols), normalise(reference, symbols)
        if ours == theirs:
            same += 1
        else:
            differing.append((name, first_difference(ours, theirs)))

    print('files read: %d, failed or hung: %d' % (len(rows), len(failures)))
    for name, error in failures:
        print('  FAILED %s: %s' % (name, error))
    print('same text as LibreOffice: %d of %d (%.1f %%)' % (same, compared, 100.0 * same / max(compared, 1)))
    for name, difference in differing:
        print('  differs %s  %s' % (name, difference))
    if not args.no_pictures:
        print('pictures and objects: %d, shown: %d' % (pictures, shown))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
