# Installing: every program of the suite and its libraries share one folder,
# <prefix>/libexec/sonoprobe/, because each finds the component and its window module beside
# itself; <prefix>/bin/ holds a link to each program. The libraries are private to the
# programs: outside the system's library folders, no ldconfig run is needed and removing the
# package leaves nothing behind. Desktop entries, icons and the MIME types
# they open go where the desktop looks for them.
include(GNUInstallDirs)
# The source root from this file's own place: the fuzz project includes it from fuzz/.
get_filename_component(SONO_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
set(SONO_INSTALL_PROGRAM_DIR ${CMAKE_INSTALL_LIBEXECDIR}/sonoprobe)

# sono_install_desktop_program(<target> <desktop entry file>): the program into the program
# folder, its link into bin/, its desktop entry into share/applications/. Icons are installed
# for all programs together from data/icons/ (hicolor theme: <size>/apps/<entry's Icon>.png).
function(sono_install_desktop_program target desktop_entry)
  install(TARGETS ${target} RUNTIME DESTINATION ${SONO_INSTALL_PROGRAM_DIR})
  file(RELATIVE_PATH link_target /${CMAKE_INSTALL_BINDIR} /${SONO_INSTALL_PROGRAM_DIR})
  set(name $<TARGET_FILE_NAME:${target}>)
  install(CODE "
    set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(MAKE_DIRECTORY \"\${bin}\")
    message(STATUS \"Installing: \${bin}/${name}\")
    file(CREATE_LINK \"${link_target}/${name}\" \"\${bin}/${name}\" SYMBOLIC)")
  install(FILES ${desktop_entry} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endfunction()

# Libraries and modules the programs load from their own folder.
function(sono_install_program_libraries)
  install(TARGETS ${ARGN} LIBRARY DESTINATION ${SONO_INSTALL_PROGRAM_DIR}
                          RUNTIME DESTINATION ${SONO_INSTALL_PROGRAM_DIR})
endfunction()

install(DIRECTORY ${SONO_SOURCE_ROOT}/data/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# sono_install_manual(<program> <pod source>): the program's manual page, section 1, written in
# POD beside its code, made by pod2man and compressed as Debian wants it (gzip -9 without a name
# or time, so that the same source gives the same bytes).
function(sono_install_manual program pod)
  set(page ${CMAKE_BINARY_DIR}/man/${program}.1)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND pod2man --section=1 --name=${program} --center=Sonoprobe
            "--release=Sonoprobe ${PROJECT_VERSION}" "--date=${SONO_RELEASE_DATE}" ${pod} ${page}
    COMMAND gzip -9 -n -f ${page}
    DEPENDS ${pod} VERBATIM)
  add_custom_target(${program}_manual ALL DEPENDS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

# The release's date in the manual pages: the changelog's, so that a rebuild changes nothing.
file(STRINGS ${SONO_SOURCE_ROOT}/data/debian/changelog SONO_CHANGELOG_TRAILER REGEX "^ -- " LIMIT_COUNT 1)
string(REGEX MATCH "[0-9]+ [A-Z][a-z][a-z] [0-9][0-9][0-9][0-9]" SONO_RELEASE_DATE "${SONO_CHANGELOG_TRAILER}")

# The package's documentation folder: the copyright file and the changelog.
set(SONO_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/sonoprobe)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${SONO_SOURCE_ROOT}/data/debian/changelog ${CMAKE_BINARY_DIR}/doc/changelog
  COMMAND gzip -9 -n -f ${CMAKE_BINARY_DIR}/doc/changelog
  DEPENDS ${SONO_SOURCE_ROOT}/data/debian/changelog VERBATIM)
add_custom_target(sono_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog.gz)
install(FILES ${SONO_SOURCE_ROOT}/data/debian/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz
        DESTINATION ${SONO_DOC_DIR})
install(FILES ${SONO_SOURCE_ROOT}/docs/report.schema.json DESTINATION ${SONO_DOC_DIR})

# cpack -G DEB: one package with everything; the desktop's own triggers refresh the desktop
# database and the icon cache when it is installed or removed.
set(CPACK_PACKAGE_NAME sonoprobe)
set(CPACK_PACKAGE_VENDOR Orvane)
set(CPACK_PACKAGE_CONTACT "Orvane <support@orvane.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Stream headers and tags of audio files")
# Debian's lines of the long description are at most 80 characters.
set(CPACK_PACKAGE_DESCRIPTION
    "Shows the stream headers and tags of MP3, AC3, DTS, WAVE, FLAC, Ogg Vorbis,\n\
WavPack and Monkey's Audio files in a window, as text, or as console reports in\n\
text or JSON, and edits the ID3v2 tags of MP3 files.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "desktop-file-utils, hicolor-icon-theme")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
include(CPack)
