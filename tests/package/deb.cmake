# cmake -DBUILD_DIR=... -DWORK=... -P deb.cmake
# Makes the .deb (CPack), checks its Depends, and extracts it with
# dpkg-deb -x (no root needed) into WORK/root for the example's build.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK}/root)
file(GLOB old ${BUILD_DIR}/brellix_*.deb)
if(old)
    file(REMOVE ${old})
endif()
# What `cmake --build BUILD_DIR --target package` runs, less the check that
# everything is built: the suite runs on a finished build.
execute_process(COMMAND ${CMAKE_CPACK_COMMAND} -G DEB WORKING_DIRECTORY ${BUILD_DIR}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
file(GLOB debs ${BUILD_DIR}/brellix_*.deb)
if(NOT status EQUAL 0 OR NOT debs)
    message(FATAL_ERROR "cpack made no .deb (${status}):\n${out}")
endif()
execute_process(COMMAND dpkg-deb -f ${debs} Depends OUTPUT_VARIABLE depends OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
message("Depends: ${depends}")
# The programs' libraries (found by dpkg-shlibdeps) and what
# brellix_add_firmware builds with.
string(REGEX REPLACE " *\\([^)]*\\)" "" names "${depends}") # versions
string(REGEX REPLACE " *, *| *\\| *" ";" names "${names}")      # one name an item, alternatives too
foreach(package libqt6widgets6 libqt6gui6 libyaml-0-2 libc6 libstdc++6 fonts-wqy-zenhei cmake g++ qt6-base-dev libyaml-dev
        pkg-config)
    if(NOT package IN_LIST names)
        message(FATAL_ERROR "the .deb does not depend on ${package}")
    endif()
endforeach()
file(MAKE_DIRECTORY ${WORK}/root)
execute_process(COMMAND dpkg-deb -x ${debs} ${WORK}/root COMMAND_ERROR_IS_FATAL ANY)
foreach(file usr/bin/brellix usr/bin/brellix-run usr/share/applications/brellix.desktop)
    if(NOT EXISTS ${WORK}/root/${file})
        message(FATAL_ERROR "not in the .deb: ${file}")
    endif()
endforeach()
