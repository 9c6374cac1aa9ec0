# The demonstration on the ATmega328P: no object touches the heap or stdio,
# and the footprint stays within its own budget.
get_target_property(avr_dir brellix-boards BRELLIX_BOARD_DIR_atmega328p)
add_test(NAME board.atmega328p.no_heap
    COMMAND ${CMAKE_COMMAND} -DNM=${BRELLIX_AVR_NM} -DOBJECTS=${avr_dir}/objects.txt
        -P ${CMAKE_CURRENT_SOURCE_DIR}/check_no_heap.cmake)
add_test(NAME board.atmega328p.no_heap_check_refuses_heap_use
    COMMAND ${CMAKE_COMMAND} -DNM=${BRELLIX_AVR_NM} -DCXX=${BRELLIX_AVR_GXX} "-DCXX_FLAGS=-mmcu=atmega328p|-std=c++17"
        -DFIXTURE=${CMAKE_CURRENT_SOURCE_DIR}/heap_user.cpp -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/heap_user_avr
        -DEXPECT=malloc,free,_sbrk,_Znwj,_ZdlPvj,__cxa_guard_acquire,__cxa_throw,__gxx_personality_sj0,printf,printf_P,__iob,fdevopen
        -P ${CMAKE_CURRENT_SOURCE_DIR}/check_no_heap.cmake)
add_test(NAME board.atmega328p.footprint_within_budget
    COMMAND tools/footprint/footprint.sh check ${avr_dir}/footprint/brellix-footprint.map
        tools/footprint/budget-atmega328p.txt
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
set_tests_properties(board.atmega328p.no_heap board.atmega328p.no_heap_check_refuses_heap_use
    board.atmega328p.footprint_within_budget PROPERTIES LABELS board TIMEOUT 120)

# An image that never ends is a failure, not a slow success.
brellix_simavr(simavr)
add_test(NAME board.atmega328p.simavr_refuses_a_run_that_never_ends
    COMMAND ${CMAKE_COMMAND} -DCXX=${BRELLIX_AVR_GXX} -DSIMAVR=${simavr}
        -DFIXTURE=${CMAKE_CURRENT_SOURCE_DIR}/never_ends.cpp -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/never_ends
        -P ${CMAKE_CURRENT_SOURCE_DIR}/simavr_refuses.cmake)
set_tests_properties(board.atmega328p.simavr_refuses_a_run_that_never_ends PROPERTIES LABELS board TIMEOUT 120)
