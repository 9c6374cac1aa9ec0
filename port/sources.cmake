# The port's sources by who compiles them: the host build (port/CMakeLists.txt),
# a board's cross build (target/), a firmware's web page (cmake/BrellixWeb.cmake)
# and the fuzz build each take their list from here, never a file by name.
cmake_path(ABSOLUTE_PATH CMAKE_CURRENT_LIST_DIR NORMALIZE OUTPUT_VARIABLE _brellix_port_dir)
# Power-on and the one key and tick dispatch: what every host runs a
# firmware with, the web page included.
set(BRELLIX_PORT_POWER_ON_SOURCES ${_brellix_port_dir}/power_on.cpp)
# Freestanding like the engine, so the board images compile them too: the
# above, the replay of a list of events and the panel as a framed text box.
set(BRELLIX_PORT_FREESTANDING_SOURCES
    ${BRELLIX_PORT_POWER_ON_SOURCES}
    ${_brellix_port_dir}/event_replay.cpp
    ${_brellix_port_dir}/panel_frame.cpp
)
# All of it, for the hosts with a C++ library: the pool warning says on
# stderr what the device would hide; panel_glyphs keeps the custom characters
# for the desktop hosts (boards and the page define their own).
set(BRELLIX_PORT_SOURCES ${BRELLIX_PORT_FREESTANDING_SOURCES} ${_brellix_port_dir}/pool_warning.cpp
    ${_brellix_port_dir}/panel_glyphs.cpp)
