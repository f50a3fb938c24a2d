#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test. The last line is ctest's summary.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_packages
BUILD="$VARNOQ_ROOT/build-tests"
build_varnoq "$BUILD" -DCMAKE_BUILD_TYPE=Debug -DVARNOQ_SANITIZE=ON

# No display is needed: widgets render offscreen, and Qt gets a private
# runtime folder instead of complaining about a missing one.
export QT_QPA_PLATFORM=offscreen
XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
export XDG_RUNTIME_DIR
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$VARNOQ_ROOT/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

cd "$BUILD"
ctest --output-on-failure --parallel "$(nproc)" --timeout 900
