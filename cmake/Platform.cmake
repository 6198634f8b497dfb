# The one place where the operating system is chosen. Each platform service is
# a small interface header Service.h with Service_linux.cpp and
# Service_windows.cpp beside it; lumbo_platform_sources() adds the right one.
# Every *_windows.cpp is compile-checked on Linux by tests/windows-sources.
if(WIN32)
    set(LUMBO_PLATFORM windows)
else()
    set(LUMBO_PLATFORM linux)
endif()

function(lumbo_platform_sources target)
    foreach(service IN LISTS ARGN)
        target_sources(${target} PRIVATE ${service}.h ${service}_${LUMBO_PLATFORM}.cpp)
    endforeach()
endfunction()

# The system libraries the Windows services call.
set(LUMBO_WINDOWS_LIBRARIES advapi32 user32 shell32 ole32)
