#!/bin/bash
# Checks the .docx and .odt writers against LibreOffice: each fixture of
# tests/data/package is written by varnoqc into every package format (as it
# is, and across formats, so that both the kept package and a new one are
# checked), LibreOffice reads the original and each copy, and what it read
# is compared: paragraph texts, tables, list items, pictures, formulas, notes.
#
#   scripts/package-interop.sh [BUILD_DIR]     (default: build)
#
# Needs soffice (libreoffice-writer-nogui, libreoffice-math-nogui).
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build}
varnoqc=$build/bin/varnoqc
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
profile="-env:UserInstallation=file://$work/profile"

read_with_lo() { # FILE OUTDIR -> OUTDIR/NAME.fodt
    mkdir -p "$2"
    soffice "$profile" --headless --convert-to fodt --outdir "$2" "$1" >/dev/null 2>&1
}

status=0
for fixture in "$repo"/tests/data/package/*.docx "$repo"/tests/data/package/*.odt; do
    name=$(basename "$fixture")
    stem=${name%.*}
    read_with_lo "$fixture" "$work/original/$name"
    for target in docx odt; do
        copy="$work/copies/$name.$target"
        mkdir -p "$(dirname "$copy")"
        "$varnoqc" convert "$fixture" "$copy.$target"
        read_with_lo "$copy.$target" "$work/copy/$name.$target"
        if ! python3 "$repo/scripts/package_interop.py" "$work/original/$name/$stem.fodt" \
            "$work/copy/$name.$target/$(basename "$copy").fodt"; then
            echo "DIFFERS: $name -> .$target"
            status=1
        else
            echo "same: $name -> .$target"
        fi
    done
done
exit $status
