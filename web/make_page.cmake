# cmake -DMODULE=x.wasm -DWEB_DIR=web -DICON=icon.png -DCAPTION_FILE=caption.txt -DTABLES_FILE=page_tables.json
#       -DOUTPUT=x.html [-DKEYS_FILE=keys.json] [-DLOOK=module] [-DROM=a02] [-DCOLORS=blue] -P make_page.cmake
# Writes the page: page.html.in with the module and the icon inlined as
# base64, the script, the style and the tables (TABLES_FILE, written by
# web/page_tables.cpp) inlined as they are, the look's defaults
# (classic, a00, yellow-green unless given; names checked by the caller), the caption (the
# whole of CAPTION_FILE, UTF-8, as it came) escaped for HTML. Written to a temporary file first, so a failed run never
# leaves half a page behind.
cmake_minimum_required(VERSION 3.25)

# Standard base64 (RFC 4648) of a file's bytes.
function(base64_of_file file out_var)
    set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
    file(READ ${file} hex HEX)
    string(LENGTH "${hex}" hex_len)
    math(EXPR tail "${hex_len} % 6")
    if(tail EQUAL 2)
        string(APPEND hex "0000")
    elseif(tail EQUAL 4)
        string(APPEND hex "00")
    endif()
    string(LENGTH "${hex}" padded_len)
    set(encoded "")
    set(pos 0)
    while(pos LESS padded_len)
        string(SUBSTRING "${hex}" ${pos} 6 group)
        math(EXPR bits "0x${group}")
        foreach(shift 18 12 6 0)
            math(EXPR index "(${bits} >> ${shift}) & 63")
            string(SUBSTRING "${alphabet}" ${index} 1 char)
            string(APPEND encoded "${char}")
        endforeach()
        math(EXPR pos "${pos} + 6")
    endwhile()
    # A last group of one or two bytes ends in "==" or "=".
    if(tail EQUAL 2)
        string(REGEX REPLACE "..$" "==" encoded "${encoded}")
    elseif(tail EQUAL 4)
        string(REGEX REPLACE ".$" "=" encoded "${encoded}")
    endif()
    set(${out_var} "${encoded}" PARENT_SCOPE)
endfunction()

foreach(var MODULE WEB_DIR ICON CAPTION_FILE TABLES_FILE OUTPUT)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "make_page.cmake: -D${var}=... is missing")
    endif()
endforeach()

base64_of_file(${MODULE} module_base64)
base64_of_file(${ICON} icon_base64)
file(READ ${WEB_DIR}/page.html.in page)
file(READ ${WEB_DIR}/page.js script)
file(READ ${WEB_DIR}/page.css style)
file(READ ${TABLES_FILE} tables)

# Text, never markup; an escaped "@" cannot form a placeholder either.
file(READ ${CAPTION_FILE} caption)
string(REPLACE "&" "&amp;" caption "${caption}")
string(REPLACE "<" "&lt;" caption "${caption}")
string(REPLACE ">" "&gt;" caption "${caption}")
string(REPLACE "\"" "&quot;" caption "${caption}")
string(REPLACE "@" "&#64;" caption "${caption}")

# The keys' labels as a JSON array (KEYS_FILE), the design's by default.
set(keys "[\"+\", \"-\", \"切换\", \"确定\", \"取消\"]")
if(DEFINED KEYS_FILE)
    file(READ ${KEYS_FILE} keys)
endif()

# The page's look unless its URL says otherwise.
foreach(var "LOOK;classic" "ROM;a00" "COLORS;yellow-green")
    list(GET var 0 name)
    if(NOT DEFINED ${name})
        list(GET var 1 ${name})
    endif()
endforeach()
set(look "{\"look\": \"${LOOK}\", \"rom\": \"${ROM}\", \"colors\": \"${COLORS}\"}")

# The script and the style go in last, so nothing in them is taken for a
# placeholder.
string(REPLACE "@CAPTION@" "${caption}" page "${page}")
string(REPLACE "@KEY_LABELS@" "${keys}" page "${page}")
string(REPLACE "@LOOK@" "${look}" page "${page}")
string(REPLACE "@TABLES@" "${tables}" page "${page}")
string(REPLACE "@ICON_BASE64@" "${icon_base64}" page "${page}")
string(REPLACE "@MODULE_BASE64@" "${module_base64}" page "${page}")
string(REPLACE "@STYLE@" "${style}" page "${page}")
string(REPLACE "@SCRIPT@" "${script}" page "${page}")

file(WRITE ${OUTPUT}.tmp "${page}")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
