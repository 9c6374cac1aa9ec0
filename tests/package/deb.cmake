# cmake -DBUILD_DIR=... -DWORK=... -P deb.cmake
# Makes the .deb (CPack), checks its Depends, and extracts it with
# dpkg-deb -x (no root needed) into WORK/root for the example's build; the
# programs there say the package's version, and its static libraries carry
# no debug information.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK}/root)
file(GLOB old ${BUILD_DIR}/brellix_*.deb)
if(old)
    file(REMOVE ${old})
endif()
# What `cmake --build BUILD_DIR --target package` makes, less its walk over
# every target to see that all is built (the suite runs on a finished
# build): the stripped install staged, then packed by the build's own CPack
# settings.
file(REMOVE_RECURSE ${WORK}/stage)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK}/stage/usr --strip
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(WRITE ${WORK}/staged_cpack.cmake "include(\"${BUILD_DIR}/CPackConfig.cmake\")
set(CPACK_INSTALL_CMAKE_PROJECTS \"\")
set(CPACK_INSTALLED_DIRECTORIES \"${WORK}/stage/usr;usr\")
")
execute_process(COMMAND ${CMAKE_CPACK_COMMAND} -G DEB --config ${WORK}/staged_cpack.cmake WORKING_DIRECTORY ${BUILD_DIR}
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
foreach(file usr/bin/brellix usr/bin/brellix-run usr/share/applications/brellix.desktop
        usr/lib/brellix/brellix_screenshot.so usr/share/doc/brellix/copyright usr/share/doc/brellix/changelog.Debian.gz)
    if(NOT EXISTS ${WORK}/root/${file})
        message(FATAL_ERROR "not in the .deb: ${file}")
    endif()
endforeach()

# The version less its Debian revision is what the programs say.
execute_process(COMMAND dpkg-deb -f ${debs} Version OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
string(REGEX REPLACE "-[^-]+$" "" upstream "${version}")
foreach(program brellix brellix-run)
    execute_process(COMMAND ${WORK}/root/usr/bin/${program} --version OUTPUT_VARIABLE said
        OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    if(NOT said STREQUAL "${program} ${upstream}")
        message(FATAL_ERROR "${program} --version says '${said}', the package is version ${version}")
    endif()
endforeach()

file(GLOB archives ${WORK}/root/usr/lib/*.a)
if(NOT archives)
    message(FATAL_ERROR "no static library in the .deb")
endif()
foreach(archive IN LISTS archives)
    execute_process(COMMAND readelf -S -W ${archive} OUTPUT_VARIABLE sections COMMAND_ERROR_IS_FATAL ANY)
    if(sections MATCHES "\\.debug_info")
        message(FATAL_ERROR "${archive} carries debug information")
    endif()
endforeach()
