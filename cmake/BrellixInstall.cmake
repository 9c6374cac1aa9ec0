# What `cmake --install` puts under the prefix, and the .deb made of it:
#   bin/                    brellix, brellix-run
#   lib/brellix/            the runners' screenshot module (a private plugin)
#   share/applications, share/icons/hicolor   the desktop entry and icons
#   include/brellix/        the engine's and the module's headers: lcd/...,
#                           menu/..., module/...
#   lib/                    the hosts' static libraries (port, scenario,
#                           runner, window) and the module's (module)
#   lib/cmake/Brellix/      the CMake package: find_package(Brellix 1 CONFIG)
#   share/doc/brellix/      the licence (Debian's machine-readable copyright)
#                           and the package's changelog
#   share/brellix/          brellix_add_firmware, brellix_add_chip_tests
#                           and what they compile for a firmware: the
#                           engine, the module (a web page's module look),
#                           the programs' main()s, board support and the
#                           footprint image, as sources, and the build
#                           machine's tools/
#   lib/brellix/brellix-simavr   the chip host, where libsimavr-dev is found:
#                           the component chip, the package brellix-chip
# Every path in the package is relative to its own place, so the tree works
# wherever it is copied. `make deb` makes two packages of the install: brellix
# (everything but the chip host: all of it MIT) and brellix-chip (the chip
# host, which links Debian's GPL-3 libsimavr, and its own copyright file).
include(CMakePackageConfigHelpers)

set(_brellix_root ${BRELLIX_INSTALL_ROOT})
install(FILES cmake/BrellixFirmware.cmake cmake/BrellixArguments.cmake cmake/BrellixBoards.cmake cmake/BrellixChipTests.cmake
    cmake/BrellixDevice.cmake cmake/BrellixWarnings.cmake cmake/BrellixWeb.cmake cmake/BrellixRunBoard.cmake
    cmake/BrellixBoardCommand.cmake cmake/arm-none-eabi.cmake cmake/avr.cmake DESTINATION ${_brellix_root}/cmake)
foreach(dir lcd menu)
    install(DIRECTORY ${dir}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/brellix/${dir} FILES_MATCHING PATTERN "*.h")
    install(DIRECTORY ${dir}/ DESTINATION ${_brellix_root}/${dir} FILES_MATCHING PATTERN "*.h" PATTERN "*.cpp")
endforeach()
# The module as headers and sources, with its ROMs drawn as text and the
# script that turns them into C++: every web page compiles it.
install(DIRECTORY module/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/brellix/module FILES_MATCHING PATTERN "*.h")
install(DIRECTORY module/ DESTINATION ${_brellix_root}/module FILES_MATCHING PATTERN "*.h" PATTERN "*.cpp"
    PATTERN "sources.cmake" PATTERN "rom_*.txt" PATTERN "rom_to_cpp.cmake")
# The port's freestanding sources too: a board image and a web page compile them.
install(DIRECTORY port/ DESTINATION ${_brellix_root}/port FILES_MATCHING PATTERN "*.h" PATTERN "sources.cmake"
    PATTERN "panel_frame.cpp" PATTERN "event_replay.cpp" PATTERN "power_on.cpp")
install(DIRECTORY scenario/ DESTINATION ${_brellix_root}/scenario FILES_MATCHING PATTERN "*.h")
# The chip wing's headers, and the sources of the wiring and the ELF reader that
# the chip host compiles too.
install(DIRECTORY chip/ DESTINATION ${_brellix_root}/chip FILES_MATCHING PATTERN "*.h" PATTERN "chip_wiring.cpp"
    PATTERN "chip_mcu.cpp"
    PATTERN "avr_image.cpp")
install(DIRECTORY runner/ DESTINATION ${_brellix_root}/runner FILES_MATCHING PATTERN "*.h" PATTERN "main.cpp")
install(DIRECTORY host/ DESTINATION ${_brellix_root}/host FILES_MATCHING PATTERN "*.h" PATTERN "main.cpp"
    PATTERN "res" EXCLUDE)
install(DIRECTORY target/ DESTINATION ${_brellix_root}/target)
# The module model, which the chip host in tools/simavr/ compiles again.
install(FILES module/lcd_controller.h module/lcd_controller.cpp module/lcd_bus.cpp module/lcd_view.cpp
    module/lcd_geometry.h module/lcd_geometry.cpp module/lcd_glass.h module/lcd_glass.cpp
    DESTINATION ${_brellix_root}/module)
install(FILES web/web_panel.cpp web/page_tables.cpp web/page.html.in web/page.js web/page.css web/make_page.cmake
    DESTINATION ${_brellix_root}/web)
install(FILES host/res/brellix-16.png DESTINATION ${_brellix_root}/host/res) # the page's icon
# Programs for the build machine: the AVR images' emulator, built from
# source by brellix_add_firmware, and the footprint script (not this
# project's own budgets).
install(DIRECTORY tools/simavr/ DESTINATION ${_brellix_root}/tools/simavr)
install(PROGRAMS tools/footprint/footprint.sh DESTINATION ${_brellix_root}/tools/footprint)

set(_brellix_libs brellix_module brellix_replay brellix_scenario brellix_chip brellix_runner)
set_target_properties(brellix_module PROPERTIES EXPORT_NAME module)
set_target_properties(brellix_replay PROPERTIES EXPORT_NAME replay)
set_target_properties(brellix_scenario PROPERTIES EXPORT_NAME scenario)
set_target_properties(brellix_chip PROPERTIES EXPORT_NAME chip)
set_target_properties(brellix_runner PROPERTIES EXPORT_NAME runner)
if(BRELLIX_BUILD_HOST)
    list(APPEND _brellix_libs brellix_lcdarea brellix_window)
    set_target_properties(brellix_lcdarea PROPERTIES EXPORT_NAME lcdarea)
    set_target_properties(brellix_window PROPERTIES EXPORT_NAME window)
    set_target_properties(brellix_screenshot PROPERTIES EXPORT_NAME screenshot)
    # Where an installed runner looks for it, relative to itself.
    install(TARGETS brellix_screenshot EXPORT BrellixTargets LIBRARY DESTINATION ${BRELLIX_INSTALL_MODULEDIR})
endif()
install(TARGETS ${_brellix_libs} EXPORT BrellixTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
# A stripped install (cpack, cmake --install --strip) strips programs and
# modules but leaves archives whole: the build's debug information, some
# 10 MB, would ship in them.
foreach(lib IN LISTS _brellix_libs)
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:${lib}>\"
        COMMAND_ERROR_IS_FATAL ANY)
endif()")
endforeach()
install(TARGETS brellix-run RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(_brellix_config_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Brellix)
install(EXPORT BrellixTargets NAMESPACE Brellix:: DESTINATION ${_brellix_config_dir})
set(BRELLIX_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR})
configure_package_config_file(cmake/BrellixConfig.cmake.in ${CMAKE_CURRENT_BINARY_DIR}/BrellixConfig.cmake
    INSTALL_DESTINATION ${_brellix_config_dir} PATH_VARS BRELLIX_INSTALL_ROOT BRELLIX_INSTALL_BINDIR)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/BrellixConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/BrellixConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/BrellixConfigVersion.cmake
    DESTINATION ${_brellix_config_dir})

# The package's own documents. The changelog's one entry is this build;
# its date is that of the commit built, so the same sources give the same
# file, gzip -9n leaving out the name and time. The package is the first
# Debian revision of its version: packaging, not the programs, is what a
# revision counts.
set(BRELLIX_DEB_REVISION 1)
set(BRELLIX_MAINTAINER "Brellix developers <brellix-devel@lists.brellix.org>" CACHE STRING
    "Maintainer of the .deb, as \"name <address>\": whoever answers for the package built")
set(BRELLIX_CHANGE "release ${PROJECT_VERSION}")
string(TIMESTAMP BRELLIX_CHANGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
if(Git_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 "--format=%aD|%h" WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        RESULT_VARIABLE status OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(status EQUAL 0 AND commit MATCHES "^(.+)\\|([0-9a-f]+)$")
        set(BRELLIX_CHANGE_DATE ${CMAKE_MATCH_1})
        string(APPEND BRELLIX_CHANGE ", commit ${CMAKE_MATCH_2}")
    endif()
endif()
configure_file(cmake/debian/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.Debian @ONLY)
execute_process(COMMAND gzip -9n -c ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.Debian
    OUTPUT_FILE ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.Debian.gz COMMAND_ERROR_IS_FATAL ANY)
set(_brellix_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/brellix)
install(FILES cmake/debian/copyright ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.Debian.gz
    DESTINATION ${_brellix_doc_dir})

# The chip host where the runners and the window look for it (from bin/,
# ../lib/brellix/), built as the tree's own (tools/simavr/), stripped as the
# programs are.
set(_brellix_chip OFF)
if(BRELLIX_SIMAVR_INCLUDE AND BRELLIX_SIMAVR_LIBRARY)
    set(_brellix_chip ON)
    brellix_simavr(_brellix_simavr)
    install(PROGRAMS ${_brellix_simavr} DESTINATION ${BRELLIX_INSTALL_MODULEDIR} COMPONENT chip)
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\"
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${BRELLIX_INSTALL_MODULEDIR}/brellix-simavr\"
        COMMAND_ERROR_IS_FATAL ANY)
endif()" COMPONENT chip)
    install(FILES cmake/debian/copyright-chip DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/brellix-chip
        RENAME copyright COMPONENT chip)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/brellix-chip COMPONENT chip)
endif()

# cmake --build <build> --target package: the .debs of the same install,
# one a component: brellix, and brellix-chip when the chip host is built.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brellix)
set(CPACK_PACKAGE_VENDOR "Brellix")
set(CPACK_PACKAGE_VERSION ${BRELLIX_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${BRELLIX_DEB_REVISION})
set(CPACK_PACKAGE_CONTACT "${BRELLIX_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${BRELLIX_MAINTAINER}")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Unspecified)
# Everything installed without a component of its own is the main package.
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME brellix)
set(CPACK_DEBIAN_UNSPECIFIED_FILE_NAME DEB-DEFAULT)
# Each package's description starts with its own summary line: a summary for
# all of them would go before each.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_DEBIAN_UNSPECIFIED_DESCRIPTION "Character-LCD front panel simulator and CMake package for menu firmware
Brellix runs the menu firmware of a small device, a 16x2 character LCD and
a five-key pad, on a desktop: in a window, headless against scenario files
for continuous integration, as one web page, and cross-compiled on
Cortex-M boards under QEMU and an ATmega328P under simavr.
.
The package holds the simulator window and the scenario runner of the
demonstration menu, and the CMake package (find_package(Brellix)) whose
brellix_add_firmware builds the same for your own menu's sources. To run
an AVR firmware's ELF (brellix-run --avr, brellix --avr), add brellix-chip.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SOURCE brellix)
set(CPACK_STRIP_FILES ON)
# The programs' libraries come from dpkg-shlibdeps; the rest is what the
# window draws with, what brellix_add_firmware compiles and links with, and
# giflib, which the runners load only to make films.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_DEPENDS
    "fonts-dejavu-core, fonts-wqy-zenhei, cmake (>= 3.25), g++, make | ninja-build, pkg-config, libyaml-dev, qt6-base-dev, libgif7")
# A firmware's web page needs clang and wasm-ld (lld); its boards, the rest.
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_RECOMMENDS
    "clang, lld, gcc-arm-none-eabi, qemu-system-arm, gcc-avr, avr-libc, libsimavr-dev")
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_SUGGESTS brellix-chip)
if(_brellix_chip)
    list(APPEND CPACK_COMPONENTS_ALL chip)
    set(CPACK_DEBIAN_CHIP_PACKAGE_NAME brellix-chip)
    set(CPACK_DEBIAN_CHIP_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_CHIP_DESCRIPTION "Chip host of the Brellix simulator: AVR firmware under libsimavr
brellix-simavr runs an ATmega328P firmware's ELF under Debian's libsimavr,
with Brellix's model of the LCD module on its pins, for brellix-run --avr,
brellix --avr and brellix_add_chip_tests, and the board images of
brellix_add_firmware. It is a program of its own, spoken to through a pipe,
as it links libsimavr (GPL-3): the rest of Brellix stays MIT.")
    # Its protocol is the runner's of the same version. dpkg-shlibdeps adds
    # the libraries it links: libsimavr2 (Debian's libsimavr, which
    # libsimavr-dev installs beside its headers), the C and C++ runtimes.
    set(CPACK_DEBIAN_CHIP_PACKAGE_DEPENDS "brellix (= ${BRELLIX_VERSION}-${BRELLIX_DEB_REVISION})")
    set(CPACK_DEBIAN_CHIP_PACKAGE_RECOMMENDS "")
    set(CPACK_DEBIAN_CHIP_PACKAGE_SUGGESTS "")
endif()
include(CPack)
