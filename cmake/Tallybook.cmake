# Shared build helpers.

function(tallybook_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
    if(TALLYBOOK_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# Unity build: each module compiles its .cpp files in
# batches, so the Qt and project headers are parsed once a batch rather than
# once a file. A name kept local to its file (anonymous namespace, static)
# must be unique within its module, since the files of a batch share one
# translation unit; a file that cannot be batched is marked in its folder with
# SKIP_UNITY_BUILD_INCLUSION and a comment why. Turn the option off to
# rebuild one file at a time while working on it.
option(TALLYBOOK_UNITY "Compile each module's files in batches" ON)
set(TALLYBOOK_UNITY_BATCH 16 CACHE STRING "Most .cpp files in one unity batch")

function(tallybook_unity target)
    if(TALLYBOOK_UNITY)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON
            UNITY_BUILD_BATCH_SIZE ${TALLYBOOK_UNITY_BATCH})
    endif()
endfunction()

# Test files batch the same way. Each file of a batch counts as a header to
# GCC, so a fixture in an anonymous namespace used by TEST_F/TEST_P trips
# -Wsubobject-linkage; within one translation unit that is harmless.
function(tallybook_test_unity target)
    if(TALLYBOOK_UNITY)
        tallybook_unity(${target})
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
endfunction()

# Moc runs again when a folder gains or loses a file: an existing build
# directory would otherwise miss a new Q_OBJECT header after a pull.
function(tallybook_autogen_on_file_list target files)
    string(REPLACE ";" "\n" _content "${files}\n")
    set(_list ${CMAKE_CURRENT_BINARY_DIR}/${target}_files.txt)
    set(_old "")
    if(EXISTS ${_list})
        file(READ ${_list} _old)
    endif()
    if(NOT _old STREQUAL _content)
        file(WRITE ${_list} "${_content}")
        file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
    endif()
endfunction()

# Dependencies are checked once every folder has been read: a module may name
# one whose folder comes later, but a name that never becomes a target, or a
# cycle between modules, stops the configure step.
function(tallybook_resolve_deps out)
    set(_deps)
    foreach(dep ${ARGN})
        if(dep MATCHES "^tallybook_")
            set_property(GLOBAL APPEND PROPERTY TALLYBOOK_DEP_USES
                "${dep}@${CMAKE_CURRENT_SOURCE_DIR}")
        elseif(NOT TARGET ${dep})
            message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/CMakeLists.txt: unknown dependency "
                "'${dep}' (not a target here)")
        endif()
        list(APPEND _deps ${dep})
    endforeach()
    set(${out} ${_deps} PARENT_SCOPE)
endfunction()

function(_tallybook_check_deps)
    get_property(_uses GLOBAL PROPERTY TALLYBOOK_DEP_USES)
    set(_errors)
    foreach(use ${_uses})
        string(REPLACE "@" ";" _parts "${use}")
        list(GET _parts 0 _dep)
        list(GET _parts 1 _dir)
        if(NOT TARGET ${_dep})
            list(APPEND _errors "${_dir}/CMakeLists.txt: unknown dependency '${_dep}'")
        endif()
    endforeach()
    # A module that reaches itself through its dependencies closes a cycle.
    get_property(_modules GLOBAL PROPERTY TALLYBOOK_MODULES)
    foreach(m ${_modules})
        get_property(_todo GLOBAL PROPERTY TALLYBOOK_DEPS_${m})
        set(_seen)
        while(_todo)
            list(POP_FRONT _todo _d)
            if(_d STREQUAL m)
                list(APPEND _errors "module ${m} depends on itself through its dependencies")
                break()
            endif()
            if(NOT _d IN_LIST _seen)
                list(APPEND _seen ${_d})
                get_property(_next GLOBAL PROPERTY TALLYBOOK_DEPS_${_d})
                list(APPEND _todo ${_next})
            endif()
        endwhile()
    endforeach()
    if(_errors)
        list(JOIN _errors "\n  " _text)
        message(FATAL_ERROR "Module dependencies:\n  ${_text}")
    endif()
    # The include check reads what each module folder declares.
    set(_manifest "")
    foreach(m ${_modules})
        get_property(_dir GLOBAL PROPERTY TALLYBOOK_DIR_${m})
        get_property(_deps GLOBAL PROPERTY TALLYBOOK_DEPS_${m})
        list(JOIN _deps "," _deps)
        string(APPEND _manifest "${m}|${_dir}|${_deps}\n")
    endforeach()
    file(WRITE ${CMAKE_BINARY_DIR}/tallybook_modules.txt "${_manifest}")
endfunction()

if(NOT TALLYBOOK_DEPS_CHECK_DEFERRED)
    set(TALLYBOOK_DEPS_CHECK_DEFERRED ON)
    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _tallybook_check_deps)
endif()

# Every header compiles on its own: one generated file per header that
# includes only it, parsed with its module's flags. A header that leans on
# what its includer brought along breaks the build here rather than in the
# next file that includes it first. Parsing alone keeps the check to about a
# second of compiler time per header, and a header is checked again only when
# it or one of its includes changes.
option(TALLYBOOK_HEADER_CHECK "Compile each header on its own" ON)
set(_TALLYBOOK_HEADER_ALONE ${CMAKE_CURRENT_LIST_DIR}/HeaderAlone.sh)

# tallybook_headers_alone(<name> HEADERS <files...> LIBS <targets...>
#                         [INCLUDES <folders...>])
# Makes <name>_headers_alone, which parses each header with the include
# folders, definitions and libraries' headers of LIBS.
function(tallybook_headers_alone name)
    cmake_parse_arguments(H "" "" "HEADERS;LIBS;INCLUDES" ${ARGN})
    if(NOT TALLYBOOK_HEADER_CHECK)
        return()
    endif()
    set(_alone)
    foreach(h ${H_HEADERS})
        file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${h})
        string(MAKE_C_IDENTIFIER "${_rel}" _id)
        set(_cpp ${CMAKE_CURRENT_BINARY_DIR}/headers_alone/${_id}.cpp)
        file(CONFIGURE OUTPUT ${_cpp} CONTENT "#include \"${_rel}\"\n")
        list(APPEND _alone ${_cpp})
    endforeach()
    if(NOT _alone)
        return()
    endif()
    set(_target ${name}_headers_alone)
    add_library(${_target} OBJECT ${_alone})
    target_link_libraries(${_target} PRIVATE ${H_LIBS})
    target_include_directories(${_target} PRIVATE ${PROJECT_SOURCE_DIR} ${H_INCLUDES})
    set(_launcher sh ${_TALLYBOOK_HEADER_ALONE} ${CMAKE_CXX_COMPILER_LAUNCHER})
    set_target_properties(${_target} PROPERTIES AUTOMOC OFF UNITY_BUILD OFF
        CXX_COMPILER_LAUNCHER "${_launcher}")
    tallybook_warnings(${_target})
endfunction()

# tallybook_module(<target> [DEPS <targets...>] [SHARED])
# Builds every .cpp/.h of the calling folder into one library.
function(tallybook_module target)
    cmake_parse_arguments(M "SHARED" "" "DEPS" ${ARGN})
    file(GLOB _src CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
        ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    list(FILTER _src INCLUDE REGEX ".*")
    set(_cpp ${_src})
    list(FILTER _cpp INCLUDE REGEX "\\.cpp$")
    if(NOT _cpp)
        # A folder whose sources have not arrived yet still makes a target.
        set(_stub ${CMAKE_CURRENT_BINARY_DIR}/${target}_stub.cpp)
        file(WRITE ${_stub} "// no sources yet\n")
        list(APPEND _src ${_stub})
    endif()
    if(M_SHARED)
        add_library(${target} SHARED ${_src})
    else()
        add_library(${target} STATIC ${_src})
    endif()
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}
        ${PROJECT_SOURCE_DIR})
    tallybook_autogen_on_file_list(${target} "${_src}")
    tallybook_resolve_deps(_deps ${M_DEPS})
    target_link_libraries(${target} PUBLIC Qt6::Core ${_deps})
    set(_modules ${M_DEPS})
    list(FILTER _modules INCLUDE REGEX "^tallybook_")
    set_property(GLOBAL APPEND PROPERTY TALLYBOOK_MODULES ${target})
    set_property(GLOBAL PROPERTY TALLYBOOK_DEPS_${target} ${_modules})
    file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    set_property(GLOBAL PROPERTY TALLYBOOK_DIR_${target} ${_rel})
    tallybook_warnings(${target})
    tallybook_unity(${target})
    set(_headers ${_src})
    list(FILTER _headers INCLUDE REGEX "\\.h$")
    tallybook_headers_alone(${target} HEADERS ${_headers} LIBS ${target})
    # Product libraries are linked into the program.
    string(FIND "${CMAKE_CURRENT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}/app/" _is_app)
    string(FIND "${CMAKE_CURRENT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}/controls/" _is_ctl)
    if(_is_app EQUAL 0 OR _is_ctl EQUAL 0)
        set_property(GLOBAL APPEND PROPERTY TALLYBOOK_PROGRAM_MODULES ${target})
    endif()
endfunction()

# tallybook_test(<target> [DEPS <targets...>] [ENV <k=v>] [TIMEOUT <seconds>]
#                [CASE_TIMEOUT <gtest filter> <seconds> ...] [NO_UNITY])
# One test program per area folder; each test case is its own CTest test.
# NO_UNITY compiles the program one file at a time.
# Each case may run TIMEOUT seconds (default 300); the cases a CASE_TIMEOUT
# filter selects have the bound given with it.
function(tallybook_test target)
    cmake_parse_arguments(T "NO_UNITY" "TIMEOUT" "DEPS;ENV;CASE_TIMEOUT" ${ARGN})
    file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    if(NOT _src)
        set(_src ${CMAKE_CURRENT_BINARY_DIR}/${target}_stub.cpp)
        file(WRITE ${_src} "// no tests yet\n")
    endif()
    add_executable(${target} ${_src})
    tallybook_autogen_on_file_list(${target} "${_src}")
    tallybook_resolve_deps(_deps ${T_DEPS})
    target_link_libraries(${target} PRIVATE tallybook_testsupport ${_deps})
    tallybook_warnings(${target})
    if(NOT T_NO_UNITY)
        tallybook_test_unity(${target})
    endif()
    # Test discovery splits a property value at every ';', so each property
    # may carry one variable only.
    set(_props ENVIRONMENT_MODIFICATION "QT_QPA_PLATFORM=set:offscreen")
    list(LENGTH T_ENV _env_count)
    if(_env_count GREATER 1)
        message(FATAL_ERROR "tallybook_test(${target}): ENV takes one variable, got ${T_ENV}")
    elseif(_env_count EQUAL 1)
        list(APPEND _props ENVIRONMENT "${T_ENV}")
    endif()
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    # Instrumented code runs several times slower.
    set(_slowdown 1)
    if(TALLYBOOK_SANITIZE)
        set(_slowdown 3)
    endif()
    math(EXPR T_TIMEOUT "${T_TIMEOUT} * ${_slowdown}")
    # Each CASE_TIMEOUT filter is discovered on its own with its bound; the
    # rest of the program's cases leave those out.
    set(_excluded)
    set(_pairs ${T_CASE_TIMEOUT})
    list(LENGTH _pairs _pair_values)
    math(EXPR _odd "${_pair_values} % 2")
    if(_odd)
        message(FATAL_ERROR "tallybook_test(${target}): CASE_TIMEOUT takes filter and seconds pairs")
    endif()
    while(_pairs)
        list(POP_FRONT _pairs _case_filter _case_seconds)
        math(EXPR _case_seconds "${_case_seconds} * ${_slowdown}")
        gtest_discover_tests(${target}
            DISCOVERY_MODE PRE_TEST
            TEST_FILTER "${_case_filter}"
            PROPERTIES ${_props} TIMEOUT ${_case_seconds}
            DISCOVERY_TIMEOUT 60)
        list(APPEND _excluded ${_case_filter})
    endwhile()
    set(_filter "")
    if(_excluded)
        list(JOIN _excluded ":" _filter)
        set(_filter "-${_filter}")
    endif()
    gtest_discover_tests(${target}
        DISCOVERY_MODE PRE_TEST
        TEST_FILTER "${_filter}"
        PROPERTIES ${_props} TIMEOUT ${T_TIMEOUT}
        DISCOVERY_TIMEOUT 60)
endfunction()

# tallybook_bench(<target> [DEPS <targets...>])
function(tallybook_bench target)
    cmake_parse_arguments(B "" "" "DEPS" ${ARGN})
    file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${target}*.cpp)
    add_executable(${target} ${_src})
    tallybook_resolve_deps(_deps ${B_DEPS})
    target_link_libraries(${target} PRIVATE benchmark::benchmark ${_deps})
    tallybook_warnings(${target})
endfunction()
