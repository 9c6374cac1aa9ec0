# Cross toolchain for 8-bit AVR with Debian's gcc-avr and avr-libc. Pick the
# chip with -DBRELLIX_AVR_MCU=atmega328p (the default). avr-libc's start-up
# code (vector table, stack pointer, copying .data, clearing .bss) is linked
# in as usual; nothing else of the C library is used.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR avr)

set(BRELLIX_AVR_MCU atmega328p CACHE STRING "AVR chip to compile for (-mmcu)")
# try_compile projects read this file again and need the same chip.
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES BRELLIX_AVR_MCU)

set(CMAKE_C_COMPILER avr-gcc)
set(CMAKE_CXX_COMPILER avr-g++)

set(_brellix_avr_flags "-mmcu=${BRELLIX_AVR_MCU} -Os -ffunction-sections -fdata-sections")
set(CMAKE_C_FLAGS_INIT "${_brellix_avr_flags}")
set(CMAKE_CXX_FLAGS_INIT "${_brellix_avr_flags} -fno-exceptions -fno-rtti -fno-threadsafe-statics")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-mmcu=${BRELLIX_AVR_MCU} -Wl,--gc-sections")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
