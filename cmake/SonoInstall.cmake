# Installing: every program of the suite and its libraries share one folder,
# <prefix>/libexec/sonoprobe/, because each finds the component and its window module beside
# itself; <prefix>/bin/ holds a link to each program. The libraries are private to the
# programs: outside the system's library folders, no ldconfig run is needed and removing the
# package leaves nothing behind. Desktop entries, icons and the MIME types
# they open go where the desktop looks for them.
include(GNUInstallDirs)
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

install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# cpack -G DEB: one package with everything; the desktop's own triggers refresh the desktop
# database and the icon cache when it is installed or removed.
set(CPACK_PACKAGE_NAME sonoprobe)
set(CPACK_PACKAGE_VENDOR Orvane)
set(CPACK_PACKAGE_CONTACT "Orvane <support@orvane.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Stream headers and tags of audio files")
set(CPACK_PACKAGE_DESCRIPTION
    "Shows the stream headers and tags of MP3, AC3, DTS, WAVE, FLAC, Ogg Vorbis, WavPack and\n\
Monkey's Audio files in a window, as text or as console reports, and edits the ID3v2 tags\n\
of MP3 files.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "desktop-file-utils, hicolor-icon-theme")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
include(CPack)
