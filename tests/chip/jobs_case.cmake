# cmake -DRUN=brellix-run -DELF=f.elf -DSOURCE=dir -DFILES=a.yaml|b.yaml [-DOPTIONS=a|b] -DWORK=dir
#       -P jobs_case.cmake
# Runs the scenario files (copied from SOURCE into WORK) on the chip
# firmware one by one (-j 1) and four at a time (-j 4): both must end with
# the same exit status and print the same stdout and stderr byte for byte,
# and leave the same JUnit report (its times aside) and artifacts.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" files "${FILES}")
string(REPLACE "|" ";" options "${OPTIONS}")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
foreach(file IN LISTS files)
    file(COPY ${SOURCE}/${file} DESTINATION ${WORK})
endforeach()

# What a run leaves, as one text: status, stdout, stderr, report, artifacts.
function(run_with jobs into)
    file(REMOVE_RECURSE ${WORK}/out ${WORK}/r.xml)
    execute_process(COMMAND ${RUN} ${jobs} --avr ${ELF} ${options} ${files} WORKING_DIRECTORY ${WORK}
        OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 120)
    set(junit "")
    if(EXISTS ${WORK}/r.xml)
        file(READ ${WORK}/r.xml junit)
        string(REGEX REPLACE " time=\"[0-9.]+\"" " time=\"T\"" junit "${junit}")
    endif()
    set(artifacts "")
    file(GLOB_RECURSE made RELATIVE ${WORK}/out ${WORK}/out/*)
    list(SORT made)
    foreach(artifact IN LISTS made)
        file(SHA256 ${WORK}/out/${artifact} sum)
        string(APPEND artifacts "${artifact} ${sum}\n")
    endforeach()
    set(${into} "exit ${status}\n-- stdout\n${out}-- stderr\n${err}-- junit\n${junit}-- artifacts\n${artifacts}"
        PARENT_SCOPE)
endfunction()

run_with("-j;1" alone)
run_with("-j;4" together)
if(NOT alone STREQUAL together)
    message(FATAL_ERROR "one by one:\n${alone}\nfour at a time:\n${together}")
endif()
message("${alone}")
