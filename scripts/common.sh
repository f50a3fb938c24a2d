# Shared by the set-up scripts: installs what is missing and builds.
# Sourced, not run.
set -euo pipefail

VARNOQ_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Our file names are Russian (Демо.zpj, Алгебра.vop): tar inside CPack, CMake
# and the tools the tests read from all need a UTF-8 locale to handle them. A
# fresh root as root has none (LANG unset, the C locale); C.UTF-8 is always
# there. A UTF-8 locale the user already has is kept. LANG comes first, as
# most shells have it: ccache keys its entries on the locale variables too.
if [ "$(locale charmap 2>/dev/null || true)" != UTF-8 ]; then
  export LANG=C.UTF-8
  [ "$(locale charmap 2>/dev/null || true)" = UTF-8 ] || export LC_ALL=C.UTF-8
fi

# Everything the program, its build and its tests need, from Debian 12.
VARNOQ_PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-svg-dev qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
  libgl-dev libharfbuzz-dev fonts-liberation2 fonts-dejavu-core fonts-texgyre-math xvfb xauth
  poppler-utils qpdf cups-daemon cups-client zlib1g-dev
  # Formulas are checked against LibreOffice for real (its formula module too).
  python3 libreoffice-writer-nogui libreoffice-math-nogui
  # The Debian package: dependencies from dpkg-shlibdeps (CPack's DEB
  # generator also needs `file`), checked metadata, lintian.
  dpkg-dev file appstream desktop-file-utils lintian
  # Word and OpenDocument question files are ZIP packages.
  libquazip1-qt6-dev libquazip1-qt6-1
  # The parts' XML reader is fuzzed against expat.
  libexpat1-dev
  # Spelling: the library and the dictionaries Linux office programs use.
  libhunspell-dev hunspell-ru hunspell-en-us
)

# Runs a command as root: directly when we are root (a minimal Debian has no
# sudo), through sudo otherwise; without either it says what to do and stops.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo "$@"
  else
    {
      echo "Нужно установить пакеты Debian, а для этого нужны права root, и команды sudo нет."
      echo "Запустите эту команду от имени root (например, войдите через «su -»)"
      echo "или попросите администратора выполнить:"
      echo "  apt-get update && apt-get install -y --no-install-recommends ${VARNOQ_MISSING[*]}"
      echo "Packages are missing and installing them needs root; there is no sudo."
      echo "Run this command as root (su -) or have the packages above installed."
    } >&2
    exit 1
  fi
}

install_packages() {
  local missing=()
  for p in "${VARNOQ_PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  VARNOQ_MISSING=("${missing[@]}")
  if [ ${#missing[@]} -gt 0 ]; then
    echo "== Installing: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# build_varnoq BUILD_DIR [cmake options...]; VARNOQ_TARGETS limits what is built.
build_varnoq() {
  local dir=$1
  shift
  echo "== Building in $dir"
  cmake -S "$VARNOQ_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
  local targets=()
  for t in ${VARNOQ_TARGETS:-}; do targets+=(--target "$t"); done
  cmake --build "$dir" --parallel "$(nproc)" "${targets[@]}"
}
