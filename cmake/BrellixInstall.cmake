# What `cmake --install` puts under the prefix, and the .deb made of it:
#   bin/                    brellix, brellix-run (and its screenshot module)
#   share/applications, share/icons/hicolor   the desktop entry and icons
#   include/brellix/        the engine's headers: lcd/..., menu/...
#   lib/                    the hosts' static libraries (window, runner)
#   lib/cmake/Brellix/      the CMake package: find_package(Brellix 1 CONFIG)
#   share/brellix/          brellix_add_firmware and what it compiles for a
#                           firmware: the engine, the programs' main()s,
#                           board support and the footprint image, as sources
# Every path in the package is relative to its own place, so the tree works
# wherever it is copied.
include(CMakePackageConfigHelpers)

set(_brellix_root ${BRELLIX_INSTALL_ROOT})
install(FILES cmake/BrellixFirmware.cmake cmake/BrellixDevice.cmake cmake/BrellixWarnings.cmake cmake/BrellixWeb.cmake
    cmake/BrellixRunBoard.cmake cmake/arm-none-eabi.cmake cmake/avr.cmake DESTINATION ${_brellix_root}/cmake)
foreach(dir lcd menu)
    install(DIRECTORY ${dir}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/brellix/${dir} FILES_MATCHING PATTERN "*.h")
    install(DIRECTORY ${dir}/ DESTINATION ${_brellix_root}/${dir} FILES_MATCHING PATTERN "*.h" PATTERN "*.cpp")
endforeach()
install(DIRECTORY runner/ DESTINATION ${_brellix_root}/runner FILES_MATCHING PATTERN "*.h"
    PATTERN "main.cpp" PATTERN "panel_frame.cpp" PATTERN "event_replay.cpp" PATTERN "power_on.cpp")
install(DIRECTORY host/ DESTINATION ${_brellix_root}/host FILES_MATCHING PATTERN "*.h" PATTERN "main.cpp"
    PATTERN "res" EXCLUDE)
install(DIRECTORY target/ DESTINATION ${_brellix_root}/target)
install(FILES web/web_panel.cpp web/page.html.in web/page.js web/page.css web/make_page.cmake
    DESTINATION ${_brellix_root}/web)
install(FILES host/res/brellix-16.png DESTINATION ${_brellix_root}/host/res) # the page's icon
install(DIRECTORY bench/footprint/ DESTINATION ${_brellix_root}/bench/footprint PATTERN "budget*.txt" EXCLUDE
    PATTERN "footprint.sh" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(_brellix_libs brellix_replay brellix_runner)
set_target_properties(brellix_replay PROPERTIES EXPORT_NAME replay)
set_target_properties(brellix_runner PROPERTIES EXPORT_NAME runner)
if(BRELLIX_BUILD_HOST)
    list(APPEND _brellix_libs brellix_lcdarea brellix_window)
    set_target_properties(brellix_lcdarea PROPERTIES EXPORT_NAME lcdarea)
    set_target_properties(brellix_window PROPERTIES EXPORT_NAME window)
    set_target_properties(brellix_screenshot PROPERTIES EXPORT_NAME screenshot)
    # Beside brellix-run, where runners look for it.
    install(TARGETS brellix_screenshot EXPORT BrellixTargets LIBRARY DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(TARGETS ${_brellix_libs} EXPORT BrellixTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS brellix-run RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(_brellix_config_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Brellix)
install(EXPORT BrellixTargets NAMESPACE Brellix:: DESTINATION ${_brellix_config_dir})
configure_package_config_file(cmake/BrellixConfig.cmake.in ${CMAKE_CURRENT_BINARY_DIR}/BrellixConfig.cmake
    INSTALL_DESTINATION ${_brellix_config_dir} PATH_VARS BRELLIX_INSTALL_ROOT)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/BrellixConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/BrellixConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/BrellixConfigVersion.cmake
    DESTINATION ${_brellix_config_dir})

# cmake --build <build> --target package: a .deb of the same install.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brellix)
set(CPACK_PACKAGE_VENDOR "Brellix")
set(CPACK_PACKAGE_CONTACT "Brellix developers <brellix@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Character-LCD front panel simulator, and a CMake package to simulate your own menu firmware")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_STRIP_FILES ON)
# The programs' libraries come from dpkg-shlibdeps; the rest is what the
# window draws with and what brellix_add_firmware compiles and links with.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-dejavu-core, fonts-wqy-zenhei, cmake (>= 3.25), g++, make | ninja-build, pkg-config, libyaml-dev, qt6-base-dev")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gcc-arm-none-eabi, qemu-system-arm, gcc-avr, avr-libc, libsimavr-dev")
include(CPack)
