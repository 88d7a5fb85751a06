# What the build-rule cases share: a run's output, with line breaks flattened
# (messages may be wrapped), is searched for the texts it must name and those
# it must not; each miss is added to _failures, which report_failures() ends
# the script with.
set(_failures)

# Runs a command and keeps its exit code and flattened output in _run_rc and
# _run_out.
function(run_flat)
    execute_process(COMMAND ${ARGN}
        RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
    string(REGEX REPLACE "[ \t\n]+" " " _flat "${_out}${_err}")
    set(_run_rc ${_rc} PARENT_SCOPE)
    set(_run_out "${_flat}" PARENT_SCOPE)
endfunction()

# expect_named(<case> <output> <texts>): the output names each text.
function(expect_named name output texts)
    foreach(text ${texts})
        string(FIND "${output}" "${text}" _at)
        if(_at EQUAL -1)
            list(APPEND _failures "${name}: output lacks '${text}':\n${output}")
        endif()
    endforeach()
    set(_failures ${_failures} PARENT_SCOPE)
endfunction()

# expect_unnamed(<case> <output> <texts>): sound code is not reported.
function(expect_unnamed name output texts)
    foreach(text ${texts})
        string(FIND "${output}" "${text}" _at)
        if(NOT _at EQUAL -1)
            list(APPEND _failures "${name}: sound code reported ('${text}'):\n${output}")
        endif()
    endforeach()
    set(_failures ${_failures} PARENT_SCOPE)
endfunction()

# expect_outcome(<case> <should pass>): the run passed or failed as it should.
function(expect_outcome name expect_ok)
    if(expect_ok AND NOT _run_rc EQUAL 0)
        list(APPEND _failures "${name}: failed where it should pass:\n${_run_out}")
    elseif(NOT expect_ok AND _run_rc EQUAL 0)
        list(APPEND _failures "${name}: passed where it should fail")
    endif()
    set(_failures ${_failures} PARENT_SCOPE)
endfunction()

macro(report_failures)
    if(_failures)
        list(JOIN _failures "\n\n" _text)
        message(FATAL_ERROR "${_text}")
    endif()
endmacro()
