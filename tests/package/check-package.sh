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
[ -f "$build/package-demo/Projects/Демо.zpj" ] \
  || { echo "SKIP: the packaged demo is not written (target package_data)"; exit 77; }
# CPack's DEB generator runs `file` on every program it packs.
for tool in file dpkg-deb; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

started=$(date +%s)
# tar inside CPack needs a UTF-8 locale for the demo's Russian file names.
if ! (cd "$build" && LC_ALL=C.UTF-8 cpack -G DEB -B "$work/pkg" -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip \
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
            ./usr/share/varnoq/demo/Vops/Алгебра.vop ./usr/share/varnoq/demo/Tickets/ \
            ./usr/share/doc/varnoq/copyright ./usr/share/doc/varnoq/changelog.gz \
            ./usr/share/man/man1/varnoq.1.gz ./usr/share/man/man1/varnoqc.1.gz \
            ./usr/share/man/ru/man1/varnoq.1.gz ./usr/share/man/ru/man1/varnoqc.1.gz; do
  grep -qxF "$path" "$work/list" || fail "the package lacks $path"
done
# Nothing of the build comes along: no tests, no benchmarks, no libraries.
if grep -v -e '^./usr/bin/varnoqc\?$' -e '^./usr/share/' -e '^./usr/$' -e '^./usr/bin/$' -e '^./$' \
     "$work/list"; then
  fail "the package holds more than the programs and their data"
fi
depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
# Libraries from dpkg-shlibdeps; what the program loads by name at run time
# (Russian dialog buttons, the metric twins of the Windows fonts) even where
# recommended packages are not installed.
for lib in libqt6core6 libqt6gui6 libqt6widgets6 libc6 libqt6svg6 qt6-translations-l10n \
           fonts-liberation2; do
  case "$depends" in *"$lib"*) ;; *) fail "Depends lacks $lib";; esac
done
description=$(dpkg-deb --field "$deb" Description)
if grep -q '^ *;' <<<"$description"; then fail "description lines start with ';'"; fi

if command -v lintian >/dev/null; then
  # This package is built for the tests (debugging build, not stripped); the
  # release package of make-package.sh is checked without these exceptions.
  lintian --suppress-tags unstripped-binary-or-object,hardening-no-bindnow,hardening-no-fortify-functions \
    "$deb" >"$work/lintian" 2>&1 || true
  grep -E '^[EWI]: ' "$work/lintian" || true
  if grep -E '^[EW]: ' "$work/lintian"; then fail "lintian has errors or warnings"; fi
else
  echo "lintian is not installed: the package is not checked with it"
fi

dpkg-deb -x "$deb" "$work/root"
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net \
    "$work/root/usr/share/metainfo/example.korvella.varnoq.metainfo.xml" >/dev/null \
    || fail "the AppStream metadata does not validate"
fi

demo="$work/root/usr/share/varnoq/demo"
# The packaged demo names its files relative to its base folder, wherever the
# build was: no build path, and the same package whoever builds it.
if grep -qaF "$build" "$demo/Projects/Демо.zpj" "$demo/Varnoq.dat"; then
  fail "the packaged demo names the build folder"
fi

home="$work/home"
mkdir "$home"
run() {
  env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$home" "$work/root/usr/bin/varnoqc" "$@"
}
# Commands that do not work in the personal base folder do not make it.
run --help >/dev/null || fail "varnoqc --help"
run count "$demo/Vops/Алгебра.vop" >/dev/null || fail "varnoqc count"
mkdir "$work/other"
run pages "$demo/Vops/Алгебра.vop" --base "$work/other" >/dev/null 2>"$work/err" \
  || { cat "$work/err" >&2; fail "varnoqc pages --base"; }
[ ! -e "$home/Varnoq" ] || fail "~/Varnoq was made by a command that does not need it"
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

# A base folder deleted since is noticed and made again, and the user told.
rm -rf "$home/Varnoq"
run base >"$work/out" 2>"$work/err" || { cat "$work/err" >&2; fail "varnoqc base after rm"; }
grep -q "Базовая папка «$home/Varnoq» не найдена и создана заново" "$work/err" \
  || fail "a lost base folder is not announced: $(cat "$work/err")"
run compile "$home/Varnoq/Projects/Демо.zpj" --seed 7 >"$work/out" 2>"$work/err" \
  || { cat "$work/out" "$work/err" >&2; fail "the demo does not compile in the new folder"; }
echo "PASS"
