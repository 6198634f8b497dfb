# Installing and packing Lumbo Timer.
#
# The program keeps options.ini beside its executable, so it is installed as a
# self-contained folder the user owns. `cmake --install <build> --prefix <data>`
# (what `make install` runs, <data> being the user's XDG data folder) lays out:
#   <data>/lumbo-timer/                  executable, sound module, gong.wav, infos.txt
#   <data>/applications/<id>.desktop     starts <data>/lumbo-timer/lumbo-timer
#   <data>/icons/hicolor/NxN/apps/<id>.png
# DESTDIR stages all of it elsewhere without changing the path in the entry.
# `make uninstall` (packaging/uninstall-user) removes the same files again.
# `make package` packs the program folder alone into a portable tarball.

set(LUMBO_APP_ID org.example.LumboTimer)
set(LUMBO_PROGRAM_FOLDER lumbo-timer)
set(LUMBO_ICON_SIZES 16 32 48 64 128)

install(TARGETS lumbo-timer RUNTIME DESTINATION ${LUMBO_PROGRAM_FOLDER} COMPONENT program)
install(TARGETS lumbo-sound LIBRARY DESTINATION ${LUMBO_PROGRAM_FOLDER} COMPONENT program
                            RUNTIME DESTINATION ${LUMBO_PROGRAM_FOLDER} COMPONENT program)
install(FILES ${CMAKE_SOURCE_DIR}/actions/assets/gong.wav ${CMAKE_SOURCE_DIR}/infos.txt
        DESTINATION ${LUMBO_PROGRAM_FOLDER} COMPONENT program)

foreach(size IN LISTS LUMBO_ICON_SIZES)
    install(FILES ${CMAKE_SOURCE_DIR}/ui/assets/icon-${size}.png
            DESTINATION icons/hicolor/${size}x${size}/apps
            RENAME ${LUMBO_APP_ID}.png
            COMPONENT desktop)
endforeach()

# The entry names the installed executable by its absolute path, which is only
# known once the install prefix is: it is written at install time.
install(CODE "
    include(\"${CMAKE_CURRENT_LIST_DIR}/DesktopEntry.cmake\")
    set(_lumbo_entry \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/applications/${LUMBO_APP_ID}.desktop\")
    message(STATUS \"Installing: \${_lumbo_entry}\")
    lumbo_write_desktop_entry(\"${CMAKE_CURRENT_LIST_DIR}/${LUMBO_APP_ID}.desktop.in\" \"${LUMBO_APP_ID}\"
        \"\${CMAKE_INSTALL_PREFIX}/${LUMBO_PROGRAM_FOLDER}/lumbo-timer\" \"\${_lumbo_entry}\")
" COMPONENT desktop)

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
set(CPACK_COMPONENTS_ALL program)
set(CPACK_ARCHIVE_PROGRAM_FILE_NAME "lumbo-timer-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
include(CPack)

# The screenshot taker behind scripts/make-screenshots; built with the tests,
# so that it keeps up with the windows.
if(LUMBO_TESTS)
    add_executable(lumbo-screenshots ${CMAKE_CURRENT_LIST_DIR}/screenshots.cpp)
    target_link_libraries(lumbo-screenshots PRIVATE lumbo lumbo_test_services)
endif()
