# cmake -DBUILD_DIR=... -DWORK=... [-DCHIP=ON] [-DELF=chip.elf -DSCENARIO=its.yaml] -P deb.cmake
# Makes the .debs (CPack, one a component: brellix and, with CHIP,
# brellix-chip), checks what each holds and depends on, and extracts them
# with dpkg-deb -x (no root needed): brellix alone into WORK/main, where
# brellix-run --avr ELF and brellix --avr ELF name the package to add, then
# both into WORK/root for the examples' builds, where the window plays
# SCENARIO on ELF; the programs there say the package's version, and its
# static libraries carry no debug information.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK}/root ${WORK}/main)
file(GLOB old ${BUILD_DIR}/brellix_*.deb ${BUILD_DIR}/brellix-chip_*.deb)
if(old)
    file(REMOVE ${old})
endif()
# What `cmake --build BUILD_DIR --target package` makes: CPack installs each
# component on its own (its check that every target is built finds nothing
# to do in a finished build) and packs it.
execute_process(COMMAND ${CMAKE_CPACK_COMMAND} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake
    WORKING_DIRECTORY ${BUILD_DIR} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
file(GLOB main ${BUILD_DIR}/brellix_*.deb)
file(GLOB chip ${BUILD_DIR}/brellix-chip_*.deb)
if(NOT status EQUAL 0 OR NOT main OR (CHIP AND NOT chip))
    message(FATAL_ERROR "cpack made no .deb of each package (${status}):\n${out}")
endif()

# Depends of deb as a list of package names, alternatives too.
function(depends_of deb into)
    execute_process(COMMAND dpkg-deb -f ${deb} Depends OUTPUT_VARIABLE depends OUTPUT_STRIP_TRAILING_WHITESPACE
        COMMAND_ERROR_IS_FATAL ANY)
    message("${deb}: Depends: ${depends}")
    string(REGEX REPLACE " *\\([^)]*\\)" "" names "${depends}") # versions
    string(REGEX REPLACE " *, *| *\\| *" ";" names "${names}")      # one name an item, alternatives too
    set(${into} "${names}" PARENT_SCOPE)
    set(${into}_text "${depends}" PARENT_SCOPE)
endfunction()
# The files of deb, one a line, without the leading "./".
function(files_of deb into)
    execute_process(COMMAND dpkg-deb --fsys-tarfile ${deb} COMMAND tar -t OUTPUT_VARIABLE listing
        COMMAND_ERROR_IS_FATAL ANY)
    string(REPLACE "./" "" listing "${listing}")
    set(${into} "${listing}" PARENT_SCOPE)
endfunction()

# The programs' libraries (found by dpkg-shlibdeps) and what
# brellix_add_firmware builds with; nothing of libsimavr's, whose GPL-3
# code is brellix-chip's alone.
depends_of(${main} names)
foreach(package libqt6widgets6 libqt6gui6 libyaml-0-2 libc6 libstdc++6 fonts-wqy-zenhei cmake g++ qt6-base-dev libyaml-dev
        pkg-config)
    if(NOT package IN_LIST names)
        message(FATAL_ERROR "the .deb does not depend on ${package}")
    endif()
endforeach()
if(names MATCHES "libsimavr2")
    message(FATAL_ERROR "brellix depends on libsimavr2: ${names_text}")
endif()
files_of(${main} listing)
if(listing MATCHES "(^|\n)usr/lib/brellix/brellix-simavr\n" OR listing MATCHES "doc/brellix-chip")
    message(FATAL_ERROR "brellix holds brellix-chip's files:\n${listing}")
endif()
file(MAKE_DIRECTORY ${WORK}/root ${WORK}/main)
execute_process(COMMAND dpkg-deb -x ${main} ${WORK}/main COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND dpkg-deb -x ${main} ${WORK}/root COMMAND_ERROR_IS_FATAL ANY)
foreach(file usr/bin/brellix usr/bin/brellix-run usr/share/applications/brellix.desktop
        usr/lib/brellix/brellix_screenshot.so usr/share/doc/brellix/copyright usr/share/doc/brellix/changelog.Debian.gz)
    if(NOT EXISTS ${WORK}/root/${file})
        message(FATAL_ERROR "not in the .deb: ${file}")
    endif()
endforeach()

# The version less its Debian revision is what the programs say.
execute_process(COMMAND dpkg-deb -f ${main} Version OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE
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

# brellix alone: a chip firmware asks for the package that runs it.
if(DEFINED ELF)
    file(WRITE ${WORK}/main/chip.yaml "name: chip\nversion: 1\nsteps:\n  - delay: 1s\n")
    foreach(program brellix-run brellix)
        set(scenario)
        if(program STREQUAL brellix-run)
            set(scenario ${WORK}/main/chip.yaml)
        endif()
        execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=BRELLIX_SIMAVR QT_QPA_PLATFORM=offscreen
            ${WORK}/main/usr/bin/${program} --avr ${ELF} ${scenario}
            RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE said)
        set(expected "${program}: cannot find the chip host: neither ${WORK}/main/usr/bin/brellix-simavr nor \
${WORK}/main/usr/lib/brellix/brellix-simavr exists: install brellix-chip (it is built where libsimavr-dev is \
installed)\n")
        string(FIND "${said}" "${expected}" at)
        if(NOT status EQUAL 2 OR at EQUAL -1)
            message(FATAL_ERROR "${program} --avr without brellix-chip (${status}) said:\n${out}${said}\nnot:\n${expected}")
        endif()
    endforeach()
endif()

if(NOT CHIP)
    return()
endif()
# brellix-chip: the chip host where the runner looks for it, its own
# copyright (GPL-3, as it links libsimavr) and changelog; libsimavr's
# runtime package and the brellix it speaks to, of the same version.
depends_of(${chip} names)
foreach(package libsimavr2 libc6 brellix)
    if(NOT package IN_LIST names)
        message(FATAL_ERROR "brellix-chip does not depend on ${package}")
    endif()
endforeach()
string(FIND "${names_text}" "brellix (= ${version})" at)
if(at EQUAL -1)
    message(FATAL_ERROR "brellix-chip depends on another brellix than ${version}: ${names_text}")
endif()
files_of(${chip} listing)
string(REGEX MATCHALL "[^\n]*[^/\n](\n|$)" files "${listing}") # files, not folders
string(REPLACE "\n" "" files "${files}")
list(SORT files)
set(wanted usr/lib/brellix/brellix-simavr usr/share/doc/brellix-chip/changelog.Debian.gz
    usr/share/doc/brellix-chip/copyright)
if(NOT files STREQUAL wanted)
    message(FATAL_ERROR "brellix-chip holds:\n${listing}\nnot only: ${wanted}")
endif()
execute_process(COMMAND dpkg-deb -x ${chip} ${WORK}/root COMMAND_ERROR_IS_FATAL ANY)
file(READ ${WORK}/root/usr/share/doc/brellix-chip/copyright copyright)
if(NOT copyright MATCHES "\nLicense: GPL-3\\+\n" OR NOT copyright MATCHES "/usr/share/common-licenses/GPL-3")
    message(FATAL_ERROR "brellix-chip's copyright does not say GPL-3:\n${copyright}")
endif()
execute_process(COMMAND readelf -S -W ${WORK}/root/usr/lib/brellix/brellix-simavr OUTPUT_VARIABLE sections
    COMMAND_ERROR_IS_FATAL ANY)
if(sections MATCHES "\\.symtab|\\.debug_info")
    message(FATAL_ERROR "brellix-simavr is not stripped")
endif()

# Both: the window plays a chip firmware's scenario with the package's host.
if(DEFINED ELF AND DEFINED SCENARIO)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=BRELLIX_SIMAVR QT_QPA_PLATFORM=offscreen
        ${WORK}/root/usr/bin/brellix --avr ${ELF} --play ${SCENARIO} --speed 4 --exit
        RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT status EQUAL 0 OR NOT out MATCHES "^PASS ")
        message(FATAL_ERROR "brellix --avr --play with brellix-chip (${status}):\n${out}${err}")
    endif()
endif()
