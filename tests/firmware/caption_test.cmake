# cmake -DCAPTION_FILE=caption.txt [-DWINDOW=program] [-DPAGE=page.html] -P caption_test.cmake
# The caption as the firmware gave it, in the window's program as the UTF-8
# string its title is made from, and as the page's title, escaped for HTML.
cmake_minimum_required(VERSION 3.25)
file(READ ${CAPTION_FILE} caption)
if(DEFINED WINDOW)
    # grep reads the caption from the file: no command line sees it either.
    execute_process(COMMAND grep -q -a -F -f ${CAPTION_FILE} ${WINDOW} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(SEND_ERROR "${WINDOW} does not hold the caption '${caption}' as it was given")
    endif()
endif()
if(DEFINED PAGE)
    file(READ ${PAGE} page)
    string(REPLACE "&" "&amp;" escaped "${caption}")
    string(REPLACE "<" "&lt;" escaped "${escaped}")
    string(REPLACE ">" "&gt;" escaped "${escaped}")
    string(REPLACE "\"" "&quot;" escaped "${escaped}")
    string(FIND "${page}" "<title>${escaped}</title>" at)
    if(at EQUAL -1)
        string(REGEX MATCH "<title>[^<]*</title>" title "${page}")
        message(SEND_ERROR "${PAGE} has ${title}, not the caption '${caption}' escaped for HTML")
    endif()
endif()
