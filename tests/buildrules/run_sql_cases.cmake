# Runs the SQL-beside-widgets check on a small tree and checks that it names
# each file that mixes the two, including through headers, and each stale
# entry of its list, and that a store and a listed file pass.
# Usage: cmake -DSOURCE=<this folder> -DWORK=<scratch folder> -DCHECK=<check script>
#        -P run_sql_cases.cmake
cmake_minimum_required(VERSION 3.25)

set(_tree ${SOURCE}/sqltree)
function(run_check pending)
    file(WRITE ${WORK}/pending.txt "# still to move\n${pending}")
    execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${_tree} -DWIDGETS=${_tree}/qt
        -DPENDING=${WORK}/pending.txt -P ${CHECK}
        RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
    string(REGEX REPLACE "[ \t\n]+" " " _flat "${_out}${_err}")
    set(_run_rc ${_rc} PARENT_SCOPE)
    set(_run_out "${_flat}" PARENT_SCOPE)
endfunction()

set(_failures)
function(expect_named texts)
    foreach(text ${texts})
        string(FIND "${_run_out}" "${text}" _at)
        if(_at EQUAL -1)
            list(APPEND _failures "output lacks '${text}': ${_run_out}")
        endif()
    endforeach()
    set(_failures ${_failures} PARENT_SCOPE)
endfunction()
function(expect_unnamed texts)
    foreach(text ${texts})
        string(FIND "${_run_out}" "${text}" _at)
        if(NOT _at EQUAL -1)
            list(APPEND _failures "sound file reported ('${text}'): ${_run_out}")
        endif()
    endforeach()
    set(_failures ${_failures} PARENT_SCOPE)
endfunction()

run_check("app/forms/Listed.cpp\napp/forms/Moved.cpp\napp/forms/Gone.cpp\n")
if(_run_rc EQUAL 0)
    list(APPEND _failures "faulty tree passed")
endif()
expect_named("app/forms/Form.cpp: runs SQL and includes a widget header;\
app/forms/ThroughHeaders.cpp: runs SQL and includes a widget header;\
app/forms/Moved.cpp: no longer runs SQL beside widgets;\
app/forms/Gone.cpp: is listed but not there")
expect_unnamed("Store;Listed;Panel")

# With the two mixing files listed and the stale entries gone, it passes.
run_check("app/forms/Listed.cpp\napp/forms/Form.cpp\napp/forms/ThroughHeaders.cpp\n")
if(NOT _run_rc EQUAL 0)
    list(APPEND _failures "sound list refused: ${_run_out}")
endif()

if(_failures)
    list(JOIN _failures "\n" _text)
    message(FATAL_ERROR "${_text}")
endif()
