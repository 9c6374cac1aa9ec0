# Included by tests/chip/CMakeLists.txt: this folder's sketches built with
# the Arduino core as a project of their own for avr-gcc, and their rows
# appended to its cases. Without the core, a test that fails saying so.
set(arduino_avr /usr/share/arduino/hardware/arduino/avr)
if(NOT EXISTS ${arduino_avr}/cores/arduino/Arduino.h OR NOT EXISTS ${arduino_avr}/libraries/Wire/src/Wire.h)
    add_test(NAME chip.arduino_core_missing
        COMMAND ${CMAKE_COMMAND} -E echo "arduino-core-avr is missing: scripts/install-deps.sh test")
    set_tests_properties(chip.arduino_core_missing PROPERTIES WILL_FAIL ON LABELS chip)
    return()
endif()

include(ExternalProject)
set(sketches ${CMAKE_CURRENT_BINARY_DIR}/arduino)
set(sketch_names encoder_counter keypad_pin serial_echo serial_echo_115200 thermostat hello_millis)
list(TRANSFORM sketch_names PREPEND ${sketches}/ OUTPUT_VARIABLE sketch_elves)
list(TRANSFORM sketch_elves APPEND .elf)
ExternalProject_Add(brellix-arduino-sketches
    SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}
    BINARY_DIR ${sketches}
    PREFIX ${sketches}-prefix
    CMAKE_ARGS -DCMAKE_SYSTEM_NAME=Generic -DCMAKE_C_COMPILER=${BRELLIX_AVR_GCC}
        -DCMAKE_CXX_COMPILER=${BRELLIX_AVR_GXX} -DCMAKE_ASM_COMPILER=${BRELLIX_AVR_GCC}
        -DCMAKE_TRY_COMPILE_TARGET_TYPE=STATIC_LIBRARY -DARDUINO_AVR=${arduino_avr}
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${sketch_elves}
    INSTALL_COMMAND "")

# Each with --strict: the core's Wire and digitalWrite timing must be sound
# for the module too.
set(a arduino)
list(APPEND cases
    "arduino_encoder_counts_on_change_interrupts|${sketches}/encoder_counter.elf|--wiring=${a}/wirings/encoder.yaml,--strict|${a}/encoder_counter.yaml|0|^PASS encoder counts detents and its push resets\n"
    "arduino_keypad_scanned_column_by_column|${sketches}/keypad_pin.elf|--wiring=${a}/wirings/keypad.yaml,--strict|${a}/keypad_pin.yaml|0|^PASS the right code opens, a wrong one does not\n"
    "arduino_serial_echo_at_9600_baud|${sketches}/serial_echo.elf|--wiring=i2c-0x27,--strict,--serial|${a}/serial_echo.yaml|0|^serial. ready\nserial. echo: hello\n.*PASS lines come back"
    "arduino_serial_echo_at_115200_baud|${sketches}/serial_echo_115200.elf|--wiring=i2c-0x27,--strict|${a}/serial_echo.yaml|0|^PASS lines come back on the port and the panel\n"
    "arduino_thermostat_reads_a1|${sketches}/thermostat.elf|--wiring=${a}/wirings/thermostat.yaml,--strict|${a}/thermostat.yaml|0|^PASS the heater follows the temperature\n"
    "arduino_millis_counts_chip_seconds|${sketches}/hello_millis.elf|--wiring=${a}/wirings/hello.yaml,--strict|${a}/hello_millis.yaml|0|^PASS millis counts the seconds on the chip's clock\n")
