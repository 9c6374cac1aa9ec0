# The argument checks brellix_add_firmware and brellix_add_chip_tests share,
# so that a mistake is said the same way to either: keywords without a
# value, and scenario paths.
include_guard(GLOBAL)

# brellix_parse_arguments(<prefix> <where> <first> <one_value> <multi_value> <may_be_empty>)
# The calling function's arguments from ARGV<first> on, parsed into
# <prefix>_<keyword> as cmake_parse_arguments does. An unknown argument is
# refused, and so is a keyword with nothing after it or with "" (which
# cmake_parse_arguments takes for no keyword at all): a mistake, not a
# default. The multi-value keywords in <may_be_empty> may be empty lists: a
# caller's ${scenarios} may hold none. A macro, so that PARSE_ARGV reads the
# calling function's own arguments, "" and ';' kept.
macro(brellix_parse_arguments prefix where first one_value multi_value may_be_empty)
    # The words after may_be_empty are keywords of their own, with no value.
    cmake_parse_arguments(PARSE_ARGV ${first} ${prefix} "${ARGN}" "${one_value}" "${multi_value}")
    # The one-value keywords again as lists: given "", a list is defined though empty.
    cmake_parse_arguments(PARSE_ARGV ${first} _brellix_given "" "" "${one_value}")
    _brellix_refuse_keywords(${prefix} "${where}" "${one_value}" "${may_be_empty}")
endmacro()

# Refuses what the two parses of brellix_parse_arguments left: unknown
# arguments, and keywords that missed their value or were given "".
function(_brellix_refuse_keywords prefix where one_value may_be_empty)
    if(${prefix}_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "${where}: unknown arguments ${${prefix}_UNPARSED_ARGUMENTS}")
    endif()
    set(missing ${${prefix}_KEYWORDS_MISSING_VALUES})
    list(REMOVE_ITEM missing ${may_be_empty})
    foreach(keyword IN LISTS one_value)
        if(DEFINED _brellix_given_${keyword} AND NOT DEFINED ${prefix}_${keyword})
            list(APPEND missing ${keyword})
        endif()
    endforeach()
    if(missing)
        list(REMOVE_DUPLICATES missing)
        list(JOIN missing ", " missing)
        message(FATAL_ERROR "${where}: no value after ${missing}")
    endif()
endfunction()

# brellix_scenario_paths(<where> <list_var> <out_var> [FOLDERS])
# The scenario files the items of <list_var> name, relative ones from the
# calling CMakeLists.txt's folder, as absolute paths into <out_var>; with
# FOLDERS a folder gives its .yaml and .yml files, found when configuring.
# An item that names nothing is refused, naming it. So is a path with ';',
# which no CMake list carries whole: quoted, it arrives as one item that
# would split later; through an unquoted variable, as pieces that name
# nothing alone but do joined again.
function(brellix_scenario_paths where list_var out_var)
    cmake_parse_arguments(PARSE_ARGV 3 arg "FOLDERS" "" "")
    set(files)
    set(next 0)
    foreach(item IN LISTS ${list_var})
        math(EXPR next "${next} + 1")
        _brellix_scenario_path("${item}" path)
        if(NOT EXISTS "${path}")
            _brellix_refuse_split_path("${where}" ${list_var} "${item}" ${next})
            message(FATAL_ERROR "${where}: SCENARIOS ${path}: there is no such file or folder")
        elseif(item MATCHES ";")
            _brellix_refuse_semicolon("${where}" "${item}" "${path}")
        elseif(NOT IS_DIRECTORY "${path}")
            list(APPEND files "${path}")
        elseif(NOT arg_FOLDERS)
            message(FATAL_ERROR "${where}: SCENARIOS ${path} is a folder; name the scenario files in it")
        else()
            file(GLOB found CONFIGURE_DEPENDS "${path}/*.yaml" "${path}/*.yml")
            if(NOT found)
                message(FATAL_ERROR "${where}: SCENARIOS folder ${path} holds no .yaml or .yml file")
            endif()
            list(SORT found)
            list(APPEND files ${found})
        endif()
    endforeach()
    set(${out_var} "${files}" PARENT_SCOPE)
endfunction()

# Stops if <item> joined by ';' with the items of <list_var> from index
# <next> on names a file or folder: a path split by a list.
function(_brellix_refuse_split_path where list_var item next)
    list(LENGTH ${list_var} count)
    set(joined "${item}")
    while(next LESS count)
        list(GET ${list_var} ${next} piece)
        string(APPEND joined ";${piece}")
        _brellix_scenario_path("${joined}" path)
        if(EXISTS "${path}")
            _brellix_refuse_semicolon("${where}" "${joined}" "${path}")
        endif()
        math(EXPR next "${next} + 1")
    endwhile()
endfunction()

# The absolute path of a scenario item, from the calling CMakeLists.txt's folder.
function(_brellix_scenario_path item var)
    cmake_path(ABSOLUTE_PATH item BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE OUTPUT_VARIABLE path)
    set(${var} "${path}" PARENT_SCOPE)
endfunction()

# Stops at a path with ';' that names the file or folder <path>.
function(_brellix_refuse_semicolon where item path)
    set(kind file)
    if(IS_DIRECTORY "${path}")
        set(kind folder)
    endif()
    message(FATAL_ERROR "${where}: SCENARIOS ${item}: a path with ';' cannot pass through CMake's lists; "
        "rename the ${kind}")
endfunction()
