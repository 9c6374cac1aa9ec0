# brellix_board_command(<var> <machine> QEMU <qemu-system-arm> | SIMAVR <brellix-simavr>):
# the command line that runs a board image on <machine>, but for the image,
# which the caller appends last. Included by BrellixFirmware.cmake (the
# footprint's stack run) and by BrellixRunBoard.cmake (the board tests), so
# both run an image the same way.
include_guard(GLOBAL)

function(brellix_board_command var machine)
    cmake_parse_arguments(PARSE_ARGV 2 ARG "" "QEMU;SIMAVR" "")
    if(DEFINED ARG_SIMAVR)
        set(command ${ARG_SIMAVR} ${machine})
    elseif(DEFINED ARG_QEMU)
        # Output through semihosting, which also carries the exit status.
        set(command ${ARG_QEMU} -M ${machine} -nographic -monitor none -serial none
            -semihosting-config enable=on,target=native -kernel)
    else()
        message(FATAL_ERROR "brellix_board_command needs QEMU <program> or SIMAVR <program>")
    endif()
    set(${var} ${command} PARENT_SCOPE)
endfunction()
