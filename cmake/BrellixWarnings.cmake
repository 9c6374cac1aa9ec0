# brellix_warnings(target): the warning level Brellix's own code is held to.
# Errors only with BRELLIX_WARNINGS_AS_ERRORS, so projects that embed the
# device library are not forced onto them.
function(brellix_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow)
    if(BRELLIX_WARNINGS_AS_ERRORS)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
