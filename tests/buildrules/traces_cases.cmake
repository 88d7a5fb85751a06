# Runs the error-trace check on a small tree: each dropped error and each
# category that shows debug by default is reported with its place, and the
# catches that keep their error are not.
# Usage: cmake -DSOURCE=<this folder> -DWORK=<scratch folder> -DCHECK=<CheckErrorTraces.cmake>
#        -P traces_cases.cmake
cmake_minimum_required(VERSION 3.25)

set(_failures)
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${SOURCE}/traces -P ${CHECK}
    RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
string(REGEX REPLACE "[ \t\n]+" " " _flat "${_out}${_err}")
if(_rc EQUAL 0)
    list(APPEND _failures "the faulty tree passed")
endif()
foreach(line 4 8 13 20 23)
    string(FIND "${_flat}" "app/faulty/Faulty.cpp:${line}: the catch drops the error" _at)
    if(_at EQUAL -1)
        list(APPEND _failures "the catch at Faulty.cpp:${line} is not reported")
    endif()
endforeach()
foreach(text "Q_LOGGING_CATEGORY(lcFaulty, \"tallybook.faulty\") shows debug and info by default")
    string(FIND "${_flat}" "${text}" _at)
    if(_at EQUAL -1)
        list(APPEND _failures "output lacks '${text}'")
    endif()
endforeach()
string(REGEX MATCHALL "Faulty\\.cpp:[0-9]+:" _reported "${_flat}")
list(LENGTH _reported _count)
if(NOT _count EQUAL 5)
    list(APPEND _failures "expected the five faulty catches, got: ${_reported}")
endif()
string(FIND "${_flat}" "Sound.cpp" _at)
if(NOT _at EQUAL -1)
    list(APPEND _failures "a catch that keeps its error is reported")
endif()

# Without the faulty file the tree passes.
file(REMOVE_RECURSE ${WORK}/traces)
file(COPY ${SOURCE}/traces DESTINATION ${WORK})
file(REMOVE_RECURSE ${WORK}/traces/app/faulty)
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${WORK}/traces -P ${CHECK}
    RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
if(NOT _rc EQUAL 0)
    list(APPEND _failures "the sound tree fails:\n${_out}${_err}")
endif()

if(_failures)
    list(JOIN _failures "\n" _msg)
    message(FATAL_ERROR "${_msg}\n--- check output ---\n${_out}${_err}")
endif()
