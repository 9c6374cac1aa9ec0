# The module's sources for whoever compiles them: the host build
# (module/CMakeLists.txt), a firmware's web page (cmake/BrellixWeb.cmake) and
# the installed package, each from here, never a file by name. The two
# character ROMs are drawn as text and turned into C++ at build time.
cmake_path(ABSOLUTE_PATH CMAKE_CURRENT_LIST_DIR NORMALIZE OUTPUT_VARIABLE _brellix_module_dir)
set(BRELLIX_MODULE_MODEL_SOURCES
    ${_brellix_module_dir}/lcd_controller.cpp
    ${_brellix_module_dir}/lcd_bus.cpp
    ${_brellix_module_dir}/lcd_view.cpp
    ${_brellix_module_dir}/lcd_geometry.cpp
    ${_brellix_module_dir}/lcd_glass.cpp
    ${_brellix_module_dir}/lcd_driver.cpp
    ${_brellix_module_dir}/lcd_model_bus.cpp
    ${_brellix_module_dir}/module_panel.cpp
    ${_brellix_module_dir}/lcd_look.cpp
)

# brellix_module_roms(<folder> <out_var>): build rules that write the ROMs'
# C++ (rom_a00.cpp, rom_a02.cpp) into <folder>; their paths in <out_var>.
function(brellix_module_roms folder out_var)
    set(dir ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
    set(sources)
    foreach(rom a00 a02)
        string(TOUPPER ${rom} upper)
        set(output ${folder}/rom_${rom}.cpp)
        add_custom_command(OUTPUT ${output}
            COMMAND ${CMAKE_COMMAND} -DINPUT=${dir}/rom_${rom}.txt -DOUTPUT=${output}
                -DTABLE=g_lcdRom${upper} -P ${dir}/rom_to_cpp.cmake
            DEPENDS ${dir}/rom_${rom}.txt ${dir}/rom_to_cpp.cmake
            COMMENT "Turning character ROM ${upper} into C++"
            VERBATIM)
        list(APPEND sources ${output})
    endforeach()
    set(${out_var} ${sources} PARENT_SCOPE)
endfunction()
