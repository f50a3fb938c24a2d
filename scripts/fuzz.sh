#!/bin/sh
# Builds the libFuzzer targets with clang-14 and AddressSanitizer/UBSan in
# build-fuzz/ and runs one of them for a while, seeded with a corpus. (The
# test build runs each target once over its seeds: tests fuzz_*_seeds.)
#
#   scripts/fuzz.sh TARGET SECONDS [extra libFuzzer options...]
#   TARGET: fuzz_rtf_reader (seeded with ../shared/rtf-corpus and tests/data/rtf),
#           fuzz_records (seeded with project and options files varnoqc writes),
#           fuzz_metafile (seeded with tests/data/metafile and the pictures
#           scripts/extract_metafiles.py pulls out of the RTF files),
#           fuzz_pict (seeded by scripts/extract_pict_seeds.py),
#           fuzz_plain_text (seeded with tests/data and the corpus's RTF and text),
#           fuzz_formula_reader (seeded with tests/data/formula),
#           fuzz_linear_notation (seeded with fuzz/seeds/linear_notation),
#           fuzz_docx_reader, fuzz_odt_reader (seeded with tests/data/package:
#           each file whole and its main XML part alone),
#           fuzz_lock_file (seeded with fuzz/seeds/lock_file),
#           fuzz_draw_record (seeded with fuzz/seeds/draw_record),
#           fuzz_question_reader (seeded with the demo's and the tests'
#           question files),
#           fuzz_xml_tree (seeded with fuzz/seeds/xml_tree and the XML parts
#           of tests/data/package)
#
# Findings land in build-fuzz/findings/TARGET/; the grown corpus stays in
# build-fuzz/corpus/TARGET/ for the next run. Folders among the extra
# arguments are read as more seeds: libFuzzer writes what it finds into the
# first folder it is given, which is always ours.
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
tools=""
case $target in
fuzz_records) tools=varnoqc ;;
esac
cmake --build "$build" --target "$target" $tools

corpus=$build/corpus/$target
findings=$build/findings/$target
mkdir -p "$corpus" "$findings"
seeds=""
maxlen=65536
extra=""
case $target in
fuzz_rtf_reader)
    seeds="$repo/tests/data/rtf"
    [ -d "$repo/../shared/rtf-corpus" ] && seeds="$seeds $repo/../shared/rtf-corpus"
    maxlen=65536
    ;;
fuzz_records)
    # Up to two project records: a file of several records is valid too.
    # Real records from varnoqc, a project with all fifteen files listed
    # among them: grown from short inputs, the fuzzer never reaches the file
    # list (offset 267) or most of the options, so the length stays free.
    seeded=$build/seeds/records
    rm -rf "$seeded"
    mkdir -p "$seeded"
    varnoqc=$build/bin/varnoqc
    vops=$repo/resources/base/Vops
    adds=""
    for f in "$vops"/*.vop; do adds="$adds --add $f"; done
    QT_QPA_PLATFORM=offscreen "$varnoqc" project new "$seeded/demo.zpj" --base "$repo/resources/base" \
        --set UseTemplate=true --set TicketCount=10 --set QuestionCount=3 --set TicketsPerPage=2 \
        $adds
    # Paths as a project made on Windows stores them, every row of the list.
    adds=""
    for i in $(seq 1 15); do adds="$adds --add C:\\Вопросы\\Раздел_$i.vop"; done
    QT_QPA_PLATFORM=offscreen "$varnoqc" project new "$seeded/full.zpj" --base "$repo/resources/base" \
        --set OneFile=true --set UseColor=true --set FontStyle=BoldItalic --set FontColor=255 \
        --set FontName=Arial --set TicketCaption="Билет по физике" --set LIndent=30 $adds
    QT_QPA_PLATFORM=offscreen "$varnoqc" options new "$seeded/Varnoq.dat" --set StartLoad=true \
        --set LastProject="$seeded/demo.zpj"
    cp "$seeded"/* "$corpus/"
    maxlen=8222
    extra="-len_control=0"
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
    # The first byte picks the player (odd: EMF) and the output size.
    seeded=$build/seeds/metafile
    rm -rf "$seeded"
    python3 "$repo/scripts/extract_metafiles.py" "$seeded" "$repo/tests/data/rtf" \
        $( [ -d "$repo/../shared/rtf-corpus" ] && echo "$repo/../shared/rtf-corpus" ) >/dev/null
    for f in "$seeded"/*.wmf "$seeded"/*.emf "$repo"/tests/data/metafile/*.wmf \
        "$repo"/tests/data/metafile/*.emf; do
        [ -f "$f" ] || continue
        mode='\000'; [ "${f##*.}" = emf ] && mode='\001'
        { printf "$mode"; cat "$f"; } > "$corpus/$(echo "$f" | md5sum | cut -c1-16).${f##*.}"
    done
    maxlen=131072
    ;;
fuzz_lock_file|fuzz_draw_record)
    name=${target#fuzz_}
    cp "$repo"/fuzz/seeds/$name/* "$corpus/"
    maxlen=4096
    ;;
fuzz_question_reader)
    for f in "$repo"/resources/base/Vops/*.vop "$repo"/tests/data/settings/Vops/*.vop \
        "$repo"/tests/data/compiler/*.rtf; do
        cp "$f" "$corpus/$(echo "$f" | md5sum | cut -c1-16).${f##*.}"
    done
    maxlen=65536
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
    -rss_limit_mb=3072 -max_len=$maxlen -artifact_prefix="$findings/" $extra "$corpus" "$@"
