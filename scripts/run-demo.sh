#!/usr/bin/env bash
# Installs what is missing, builds, stages the demo base folder next to the
# programs and starts Varnoq on it.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_packages
BUILD="$VARNOQ_ROOT/build"
VARNOQ_TARGETS="varnoq varnoqc stage_base" build_varnoq "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo
BASE="$BUILD/bin"
echo "== Base folder: $BASE"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$BASE/varnoq" "$@"
fi

echo "Нет графического экрана (DISPLAY не задан): билеты демонстрационного проекта"
echo "составляются из командной строки."
"$BASE/varnoqc" compile "$BASE/Projects/Демо.zpj" --base "$BASE"
echo "Первые строки билетов:"
"$BASE/varnoqc" text "$BASE/Tickets/ЭКЗАМЕНАЦИОННЫЙ БИЛЕТ.vop" | head -n 16 || true
echo "Чтобы открыть окно программы без экрана, запустите её под Xvfb:"
echo "  xvfb-run -a \"$BASE/varnoq\""
