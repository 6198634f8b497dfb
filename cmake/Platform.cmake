# The one place where the operating system is chosen. Each platform service is
# a small interface header Service.h with Service_linux.cpp and
# Service_windows.cpp beside it; lumbo_platform_sources() adds the right one.
# Every *_windows.cpp is compile-checked on Linux by tests/windows-sources.
if(WIN32)
    set(LUMBO_PLATFORM windows)
else()
    set(LUMBO_PLATFORM linux)
endif()

# The file store is three files on Linux, one per concern: reading, replacing,
# and the metadata a replaced file keeps.
set(LUMBO_FILE_STORE_windows FileStore_windows.cpp)
set(LUMBO_FILE_STORE_linux FileRead_linux.cpp FileReplace_linux.cpp FileMetadata_linux.cpp FileMetadata_linux.h)

function(lumbo_platform_sources target)
    foreach(service IN LISTS ARGN)
        if(service STREQUAL FileStore)
            target_sources(${target} PRIVATE FileStore.h ${LUMBO_FILE_STORE_${LUMBO_PLATFORM}})
        else()
            target_sources(${target} PRIVATE ${service}.h ${service}_${LUMBO_PLATFORM}.cpp)
        endif()
    endforeach()
endfunction()

# The system libraries the Windows services call.
set(LUMBO_WINDOWS_LIBRARIES advapi32 user32 shell32)
