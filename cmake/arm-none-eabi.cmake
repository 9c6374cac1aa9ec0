# Cross toolchain for bare-metal ARM Cortex-M with Debian's gcc-arm-none-eabi.
# Freestanding only: the compiler's own headers and libgcc, no C or C++
# library. Pick the core with -DBRELLIX_ARM_CPU=cortex-m3 (default
# cortex-m0plus).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(BRELLIX_ARM_CPU cortex-m0plus CACHE STRING "Cortex-M core to compile for (-mcpu)")
# try_compile projects read this file again and need the same core.
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES BRELLIX_ARM_CPU)

set(CMAKE_C_COMPILER arm-none-eabi-gcc)
set(CMAKE_CXX_COMPILER arm-none-eabi-g++)
# There is no C library to link a test program against.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(_brellix_arm_flags
    "-mcpu=${BRELLIX_ARM_CPU} -mthumb -Os -ffreestanding -ffunction-sections -fdata-sections")
set(CMAKE_C_FLAGS_INIT "${_brellix_arm_flags}")
set(CMAKE_CXX_FLAGS_INIT
    "${_brellix_arm_flags} -fno-exceptions -fno-rtti -fno-threadsafe-statics")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-nostdlib -Wl,--gc-sections")
# Whatever the compiler calls behind the code's back (division, case tables)
# comes from libgcc, placed last so every object can draw on it.
set(CMAKE_C_STANDARD_LIBRARIES "-lgcc")
set(CMAKE_CXX_STANDARD_LIBRARIES "-lgcc")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
