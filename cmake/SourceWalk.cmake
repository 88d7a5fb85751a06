# What the source checks (run with cmake -P) share: their arguments, the walk
# over the tree's files, the include lines of a file and the final report.

# Stops with a usage line unless each named variable is set.
function(tallybook_require_args)
    foreach(var ${ARGN})
        if(NOT ${var})
            list(TRANSFORM ARGN REPLACE "(.+)" "-D\\1=<...>" OUTPUT_VARIABLE _usage)
            list(JOIN _usage " " _usage)
            message(FATAL_ERROR "usage: cmake ${_usage} -P ${CMAKE_SCRIPT_MODE_FILE}")
        endif()
    endforeach()
endfunction()

# tallybook_tree_files(<out> <root> <folder>... [RECURSE]): the .h and .cpp
# files under the folders, relative to root, sorted.
function(tallybook_tree_files out root)
    cmake_parse_arguments(W "RECURSE" "" "" ${ARGN})
    set(_globs)
    foreach(folder ${W_UNPARSED_ARGUMENTS})
        list(APPEND _globs ${root}/${folder}/*.h ${root}/${folder}/*.cpp)
    endforeach()
    if(W_RECURSE)
        file(GLOB_RECURSE _files RELATIVE ${root} ${_globs})
    else()
        file(GLOB _files RELATIVE ${root} ${_globs})
    endif()
    list(SORT _files)
    set(${out} ${_files} PARENT_SCOPE)
endfunction()

# tallybook_includes(<file> <out quoted> <out angled>): the names a file
# includes in quotes and in angle brackets.
function(tallybook_includes file out_quoted out_angled)
    file(STRINGS ${file} _lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    set(_quoted)
    set(_angled)
    foreach(line ${_lines})
        if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>]*)>")
            list(APPEND _angled "${CMAKE_MATCH_1}")
        elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\"")
            list(APPEND _quoted "${CMAKE_MATCH_1}")
        endif()
    endforeach()
    set(${out_quoted} ${_quoted} PARENT_SCOPE)
    set(${out_angled} ${_angled} PARENT_SCOPE)
endfunction()

# Fails with the title and one line per error, if there is any.
function(tallybook_report_errors title)
    if(ARGN)
        list(JOIN ARGN "\n  " _text)
        message(FATAL_ERROR "${title}:\n  ${_text}")
    endif()
endfunction()
