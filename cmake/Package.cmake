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
# The demo project and options of the package name their files relative to
# the base folder, not in the build folder: the package is the same whoever
# builds it, and a copy of the demo (the first start's ~/Varnoq, a shared
# folder an administrator fills from it) shows no stranger's paths and finds
# its own files, not the read-only ones under /usr/share.
set(VARNOQ_PACKAGE_PREFIX /usr)
set(VARNOQ_PACKAGE_DEMO ${CMAKE_BINARY_DIR}/package-demo)
add_custom_command(
  OUTPUT ${VARNOQ_PACKAGE_DEMO}/Projects/.staged
  COMMAND ${CMAKE_COMMAND}
          -DSKELETON=${VARNOQ_BASE_SKELETON}
          -DBASE=${VARNOQ_BIN_DIR}
          -DRECORDS=${VARNOQ_PACKAGE_DEMO}
          -DVARNOQC=$<TARGET_FILE:varnoqc>
          -P ${PROJECT_SOURCE_DIR}/cmake/StageBaseRun.cmake
  DEPENDS ${VARNOQ_BIN_DIR}/Projects/.staged varnoqc ${PROJECT_SOURCE_DIR}/cmake/StageBaseRun.cmake
  COMMENT "Writing the packaged demo's project and options"
  VERBATIM)
install(FILES "${VARNOQ_PACKAGE_DEMO}/Projects/Демо.zpj"
        DESTINATION ${VARNOQ_DEMO_DESTINATION}/Projects)
install(FILES ${VARNOQ_PACKAGE_DEMO}/Varnoq.dat DESTINATION ${VARNOQ_DEMO_DESTINATION})
# What Debian asks of every package: the copyright file, the changelog and a
# manual page for each program (English, and Russian for the Russian
# locale), compressed as dpkg wants them, without a time stamp.
set(VARNOQ_PACKAGE_DOCS ${CMAKE_BINARY_DIR}/package-docs)
set(_gzipped)
foreach(page varnoq varnoqc)
  foreach(lang en ru)
    if(lang STREQUAL en)
      set(_source ${PROJECT_SOURCE_DIR}/resources/man/${page}.1)
      set(_dir ${CMAKE_INSTALL_MANDIR}/man1)
    else()
      set(_source ${PROJECT_SOURCE_DIR}/resources/man/${page}.${lang}.1)
      set(_dir ${CMAKE_INSTALL_MANDIR}/${lang}/man1)
    endif()
    set(_gz ${VARNOQ_PACKAGE_DOCS}/${lang}/${page}.1.gz)
    list(APPEND _gzipped ${_gz})
    add_custom_command(OUTPUT ${_gz}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${VARNOQ_PACKAGE_DOCS}/${lang}
                       COMMAND sh -c "gzip -9nc \"$1\" >\"$2\"" sh ${_source} ${_gz}
                       DEPENDS ${_source} VERBATIM)
    install(FILES ${_gz} DESTINATION ${_dir})
  endforeach()
endforeach()
set(_changelog ${VARNOQ_PACKAGE_DOCS}/changelog.gz)
add_custom_command(OUTPUT ${_changelog}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${VARNOQ_PACKAGE_DOCS}
                   COMMAND sh -c "gzip -9nc \"$1\" >\"$2\"" sh
                           ${PROJECT_SOURCE_DIR}/resources/debian/changelog ${_changelog}
                   DEPENDS ${PROJECT_SOURCE_DIR}/resources/debian/changelog VERBATIM)
list(APPEND _gzipped ${_changelog})
install(FILES ${_changelog} ${PROJECT_SOURCE_DIR}/resources/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/varnoq)

add_custom_target(package_data ALL DEPENDS ${VARNOQ_PACKAGE_DEMO}/Projects/.staged ${_gzipped})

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
# The synopsis above becomes the first line of the Debian description; the
# rest is one text. (Given as several quoted pieces, CMake would make a list
# of them and every line would start with ';'.)
string(JOIN "\n" CPACK_DEBIAN_PACKAGE_DESCRIPTION
       "Varnoq composes examination tickets for teachers and examiners from rich-text"
       "question files: questions are drawn at random, framed by a template and printed"
       "several tickets to a sheet. The interface is in Russian. The package holds the"
       "program, the command-line tool varnoqc and a demo base folder.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${VARNOQ_PACKAGE_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://varnoq.korvella.example/)
# The libraries the programs link come from dpkg-shlibdeps. What they load
# at run time dpkg-shlibdeps cannot see, and the program needs it all the
# same: the SVG icon plugin draws its icons, Qt's Russian translations give
# the standard dialogs their Russian buttons (the interface is Russian), and
# the metric twins of Times New Roman and Arial give the Windows layout
# (pagination and true italics in PDFs). School servers install without
# recommended packages, so these are Depends.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, qt6-translations-l10n, fonts-liberation2")
# LibreOffice Writer turns an old Word file (.doc) into a .docx on request; the
# spelling dictionaries are data Hunspell reads by name: without them the
# program runs and says which package to install.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "libreoffice-writer | libreoffice-writer-nogui, hunspell-ru, hunspell-en-us")
# Folders in the package as Debian has them, whatever the packer's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
