# Runs the SQL-beside-widgets check on a small tree and checks that it names
# each file that mixes the two, including through headers, and each stale
# entry of its list, and that a store and a listed file pass.
# Usage: cmake -DSOURCE=<this folder> -DWORK=<scratch folder> -DCHECK=<check script>
#        -P run_sql_cases.cmake
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/expect.cmake)

set(_tree ${SOURCE}/sqltree)
function(run_check pending)
    file(WRITE ${WORK}/pending.txt "# still to move\n${pending}")
    run_flat(${CMAKE_COMMAND} -DROOT=${_tree} -DWIDGETS=${_tree}/qt
        -DPENDING=${WORK}/pending.txt -P ${CHECK})
    set(_run_rc ${_run_rc} PARENT_SCOPE)
    set(_run_out "${_run_out}" PARENT_SCOPE)
endfunction()

run_check("app/forms/Listed.cpp\napp/forms/Moved.cpp\napp/forms/Gone.cpp\n")
expect_outcome(faulty FALSE)
expect_named(faulty "${_run_out}" "app/forms/Form.cpp: runs SQL and includes a widget header;\
app/forms/ThroughHeaders.cpp: runs SQL and includes a widget header;\
app/forms/Moved.cpp: no longer runs SQL beside widgets;\
app/forms/Gone.cpp: is listed but not there")
expect_unnamed(faulty "${_run_out}" "Store;Listed;Panel")

# With the two mixing files listed and the stale entries gone, it passes.
run_check("app/forms/Listed.cpp\napp/forms/Form.cpp\napp/forms/ThroughHeaders.cpp\n")
expect_outcome(sound_list TRUE)

report_failures()
