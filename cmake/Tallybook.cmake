# Shared build helpers.

function(tallybook_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
    if(TALLYBOOK_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# tallybook_module(<target> [DEPS <targets...>] [SHARED])
# Builds every .cpp/.h of the calling folder into one library.
function(tallybook_module target)
    cmake_parse_arguments(M "SHARED" "" "DEPS" ${ARGN})
    file(GLOB _src CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
        ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    if(M_SHARED)
        add_library(${target} SHARED ${_src})
    else()
        add_library(${target} STATIC ${_src})
    endif()
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}
        ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC Qt6::Core ${M_DEPS})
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
    add_executable(${target} ${_src})
    target_link_libraries(${target} PRIVATE tallybook_testsupport ${T_DEPS})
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
    target_link_libraries(${target} PRIVATE benchmark::benchmark ${B_DEPS})
    tallybook_warnings(${target})
endfunction()
