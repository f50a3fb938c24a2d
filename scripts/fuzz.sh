#!/bin/sh
# Builds the libFuzzer targets with clang-14 and AddressSanitizer/UBSan in
# build-fuzz/ and runs one of them for a while, seeded with a corpus. (The
# test build runs each target once over its seeds: tests fuzz_*_seeds.)
#
#   scripts/fuzz.sh TARGET SECONDS [extra libFuzzer options...]
#   TARGET: fuzz_rtf_reader (seeded with ../shared/rtf-corpus and tests/data/rtf),
#           fuzz_records, fuzz_metafile,
#           fuzz_pict (seeded by scripts/extract_pict_seeds.py),
#           fuzz_plain_text (seeded with tests/data and the corpus's RTF and text),
#           fuzz_formula_reader (seeded with tests/data/formula),
#           fuzz_linear_notation (seeded with fuzz/seeds/linear_notation),
#           fuzz_docx_reader, fuzz_odt_reader (seeded with tests/data/package:
#           each file whole and its main XML part alone)
#           fuzz_xml_tree (seeded with fuzz/seeds/xml_tree and the XML parts
#           of tests/data/package)
#
# Findings land in build-fuzz/findings/TARGET/; the grown corpus stays in
# build-fuzz/corpus/TARGET/ for the next run.
set -eu
target=${1:?target}
seconds=${2:?seconds}
shift 2
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$repo/build-fuzz

if [ ! -f "$build/CMakeCache.txt" ]; then
    CC=clang-14 CXX=clang++-14 cmake -S "$repo" -B "$build" -G Ninja \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNOQ_FUZZ=ON -DVARNOQ_BENCH=OFF \
        -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
fi
cmake --build "$build" --target "$target"

corpus=$build/corpus/$target
findings=$build/findings/$target
mkdir -p "$corpus" "$findings"
seeds=""
maxlen=65536
case $target in
fuzz_rtf_reader)
    seeds="$repo/tests/data/rtf"
    [ -d "$repo/../shared/rtf-corpus" ] && seeds="$seeds $repo/../shared/rtf-corpus"
    maxlen=65536
    ;;
fuzz_records)
    # Up to two project records: a file of several records is valid too.
    maxlen=8222
    ;;
fuzz_pict)
    # Formula pictures are a few KB; the bitmaps built by the script smaller.
    python3 "$repo/scripts/extract_pict_seeds.py" "$build/seeds/pict" \
        $( [ -d "$repo/../shared/rtf-corpus" ] && echo "$repo/../shared/rtf-corpus" )
    cp "$build"/seeds/pict/*.pict "$corpus/"
    maxlen=16384
    ;;
fuzz_plain_text)
    # Question files as the program meets them: RTF, and plain text in both
    # encodings.
    seeds="$repo/tests/data"
    [ -d "$repo/../shared/rtf-corpus" ] && seeds="$seeds $repo/../shared/rtf-corpus"
    maxlen=16384
    ;;
fuzz_metafile)
    ;;
fuzz_docx_reader|fuzz_odt_reader)
    # An odd first byte: the archive whole; an even one: the main part,
    # which the target wraps into a package itself.
    ext=${target#fuzz_}; ext=${ext%_reader}
    part=word/document.xml; [ "$ext" = odt ] && part=content.xml
    for f in "$repo"/tests/data/package/*."$ext"; do
        name=$(basename "$f")
        { printf '\001'; cat "$f"; } > "$corpus/whole-$name"
        { printf '\000'; unzip -p "$f" "$part"; } > "$corpus/part-$name"
    done
    maxlen=262144
    ;;
fuzz_xml_tree)
    cp "$repo"/fuzz/seeds/xml_tree/*.xml "$corpus/"
    for f in "$repo"/tests/data/package/*.docx "$repo"/tests/data/package/*.odt; do
        unzip -Z1 "$f" | grep -E '\.(xml|rels)$' | while read -r part; do
            # unzip takes names as patterns: "[Content_Types].xml" needs its brackets escaped.
            unzip -p "$f" "$(printf '%s' "$part" | sed 's/[][*?]/\\&/g')" \
                > "$corpus/$(basename "$f")-$(echo "$part" | tr '/ ' '__')"
        done
    done
    maxlen=65536
    ;;
fuzz_formula_reader)
    seeds="$repo/tests/data/formula"
    maxlen=8192
    ;;
fuzz_linear_notation)
    # Every construct of the notation, one seed a file (the test build runs
    # them too).
    cp "$repo"/fuzz/seeds/linear_notation/*.txt "$corpus/"
    maxlen=2048
    ;;
*)
    echo "unknown target: $target" >&2
    exit 2
    ;;
esac
# Seed folders hold other files too (LibreOffice's readings, manifests); only
# RTF goes in, and for the plain-text target text files too.
pattern='\.(rtf|RTF)$'
[ "$target" = fuzz_plain_text ] && pattern='\.(rtf|RTF|txt|TXT|vop)$'
for dir in $seeds; do
    find "$dir" -type f | grep -E "$pattern" | while read -r f; do
        cp "$f" "$corpus/$(echo "$f" | md5sum | cut -c1-16).${f##*.}"
    done
done

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:allocator_may_return_null=1}
# libFuzzer stops itself after max_total_time; timeout is the guard if it does not.
timeout $((seconds + 120)) "$build/bin/$target" -max_total_time="$seconds" -timeout=20 \
    -rss_limit_mb=3072 -max_len=$maxlen -artifact_prefix="$findings/" "$@" "$corpus"
