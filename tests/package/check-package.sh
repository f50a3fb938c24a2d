#!/usr/bin/env bash
# check-package.sh BUILD_DIR
# Packs the build with CPack, checks what the package holds, unpacks it into
# a temporary root and runs its varnoqc there with an empty home: the base
# folder ~/Varnoq is made from the demo, recorded, announced once, and the
# demo project compiles in it.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

for program in varnoq varnoqc; do
  [ -x "$build/bin/$program" ] || { echo "SKIP: $program is not built"; exit 77; }
done

started=$(date +%s)
if ! (cd "$build" && cpack -G DEB -B "$work/pkg" -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip \
        -D CPACK_STRIP_FILES=OFF >"$work/cpack.log" 2>&1); then
  cat "$work/cpack.log" >&2
  fail "cpack did not make the package"
fi
deb=$(ls "$work"/pkg/varnoq_*.deb)
echo "packed $(basename "$deb") in $(( $(date +%s) - started )) s"

dpkg-deb -c "$deb" | awk '{print $6}' >"$work/list"
for path in ./usr/bin/varnoq ./usr/bin/varnoqc ./usr/share/applications/varnoq.desktop \
            ./usr/share/mime/packages/varnoq.xml ./usr/share/icons/hicolor/scalable/apps/varnoq.svg \
            ./usr/share/metainfo/example.korvella.varnoq.metainfo.xml \
            ./usr/share/varnoq/demo/Varnoq.dat ./usr/share/varnoq/demo/Projects/Демо.zpj \
            ./usr/share/varnoq/demo/Shablons/DEMO.hbl ./usr/share/varnoq/demo/Help/index.html \
            ./usr/share/varnoq/demo/Vops/Алгебра.vop ./usr/share/varnoq/demo/Tickets/; do
  grep -qxF "$path" "$work/list" || fail "the package lacks $path"
done
# Nothing of the build comes along: no tests, no benchmarks, no libraries.
if grep -v -e '^./usr/bin/varnoqc\?$' -e '^./usr/share/' -e '^./usr/$' -e '^./usr/bin/$' -e '^./$' \
     "$work/list"; then
  fail "the package holds more than the programs and their data"
fi
depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
for lib in libqt6core6 libqt6gui6 libqt6widgets6 libc6; do
  case "$depends" in *"$lib"*) ;; *) fail "Depends lacks $lib (dpkg-shlibdeps)";; esac
done

dpkg-deb -x "$deb" "$work/root"
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net \
    "$work/root/usr/share/metainfo/example.korvella.varnoq.metainfo.xml" >/dev/null \
    || fail "the AppStream metadata does not validate"
fi

home="$work/home"
mkdir "$home"
run() {
  env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$home" "$work/root/usr/bin/varnoqc" "$@"
}
run base >"$work/out" 2>"$work/err" || { cat "$work/err" >&2; fail "varnoqc base"; }
[ "$(cat "$work/out")" = "$home/Varnoq/" ] || fail "base folder: $(cat "$work/out")"
grep -q "Создана базовая папка «$home/Varnoq»" "$work/err" || fail "not announced: $(cat "$work/err")"
for sub in Vops Projects Tickets Shablons Help; do
  [ -d "$home/Varnoq/$sub" ] || fail "$sub was not made"
done
grep -q "^InstallPath=$home/Varnoq$" "$home/.config/Korvella/Varnoq.conf" \
  || fail "InstallPath was not recorded"
# The user's copies may be written; the demo stays as installed.
[ -w "$home/Varnoq/Vops/Алгебра.vop" ] || fail "the copied question file is read-only"

# Said once: a second start is silent.
run base >"$work/out" 2>"$work/err"
[ ! -s "$work/err" ] || fail "announced twice: $(cat "$work/err")"

run compile "$home/Varnoq/Projects/Демо.zpj" --seed 7 >"$work/out" 2>"$work/err" \
  || { cat "$work/out" "$work/err" >&2; fail "the demo does not compile"; }
ls "$home/Varnoq/Tickets/"*.vop >/dev/null 2>&1 || fail "no tickets were written"
# The demo project names the user's copies, not the folder it was made in.
run project show "$home/Varnoq/Projects/Демо.zpj" >"$work/project"
grep -q "$home/Varnoq/Vops/" "$work/project" || fail "the project does not name the copies"
if grep -q "$build" "$work/project"; then fail "the project names the build folder"; fi
echo "PASS"
