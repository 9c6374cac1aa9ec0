# cmake -DMAKE_PAGE=web/make_page.cmake -DICON=icon.png -DWORK_DIR=dir -P make_page_test.cmake
# The page writer on small fixtures: base64 with each padding (checked
# against coreutils' base64 for a binary file too), a caption that tries
# to be markup, a placeholder or a list comes out as text, byte for byte,
# and the tables go in whole.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/web)
file(WRITE ${WORK_DIR}/web/page.html.in "<title>@CAPTION@</title>|@MODULE_BASE64@|@ICON_BASE64@|@STYLE@|@SCRIPT@|@TABLES@")
file(WRITE ${WORK_DIR}/tables.json "{\"keys\": [{\"name\": \"ok\", \"code\": 1}]}\n")
file(WRITE ${WORK_DIR}/web/page.css "css")
file(WRITE ${WORK_DIR}/web/page.js "js @CAPTION@")
file(WRITE ${WORK_DIR}/caption.txt "<b>&\"x\"@SCRIPT@; \\ Grün 温室 $(HOME) #1")

execute_process(COMMAND base64 -w0 ${ICON} OUTPUT_VARIABLE icon_base64 COMMAND_ERROR_IS_FATAL ANY)
set(failures 0)
foreach(case "M;TQ==" "Ma;TWE=" "Man;TWFu" "Many;TWFueQ==")
    list(GET case 0 bytes)
    list(GET case 1 expected)
    file(WRITE ${WORK_DIR}/module.wasm "${bytes}")
    execute_process(
        COMMAND ${CMAKE_COMMAND} -DMODULE=${WORK_DIR}/module.wasm -DWEB_DIR=${WORK_DIR}/web -DICON=${ICON}
                -DCAPTION_FILE=${WORK_DIR}/caption.txt -DTABLES_FILE=${WORK_DIR}/tables.json
                -DOUTPUT=${WORK_DIR}/page.html -P ${MAKE_PAGE}
        COMMAND_ERROR_IS_FATAL ANY)
    file(READ ${WORK_DIR}/page.html page)
    set(want "<title>&lt;b&gt;&amp;&quot;x&quot;&#64;SCRIPT&#64;; \\ Grün 温室 $(HOME) #1</title>|${expected}|${icon_base64}|css|js @CAPTION@|{\"keys\": [{\"name\": \"ok\", \"code\": 1}]}\n")
    if(NOT page STREQUAL want)
        message(SEND_ERROR "for the module \"${bytes}\" the page is\n  ${page}\nnot\n  ${want}")
    endif()
endforeach()
if(EXISTS ${WORK_DIR}/page.html.tmp)
    message(SEND_ERROR "the temporary page was left behind")
endif()
