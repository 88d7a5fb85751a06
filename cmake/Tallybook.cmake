# Shared build helpers.

function(tallybook_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
    if(TALLYBOOK_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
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

# Layers and subsystems may be linked before their folder exists: a tallybook_*
# dependency only counts once its target is there.
function(tallybook_resolve_deps out)
    set(_deps)
    foreach(dep ${ARGN})
        if(dep MATCHES "^tallybook_")
            list(APPEND _deps $<TARGET_NAME_IF_EXISTS:${dep}>)
        else()
            list(APPEND _deps ${dep})
        endif()
    endforeach()
    set(${out} ${_deps} PARENT_SCOPE)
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
    tallybook_warnings(${target})
    # Product libraries are linked into the program.
    string(FIND "${CMAKE_CURRENT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}/app/" _is_app)
    string(FIND "${CMAKE_CURRENT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}/controls/" _is_ctl)
    if(_is_app EQUAL 0 OR _is_ctl EQUAL 0)
        set_property(GLOBAL APPEND PROPERTY TALLYBOOK_PROGRAM_MODULES ${target})
    endif()
endfunction()

# tallybook_test(<target> [DEPS <targets...>] [ENV <k=v...>])
# One test program per area folder; each test case is its own CTest test.
function(tallybook_test target)
    cmake_parse_arguments(T "" "" "DEPS;ENV" ${ARGN})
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
    gtest_discover_tests(${target}
        DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${T_ENV}"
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
