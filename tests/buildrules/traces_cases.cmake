# Runs the error-trace check on a small tree: each dropped error and each
# category that shows debug by default is reported with its place, and the
# catches that keep their error are not.
# Usage: cmake -DSOURCE=<this folder> -DWORK=<scratch folder> -DCHECK=<CheckErrorTraces.cmake>
#        -P traces_cases.cmake
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/expect.cmake)

run_flat(${CMAKE_COMMAND} -DROOT=${SOURCE}/traces -P ${CHECK})
expect_outcome(faulty FALSE)
set(_faulty_lines)
foreach(line 4 8 13 20 23)
    list(APPEND _faulty_lines "app/faulty/Faulty.cpp:${line}: the catch drops the error")
endforeach()
expect_named(faulty "${_run_out}" "${_faulty_lines}")
expect_named(faulty "${_run_out}"
    "Q_LOGGING_CATEGORY(lcFaulty, \"tallybook.faulty\") shows debug and info by default")
string(REGEX MATCHALL "Faulty\\.cpp:[0-9]+:" _reported "${_run_out}")
list(LENGTH _reported _count)
if(NOT _count EQUAL 5)
    list(APPEND _failures "expected the five faulty catches, got: ${_reported}")
endif()
# A catch that keeps its error is not reported.
expect_unnamed(faulty "${_run_out}" "Sound.cpp")

# Without the faulty file the tree passes.
file(REMOVE_RECURSE ${WORK}/traces)
file(COPY ${SOURCE}/traces DESTINATION ${WORK})
file(REMOVE_RECURSE ${WORK}/traces/app/faulty)
run_flat(${CMAKE_COMMAND} -DROOT=${WORK}/traces -P ${CHECK})
expect_outcome(sound TRUE)

report_failures()
