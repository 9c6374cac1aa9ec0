# cmake -DRUN=brellix-run -DELF=counter.elf -DSOURCE=tests/chip -DWORK=dir -P inputs_kept.cmake
# The firmware and the wiring file are inputs of a run: a report or a pin
# trace is never written over them (nor over the scenario, a device or a
# FIFO), and a FIFO given as either is refused at once, not waited on. Works on copies, so a fault cannot spoil the build's own files.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY_FILE ${ELF} ${WORK}/fw.elf)
file(COPY_FILE ${SOURCE}/wirings/shield.yaml ${WORK}/shield.yaml)
file(COPY_FILE ${SOURCE}/counter.yaml ${WORK}/s.yaml)
execute_process(COMMAND mkfifo ${WORK}/fifo COMMAND_ERROR_IS_FATAL ANY)
file(SHA256 ${WORK}/fw.elf elf_before)
file(SHA256 ${WORK}/shield.yaml wiring_before)
file(SHA256 ${WORK}/s.yaml scenario_before)

# arguments | what is said
set(cases
    "--avr|fw.elf|--junit|fw.elf|${SOURCE}/counter.yaml|cannot write fw.elf: it is a file this run reads"
    "--avr|fw.elf|--wiring|shield.yaml|--junit|shield.yaml|${SOURCE}/counter.yaml|cannot write shield.yaml: it is a file this run reads"
    "--avr|fw.elf|--vcd|fw.elf|${SOURCE}/counter.yaml|cannot write fw.elf: it is a file this run reads"
    "--avr|fw.elf|--vcd|s.yaml|s.yaml|cannot write s.yaml: it is a file this run reads"
    "--avr|fw.elf|--vcd|/dev/null|${SOURCE}/counter.yaml|cannot write /dev/null: a device, not a regular file"
    "--avr|fw.elf|--vcd|fifo|${SOURCE}/counter.yaml|cannot write fifo: a FIFO, not a regular file"
    "--avr|fifo|${SOURCE}/counter.yaml|fifo: cannot read: a FIFO, not a regular file"
    "--avr|fw.elf|--wiring|./fifo|${SOURCE}/counter.yaml|fifo: cannot read: a FIFO, not a regular file"
)
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" args "${case}")
    list(POP_BACK args says)
    execute_process(COMMAND ${RUN} ${args} WORKING_DIRECTORY ${WORK} OUTPUT_VARIABLE out ERROR_VARIABLE err
        RESULT_VARIABLE status TIMEOUT 20)
    if(NOT status STREQUAL "2" OR NOT "${err}" MATCHES "${says}")
        message(FATAL_ERROR "${case}: expected exit 2 and '${says}', got ${status}:\n${out}${err}")
    endif()
endforeach()
file(SHA256 ${WORK}/fw.elf elf_after)
file(SHA256 ${WORK}/shield.yaml wiring_after)
file(SHA256 ${WORK}/s.yaml scenario_after)
if(NOT elf_before STREQUAL elf_after OR NOT wiring_before STREQUAL wiring_after
   OR NOT scenario_before STREQUAL scenario_after)
    message(FATAL_ERROR "an input was written over")
endif()
