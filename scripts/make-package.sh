#!/usr/bin/env bash
# Builds the Debian package varnoq_VERSION_ARCH.deb in the source folder:
# a release build of the two programs and the demo base folder in
# build-package/, then CPack's DEB generator (dependencies computed by
# dpkg-shlibdeps), then lintian. Install it with
#   apt-get install ./varnoq_*.deb
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_packages
cd "$VARNOQ_ROOT"
BUILD="$VARNOQ_ROOT/build-package"
# Debian's hardening flags (fortified functions, read-only relocations bound
# at start); the build paths are mapped away in the debugging information.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
cflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
VARNOQ_TARGETS="varnoq varnoqc stage_base package_data" \
  build_varnoq "$BUILD" -DCMAKE_BUILD_TYPE=Release -DVARNOQ_BENCH=OFF -DVARNOQ_SANITIZE=OFF \
  "-DCMAKE_CXX_FLAGS=$cxxflags" "-DCMAKE_C_FLAGS=$cflags" "-DCMAKE_EXE_LINKER_FLAGS=$ldflags"

echo "== Checking the AppStream metadata and the desktop entry"
appstreamcli validate --no-net "$VARNOQ_ROOT/resources/varnoq.metainfo.xml"
desktop-file-validate "$VARNOQ_ROOT/resources/varnoq.desktop"

echo "== Packing"
rm -f "$BUILD"/varnoq_*.deb
# tar inside CPack needs a UTF-8 locale for the demo's Russian file names.
(cd "$BUILD" && LC_ALL=C.UTF-8 cpack -G DEB >"$BUILD/cpack.log" 2>&1) || {
  cat "$BUILD/cpack.log" >&2
  exit 1
}
deb=$(ls "$BUILD"/varnoq_*.deb)
cp "$deb" "$VARNOQ_ROOT/"
deb="$VARNOQ_ROOT/$(basename "$deb")"
dpkg-deb --field "$deb" Package Version Architecture Depends Recommends

echo "== lintian"
lintian --info "$deb"
echo "== $deb"
