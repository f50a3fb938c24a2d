#!/bin/bash
# Renders every WMF/EMF picture of the RTF corpus with our player and with
# libwmf (wmf2gd) / libemf2svg (emf2svg-conv + rsvg-convert), for comparing
# the two: counts of pictures with ink, a report and contact sheets.
#
#   scripts/compare_metafiles.sh BUILD_DIR [CORPUS_DIR] [OUT_DIR]
#
# Needs the Debian packages libwmf-bin, emf2svg and librsvg2-bin for the
# other side; without them only our side is rendered.
set -euo pipefail
build=${1:?build dir with bin/metafile_compare}
here=$(cd "$(dirname "$0")/.." && pwd)
corpus=${2:-$here/../shared/rtf-corpus}
out=${3:-/tmp/metafile-compare}
mkdir -p "$out/pictures" "$out/other" "$out/ours"
python3 "$here/scripts/extract_metafiles.py" "$out/pictures" "$corpus"
for f in "$out"/pictures/*.wmf; do
  b=$(basename "$f" .wmf)
  if command -v wmf2gd >/dev/null; then
    timeout 20 wmf2gd -t png -o "$out/other/$b.png" "$f" >/dev/null 2>&1 || true
  fi
done
for f in "$out"/pictures/*.emf; do
  b=$(basename "$f" .emf)
  if command -v emf2svg-conv >/dev/null && command -v rsvg-convert >/dev/null; then
    timeout 20 emf2svg-conv -i "$f" -o "$out/other/$b.svg" -w 800 -h 800 >/dev/null 2>&1 &&
      timeout 20 rsvg-convert -o "$out/other/$b.png" "$out/other/$b.svg" >/dev/null 2>&1 || true
  fi
done
QT_QPA_PLATFORM=offscreen "$build/bin/metafile_compare" "$out/pictures" "$out/other" "$out/ours"
echo "report: $out/ours/report.tsv, contact sheets: $out/ours/sheet-*.png"
