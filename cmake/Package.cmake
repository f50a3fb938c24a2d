# What an installed Varnoq is made of, and the Debian package (CPack, DEB)
# that carries it: the two programs under /usr/bin, the desktop entry, MIME
# types and icon (installed by src/app), the AppStream metadata, and the demo
# base folder with its help as read-only data under /usr/share/varnoq/demo.
# An installed program copies the demo to ~/Varnoq on its first start.
include(GNUInstallDirs)

set(VARNOQ_DEMO_DESTINATION ${CMAKE_INSTALL_DATADIR}/varnoq/demo)
# The skeleton: question files, template, help, and the empty folders.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/base/
        DESTINATION ${VARNOQ_DEMO_DESTINATION}
        PATTERN ".gitkeep" EXCLUDE)
# The demo project and options, as the build staged them next to the programs.
install(FILES "${VARNOQ_BIN_DIR}/Projects/Демо.zpj"
        DESTINATION ${VARNOQ_DEMO_DESTINATION}/Projects)
install(FILES ${VARNOQ_BIN_DIR}/Varnoq.dat DESTINATION ${VARNOQ_DEMO_DESTINATION})
install(FILES ${PROJECT_SOURCE_DIR}/resources/varnoq.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        RENAME example.korvella.varnoq.metainfo.xml)

# `cpack` installs what is built and builds nothing itself: the package
# script builds the two programs and the staged demo first, so the tests and
# benchmarks are not built for a package.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON CACHE BOOL "" FORCE)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varnoq)
set(CPACK_PACKAGE_VENDOR Korvella)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Korvella <varnoq@korvella.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "examination tickets composed from question files")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "examination tickets composed from question files\n"
    "Varnoq composes examination tickets for teachers and examiners from rich-text\n"
    "question files: questions are drawn at random, framed by a template and printed\n"
    "several tickets to a sheet. The interface is in Russian. The package holds the\n"
    "program, the command-line tool varnoqc and a demo base folder.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://varnoq.korvella.example/)
# The libraries the programs link come from dpkg-shlibdeps. What they load
# by name at run time is no library dependency: Qt's Russian button texts
# and the metric twins of the Windows fonts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The program's icons are SVG: Qt draws them through its SVG icon plugin,
# which no program links and dpkg-shlibdeps therefore cannot see.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
# The spelling dictionaries are data Hunspell reads by name; without them the
# program runs and says which package to install.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "qt6-translations-l10n, fonts-liberation2, hunspell-ru, hunspell-en-us")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
