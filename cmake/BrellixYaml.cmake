# Brellix::yaml, the scenario reader's libyaml: the static archive where
# libyaml-dev ships one, so a runner maps and binds one shared library fewer
# at every start (a short scenario costs less than the loading of a library);
# the shared library otherwise. The build and the installed package both
# define it here, before anything links it.
if(NOT TARGET Brellix::yaml)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(YAML REQUIRED IMPORTED_TARGET GLOBAL yaml-0.1)
    find_library(BRELLIX_YAML_ARCHIVE NAMES libyaml.a HINTS ${YAML_LIBRARY_DIRS})
    add_library(Brellix::yaml INTERFACE IMPORTED GLOBAL)
    if(BRELLIX_YAML_ARCHIVE)
        set_target_properties(Brellix::yaml PROPERTIES
            INTERFACE_LINK_LIBRARIES "${BRELLIX_YAML_ARCHIVE}"
            INTERFACE_INCLUDE_DIRECTORIES "${YAML_INCLUDE_DIRS}")
    else()
        set_target_properties(Brellix::yaml PROPERTIES INTERFACE_LINK_LIBRARIES PkgConfig::YAML)
    endif()
endif()
