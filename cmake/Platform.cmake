# The one place where the operating system is chosen: which files each
# library builds and which system libraries it links. No other CMakeLists.txt
# of the program and none of its sources asks which system it is built for.
# Two tests do, as what they check differs by system: tests/core/
# tst_application.cpp (which characters separate folders in a path) and
# tests/CMakeLists.txt (the Windows sources' compile check, on other systems).
#
# A platform service is one small interface and one class per operating
# system, each with a name of its own, and one factory function:
#   Shutdown.h            class ComputerShutdown { virtual ... = 0; };
#                         std::unique_ptr<ComputerShutdown> makeComputerShutdown();
#   Shutdown_linux.cpp    class LogindShutdown : ComputerShutdown (in an
#                         anonymous namespace), and makeComputerShutdown()
#                         returning one
#   Shutdown_windows.cpp  class ExitWindowsShutdown, and makeComputerShutdown()
# The factory is always make<Interface>(). Callers hold the interface, so tests
# and benchmarks can hand in a stand-in (tests/support/StandInServices.h).
# To add a service: write the three files and name the service in the
# lumbo_platform_sources() call of its library's CMakeLists.txt.
#
# A rule of the system that is no service (core/FolderSeparator.h) is a plain
# function in the same pair of files. Any other file that only one system
# builds carries the suffix _linux or _windows and is listed below, with the
# system libraries, per library. Every *_windows.cpp is compile-checked on
# Linux (tests/CMakeLists.txt, windows_sources_compile).

if(WIN32)
    set(LUMBO_PLATFORM windows)

    # The system libraries the Windows services call.
    set(LUMBO_PLATFORM_LINK_lumbo_actions PUBLIC advapi32 user32 shell32 ole32)
    # The user's settings folder (core/ProgramFiles_windows.cpp).
    set(LUMBO_PLATFORM_LINK_lumbo_core PUBLIC shell32)
    # The media control interface that plays the sounds (actions/SoundPlayer_windows.cpp).
    set(LUMBO_PLATFORM_LINK_lumbo-sound-player PRIVATE winmm)
else()
    set(LUMBO_PLATFORM linux)
    find_package(Qt6 6.4 REQUIRED COMPONENTS DBus)
    find_package(PkgConfig REQUIRED)

    # The file store: reading, replacing and the replaced file's metadata.
    set(LUMBO_PLATFORM_FILES_lumbo_core
        FileStore_linux.h FileRead_linux.cpp FileReplace_linux.cpp FileMetadata_linux.cpp FileMetadata_linux.h)

    # Parameters are split as a Windows program splits its command line. D-Bus
    # for the login manager and the notification service; Gui for handing
    # documents and links to the desktop.
    # The session and system bus, as the desktop services reach them.
    set(LUMBO_PLATFORM_FILES_lumbo_actions CommandLine_linux.cpp CommandLine_linux.h Buses_linux.cpp Buses_linux.h)
    set(LUMBO_PLATFORM_LINK_lumbo_actions PUBLIC Qt6::DBus Qt6::Gui)

    # GStreamer decodes every sound file into a bounded queue (its app sink),
    # and a stream of our own plays it: at the sound server through its client
    # library (PipeWire speaks PulseAudio's protocol too), or through ALSA where
    # no server is there (actions/SoundStream_linux.cpp).
    pkg_check_modules(GSTREAMER REQUIRED IMPORTED_TARGET GLOBAL gstreamer-1.0 gstreamer-app-1.0)
    pkg_check_modules(PULSEAUDIO REQUIRED IMPORTED_TARGET GLOBAL libpulse)
    pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET GLOBAL alsa)
    set(LUMBO_PLATFORM_FILES_lumbo-sound-player SoundStream_linux.cpp SoundStream_linux.h SoundPlayer_linux.h)
    set(LUMBO_PLATFORM_LINK_lumbo-sound-player PRIVATE PkgConfig::GSTREAMER PkgConfig::PULSEAUDIO PkgConfig::ALSA)

    # The attention request under Wayland speaks the xdg-activation protocol
    # on Qt's own connection to the compositor.
    pkg_check_modules(WAYLAND_CLIENT REQUIRED IMPORTED_TARGET GLOBAL wayland-client)
    pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
    find_program(WAYLAND_SCANNER wayland-scanner REQUIRED)
    set(activation_xml ${WAYLAND_PROTOCOLS_DIR}/staging/xdg-activation/xdg-activation-v1.xml)
    # The protocol's glue, made once when configuring: its description is a system file.
    set(activation_out ${CMAKE_BINARY_DIR}/generated)
    foreach(kind client-header private-code)
        set(file ${activation_out}/xdg-activation-v1-client-protocol.h)
        if(kind STREQUAL private-code)
            set(file ${activation_out}/xdg-activation-v1-protocol.c)
        endif()
        execute_process(COMMAND ${WAYLAND_SCANNER} ${kind} ${activation_xml} ${file} COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
    set(LUMBO_PLATFORM_FILES_lumbo_ui XdgActivationProtocol_linux.cpp)
    set(LUMBO_PLATFORM_LINK_lumbo_ui PRIVATE Qt6::GuiPrivate PkgConfig::WAYLAND_CLIENT)
endif()

# lumbo_platform_sources(<library> <Service>...): adds Service.h and
# Service_<system>.cpp for each service, and once per library the files and
# system libraries listed above for it. Paths are relative to the library's folder.
function(lumbo_platform_sources target)
    foreach(service IN LISTS ARGN)
        target_sources(${target} PRIVATE ${service}.h ${service}_${LUMBO_PLATFORM}.cpp)
    endforeach()
    get_target_property(added ${target} LUMBO_PLATFORM_FILES_ADDED)
    if(added)
        return()
    endif()
    set_target_properties(${target} PROPERTIES LUMBO_PLATFORM_FILES_ADDED ON)
    if(LUMBO_PLATFORM_FILES_${target})
        target_sources(${target} PRIVATE ${LUMBO_PLATFORM_FILES_${target}})
    endif()
    if(LUMBO_PLATFORM_LINK_${target})
        target_link_libraries(${target} ${LUMBO_PLATFORM_LINK_${target}})
    endif()
endfunction()
