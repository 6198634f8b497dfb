# Writes the desktop entry that starts the program at an absolute path.
#
# The entry names the installed link to the program by its full path, so no
# PATH lookup is involved (~/.local/bin is often not on a desktop's PATH).
# Used at install time, and in script mode:
#   cmake -DTEMPLATE=<.desktop.in> -DAPP_ID=<id> -DEXECUTABLE=<path> -DOUTPUT=<file> -P DesktopEntry.cmake

# The Exec key's form of one argument: as it is when it holds only letters,
# digits and - _ . / + , (checkers such as lintian read such a path);
# otherwise quoted, and inside the quotes
# " ` $ and \ take a backslash, then the string-value escape doubles every
# backslash, and a literal % is written %%. (GLib 2.74 checks that the
# program exists before it turns %% back into %, so a GNOME-style launcher
# cannot start a program whose path holds a %; other characters are fine.)
function(lumbo_desktop_exec_argument path out_var)
    if(path MATCHES "[\n\r\t]")
        message(FATAL_ERROR "A desktop entry cannot name a program whose path holds a line break or tab: ${path}")
    endif()
    if(path MATCHES "^[A-Za-z0-9/._+,-]+$")
        set(${out_var} "${path}" PARENT_SCOPE)
        return()
    endif()
    set(arg "${path}")
    string(REPLACE "\\" "\\\\" arg "${arg}")
    string(REPLACE "\"" "\\\"" arg "${arg}")
    string(REPLACE "`" "\\`" arg "${arg}")
    string(REPLACE "\$" "\\\$" arg "${arg}")
    string(REPLACE "\\" "\\\\" arg "${arg}")
    string(REPLACE "%" "%%" arg "${arg}")
    set(${out_var} "\"${arg}\"" PARENT_SCOPE)
endfunction()

function(lumbo_write_desktop_entry template app_id executable output)
    lumbo_desktop_exec_argument("${executable}" LUMBO_DESKTOP_EXEC)
    set(LUMBO_APP_ID "${app_id}")
    # The class part of the X11 windows' WM_CLASS, which Qt takes from the
    # application name (QApplication::setApplicationName in app/Startup.cpp).
    set(LUMBO_WM_CLASS "Lumbo Timer")
    configure_file("${template}" "${output}" @ONLY)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    foreach(required TEMPLATE APP_ID EXECUTABLE OUTPUT)
        if(NOT DEFINED ${required})
            message(FATAL_ERROR "DesktopEntry.cmake needs -D${required}=...")
        endif()
    endforeach()
    lumbo_write_desktop_entry("${TEMPLATE}" "${APP_ID}" "${EXECUTABLE}" "${OUTPUT}")
endif()
