# The device side as one static library, shared by every build: the host
# (window, runner, tests) and the Cortex-M images compile the same list.
set(BRELLIX_DEVICE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/../lcd/lcd_panel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../lcd/lcd_text.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../menu/menu_node.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../menu/menu_edit.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../demo/demo_params.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../demo/demo_menu.cpp
)
cmake_path(ABSOLUTE_PATH CMAKE_CURRENT_LIST_DIR NORMALIZE OUTPUT_VARIABLE _brellix_cmake_dir)
cmake_path(GET _brellix_cmake_dir PARENT_PATH BRELLIX_SOURCE_ROOT)

add_library(brellix_device STATIC ${BRELLIX_DEVICE_SOURCES})
add_library(Brellix::device ALIAS brellix_device)
target_include_directories(brellix_device PUBLIC ${BRELLIX_SOURCE_ROOT})
# Firmware rules hold on every build, and plain char is unsigned as on ARM,
# so host and target cannot drift apart on it.
target_compile_options(brellix_device PRIVATE -fno-exceptions -fno-rtti -fno-threadsafe-statics -funsigned-char)
brellix_warnings(brellix_device)
