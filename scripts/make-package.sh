#!/usr/bin/env bash
# Builds the Debian package varnoq_VERSION_ARCH.deb in the source folder:
# a release build of the two programs and the demo base folder in
# build-package/, then CPack's DEB generator (dependencies computed by
# dpkg-shlibdeps). Install it with
#   apt-get install ./varnoq_*.deb
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_packages
BUILD="$VARNOQ_ROOT/build-package"
VARNOQ_TARGETS="varnoq varnoqc stage_base" \
  build_varnoq "$BUILD" -DCMAKE_BUILD_TYPE=Release -DVARNOQ_BENCH=OFF -DVARNOQ_SANITIZE=OFF

echo "== Checking the AppStream metadata"
appstreamcli validate --no-net "$VARNOQ_ROOT/resources/varnoq.metainfo.xml"
desktop-file-validate "$VARNOQ_ROOT/resources/varnoq.desktop"

echo "== Packing"
rm -f "$BUILD"/varnoq_*.deb
(cd "$BUILD" && cpack -G DEB >/dev/null)
deb=$(ls "$BUILD"/varnoq_*.deb)
cp "$deb" "$VARNOQ_ROOT/"
deb="$VARNOQ_ROOT/$(basename "$deb")"
dpkg-deb --field "$deb" Package Version Architecture Depends Recommends
echo "== $deb"
