#!/usr/bin/env bash
# Cross-check of the RTF writer against LibreOffice, outside the test suite:
# every file is converted by `varnoqc convert` to RTF, then LibreOffice reads
# the original and our copy and exports both as UTF-8 text; the two texts must
# match once runs of white space are one blank. LibreOffice's reading of the
# original is the reference, so a difference is what our writing changed.
# What the text leaves out is compared too, from the flat ODT LibreOffice saves
# of both: formulas (as formula objects), headers, footers and notes, and the
# counts of tables, cells, cells merged away, sections (page styles the text
# switches to) and headers and footers (scripts/lo-kept-content.py); the
# program does not show all of them, but a copy it saved must still have them.
#
#   scripts/lo-roundtrip.sh [-b BUILD_DIR] [FILE...]
#
# Without files: the demo question files, a file with every kind of formatting
# the writer handles, a question file with a formula, a header, a footer and a
# footnote, and a handful of Cyrillic files and files with notes and headers
# of the shared corpus.
# Needs soffice (Debian: libreoffice-writer-nogui) and python3. Exit status 1 on a difference,
# 77 without soffice.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build
if [[ ${1:-} == -b ]]; then
    build=$2
    shift 2
fi
varnoqc=$build/bin/varnoqc
[[ -x $varnoqc ]] || { echo "no $varnoqc: build the varnoqc target first" >&2; exit 2; }
# Without LibreOffice there is nothing to compare with: 77, which CTest counts as skipped.
command -v soffice >/dev/null || { echo "soffice not found (apt-get install libreoffice-writer-nogui)" >&2; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in" "$work/ours" "$work/lo-in" "$work/lo-ours" "$work/profile"

# Everything the writer writes, with Cyrillic in cp1251 and characters outside it.
cat >"$work/in/features.rtf" <<'EOF'
{\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\froman\fcharset204 Times New Roman;}{\f1\fswiss\fcharset204 Arial;}{\f2\ftech\fcharset2 Symbol;}}
{\colortbl;\red255\green0\blue0;\red255\green255\blue0;}
\pard\qc\fs28\b \'c1\'e8\'eb\'e5\'f2 \'b9 1\b0\fs24\par
\pard\qj\li360\ri360\fi-360\sb120\sa120\sl360\slmult1 1.\tab \'d7\'e5\'ec\'f3 \'f0\'e0\'e2\'ed\'e0 \i x\i0\super 2\nosupersub  + \i y\i0\sub 1\nosupersub ?\line \ul \'ee\'f2\'e2\'e5\'f2\ulnone , \strike \'ed\'e5\'f2\strike0 , \cf1 \'ea\'f0\'e0\'f1\'ed\'fb\'e9\cf0 , \highlight2 \'ec\'e0\'f0\'ea\'e5\'f0\highlight0\par
\pard\qr\f1 \'c3\'f0\'e5\'f7\'e5\'f1\'ea\'e8\'e5: \u945?\u946? \f2 \'61\'62\f1  \u8804? \u8734? \'ab\'97\'bb \'b9\f0\par
\pard \{\'f1\'ea\'ee\'e1\'EA\'e8\} \\ \'ea\'ee\'ed\'e5\'f6}
EOF

files=("$@")
if [[ ${#files[@]} -eq 0 ]]; then
    files=("$work/in/features.rtf" "$here/tests/data/rtf/kept-content-question.rtf"
           "$here/tests/data/rtf/word-lists.rtf" "$here/tests/data/rtf/libreoffice-lists.rtf"
           "$here/tests/data/rtf/word-sections.rtf" "$here/tests/data/rtf/libreoffice-sections.rtf"
           "$here/tests/data/rtf/libreoffice-tables.rtf" "$here/tests/data/rtf/word-nested-table.rtf")
    for f in "$here"/resources/base/Vops/*.vop "$here"/resources/base/Shablons/*.hbl; do
        [[ -f $f ]] && files+=("$f")
    done
    corpus=${VARNOQ_RTF_CORPUS:-$here/../shared/rtf-corpus}
    for f in Alinto__sogo/mini_russian.rtf GetEnvy__Envy/Russian.rtf \
             bbottema__rtf-to-html/complex-test.rtf bbottema__rtf-to-html/russian-test.rtf \
             c00kiemon5ter__rtf2latex2e/russian-short.rtf erdomke__RtfPipe/utf8.rtf \
             joshy__striprtf/bytes.rtf ivan386__Shareaza/russian.rtf GetEnvy__Envy/Serbian.rtf \
             KDE__qrtfreader/test_libreoffice_cyrillic.rtf LibreOffice__core/fdo68076.rtf \
             jgm__pandoc/footnote.rtf erdomke__RtfPipe/footnotes.rtf AbiWord__abiword-testsuite/guadec-4.rtf \
             erdomke__RtfPipe/Issue50-1.rtf jgm__pandoc/table_nested.rtf c00kiemon5ter__rtf2latex2e/table.rtf \
             c00kiemon5ter__rtf2latex2e/test.rtf apache__tika/testRTFVarious.rtf; do
        [[ -f $corpus/$f ]] && files+=("$corpus/$f")
    done
fi

# Plain names for LibreOffice (it names its output after the input).
i=0
declare -a names
for f in "${files[@]}"; do
    i=$((i + 1))
    name=$(printf 'f%03d' "$i")
    names+=("$name")
    cp "$f" "$work/lo-in/$name.rtf"
    "$varnoqc" convert "$f" "$work/ours/$name.rtf"
done

lo() {
    soffice -env:UserInstallation=file://"$work/profile" --headless \
        --convert-to "$1" --outdir "$2" "${@:3}" >/dev/null 2>&1 || true
}
for to in 'txt:Text (encoded):UTF8' fodt; do
    lo "$to" "$work/lo-in" "$work"/lo-in/*.rtf
    lo "$to" "$work/lo-ours" "$work"/ours/*.rtf
done

# LibreOffice's text without its byte-order mark, every run of white space
# (line ends, nbsp, and the U+2006 it writes for repeated blanks) one blank.
# LibreOffice keeps text in the Symbol font as the font's private-use codes,
# while a bullet it makes for a list is U+2022; we read both as U+2022 and
# write it in Symbol as Word does, so the two bullets count as one.
normal() {
    python3 -c 'import re, sys; print(re.sub(r"\s+", " ", open(sys.argv[1], encoding="utf-8-sig").read()).replace("\uf0b7", "\u2022").strip())' "$1"
}

# Files whose original LibreOffice reads wrongly, and how.
declare -A known=(
    [erdomke__RtfPipe/footnotes.rtf]="LibreOffice numbers an endnote of the original 0; our copy's automatic numbers read 3 and 4"
    [erdomke__RtfPipe/Issue50-1.rtf]="LibreOffice splits the original's tables where rows change their cell edges and puts them on a finer column grid (13 tables, 177 cells, 149 merged away); our copy has 11, 180 and 60, with the same text"
    [AbiWord__abiword-testsuite/guadec-4.rtf]="the row that holds the nested table has five cells and four \\cellx; LibreOffice drops the fifth and spans the fourth over the grid (11 tables, 339 cells, 45 merged away), our copy keeps it (11, 341, 55), with the same text"
    [c00kiemon5ter__rtf2latex2e/table.rtf]="LibreOffice leaves out the original's Symbol-font letters (mu); our copy writes them as the Greek letters they are"
    [c00kiemon5ter__rtf2latex2e/test.rtf]="LibreOffice leaves out the original's Symbol-font letters and signs; our copy writes them as the characters they are"
    [apache__tika/testRTFVarious.rtf]="LibreOffice's text of the original leaves out a text box; we keep its text in the paragraph"
)

same=0
differ=0
for k in "${!names[@]}"; do
    name=${names[$k]}
    file=${files[$k]}
    a=$work/lo-in/$name.txt
    b=$work/lo-ours/$name.txt
    if [[ ! -f $a ]]; then
        echo "SKIP  $file (LibreOffice cannot read the original)"
        continue
    fi
    if [[ ! -f $b ]]; then
        echo "DIFF  $file: LibreOffice cannot read our copy"
        differ=$((differ + 1))
        continue
    fi
    ka=$work/lo-in/$name.kept
    kb=$work/lo-ours/$name.kept
    python3 "$here/scripts/lo-kept-content.py" "$work/lo-in/$name.fodt" >"$ka" 2>/dev/null || : >"$ka"
    python3 "$here/scripts/lo-kept-content.py" "$work/lo-ours/$name.fodt" >"$kb" 2>/dev/null || : >"$kb"
    if [[ $(normal "$a") == "$(normal "$b")" ]] && cmp -s "$ka" "$kb"; then
        echo "SAME  $file ($(wc -c <"$a") bytes of text; formulas, headers, footers, notes: $(wc -l <"$kb"))"
        sed 's/^/      /' "$kb"
        same=$((same + 1))
    else
        why=""
        for k in "${!known[@]}"; do
            [[ $file == */"$k" ]] && why=${known[$k]}
        done
        if [[ -n $why ]]; then
            echo "KNOWN $file: $why"
        else
            echo "DIFF  $file"
            differ=$((differ + 1))
        fi
        diff <(normal "$a" | tr ' ' '\n') <(normal "$b" | tr ' ' '\n') | head -10 || true
        diff "$ka" "$kb" | head -10 || true
    fi
done
echo "LibreOffice reads our copy with the same text: $same, differently: $differ"
[[ $differ -eq 0 ]]
