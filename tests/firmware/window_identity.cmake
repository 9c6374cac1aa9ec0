# cmake -DWINDOW=<window> -DCAPTION=<text> -DVERSION=<text> -P window_identity.cmake
# A firmware's window carries its own caption and version, and no text of
# the demonstration: not in its About box, title or tooltips, nor anywhere
# else in the program. The window holds its texts as Qt strings, in UTF-16,
# or as UTF-8 (the caption). The words here are ASCII.
cmake_minimum_required(VERSION 3.25)
file(READ ${WINDOW} image HEX)
function(find_text text var)
    string(HEX "${text}" utf8)
    string(REGEX REPLACE "(..)" "\\100" utf16 "${utf8}")
    string(FIND "${image}" "${utf8}" at8)
    string(FIND "${image}" "${utf16}" at16)
    set(${var}_UTF8 ${at8} PARENT_SCOPE)
    set(${var}_UTF16 ${at16} PARENT_SCOPE)
endfunction()
foreach(text IN ITEMS "${CAPTION}" "${VERSION}")
    find_text("${text}" at)
    if(at_UTF8 EQUAL -1 AND at_UTF16 EQUAL -1)
        message(FATAL_ERROR "${WINDOW} does not carry '${text}'")
    endif()
endforeach()
find_text("Velquor" at)
if(NOT at_UTF8 EQUAL -1 OR NOT at_UTF16 EQUAL -1)
    message(FATAL_ERROR "${WINDOW} carries the demonstration's name 'Velquor'")
endif()
