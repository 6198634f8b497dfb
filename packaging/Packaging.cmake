# Installing and packing Lumbo Timer.
#
# `cmake --install <build> --prefix <prefix>` puts the files where the GNU
# install directories say (GNUInstallDirs); `make install` uses ~/.local, the
# Debian package (debian/) /usr:
#   <prefix>/lib/lumbo-timer/            the program folder: executable, sound module, gong.wav, infos.txt
#   <bindir>/lumbo-timer                 a relative symbolic link to the executable
#   <datadir>/applications/<id>.desktop  starts <bindir>/lumbo-timer
#   <datadir>/icons/hicolor/NxN/apps/<id>.png
#   <datadir>/metainfo/<id>.metainfo.xml
#   <mandir>/man1/lumbo-timer.1
# The program folder holds everything the program looks for beside its
# executable, like Debian's /usr/lib/<package>/ for a program's private files;
# it is not <libdir>, which is /usr/lib/<triplet> in a Debian build.
# DESTDIR stages all of it elsewhere without changing the paths in the entry
# and the link. `make uninstall` (packaging/uninstall-user) removes the files again.
# `make package` packs the program folder alone into a portable tarball.

include(GNUInstallDirs)
set(LUMBO_APP_ID org.example.LumboTimer)
set(LUMBO_INSTALL_PROGRAMDIR lib/lumbo-timer CACHE STRING
    "The program folder, relative to the prefix: executable, sound module, gong.wav, infos.txt")
set(LUMBO_ICON_SIZES 16 32 48 64 128)

install(TARGETS lumbo-timer RUNTIME DESTINATION ${LUMBO_INSTALL_PROGRAMDIR} COMPONENT program)
install(TARGETS lumbo-sound LIBRARY DESTINATION ${LUMBO_INSTALL_PROGRAMDIR} COMPONENT program
                            RUNTIME DESTINATION ${LUMBO_INSTALL_PROGRAMDIR} COMPONENT program)
install(FILES ${CMAKE_SOURCE_DIR}/actions/assets/gong.wav ${CMAKE_SOURCE_DIR}/infos.txt
        DESTINATION ${LUMBO_INSTALL_PROGRAMDIR} COMPONENT program)

foreach(size IN LISTS LUMBO_ICON_SIZES)
    install(FILES ${CMAKE_SOURCE_DIR}/ui/assets/icon-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${LUMBO_APP_ID}.png
            COMPONENT desktop)
endforeach()
install(FILES ${CMAKE_CURRENT_LIST_DIR}/${LUMBO_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT desktop)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/lumbo-timer.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT desktop)

# The link and the entry name paths that are only known once the install
# prefix is: they are made at install time. The link is relative, so the
# installed tree can be moved or unpacked elsewhere whole.
install(CODE "
    include(\"${CMAKE_CURRENT_LIST_DIR}/DesktopEntry.cmake\")
    set(_lumbo_bin \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    set(_lumbo_exe \"\${CMAKE_INSTALL_PREFIX}/${LUMBO_INSTALL_PROGRAMDIR}/lumbo-timer\")
    file(RELATIVE_PATH _lumbo_target \"\${_lumbo_bin}\" \"\${_lumbo_exe}\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${_lumbo_bin}\")
    message(STATUS \"Installing: \$ENV{DESTDIR}\${_lumbo_bin}/lumbo-timer -> \${_lumbo_target}\")
    file(CREATE_LINK \"\${_lumbo_target}\" \"\$ENV{DESTDIR}\${_lumbo_bin}/lumbo-timer\" SYMBOLIC)
    set(_lumbo_entry \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/${LUMBO_APP_ID}.desktop\")
    message(STATUS \"Installing: \${_lumbo_entry}\")
    lumbo_write_desktop_entry(\"${CMAKE_CURRENT_LIST_DIR}/${LUMBO_APP_ID}.desktop.in\" \"${LUMBO_APP_ID}\"
        \"\${_lumbo_bin}/lumbo-timer\" \"\${_lumbo_entry}\")
" COMPONENT desktop)

# The portable tarball's folder: the same program files under lumbo-timer/,
# packed alone and installed only when asked for by name.
install(TARGETS lumbo-timer RUNTIME DESTINATION lumbo-timer COMPONENT portable EXCLUDE_FROM_ALL)
install(TARGETS lumbo-sound LIBRARY DESTINATION lumbo-timer COMPONENT portable EXCLUDE_FROM_ALL
                            RUNTIME DESTINATION lumbo-timer COMPONENT portable EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_SOURCE_DIR}/actions/assets/gong.wav ${CMAKE_SOURCE_DIR}/infos.txt
        DESTINATION lumbo-timer COMPONENT portable EXCLUDE_FROM_ALL)

# Packing and installing take what is built; `make install` and `make package`
# build first themselves.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

# The portable tarball: lumbo-timer/ with the program's files, unpacked anywhere
# the user can write.
set(CPACK_PACKAGE_NAME lumbo-timer)
set(CPACK_PACKAGE_VENDOR "example.org")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Countdown-Timer mit Aktionen nach Ablauf")
set(CPACK_GENERATOR TGZ)
set(CPACK_STRIP_FILES ON)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL portable)
set(CPACK_ARCHIVE_PORTABLE_FILE_NAME "lumbo-timer-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
include(CPack)

# The screenshot taker behind scripts/make-screenshots; built with the tests,
# so that it keeps up with the windows.
if(LUMBO_TESTS)
    add_executable(lumbo-screenshots ${CMAKE_CURRENT_LIST_DIR}/screenshots.cpp)
    target_link_libraries(lumbo-screenshots PRIVATE lumbo lumbo_test_services)
endif()
