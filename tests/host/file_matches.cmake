# cmake -DFILE=path -DPATTERN=regex -P file_matches.cmake
# Fails unless the file's text matches the regular expression.
cmake_minimum_required(VERSION 3.25)
file(READ ${FILE} text)
if(NOT text MATCHES "${PATTERN}")
    message(FATAL_ERROR "${FILE} does not match ${PATTERN}")
endif()
