# korvel_add_tests(<target> LIBS <libs...> [LABELS <labels...>] [SOURCES <files...>])
# Builds one GoogleTest executable from the given sources (default: tests/*_test.cpp beside the
# calling CMakeLists.txt) and registers its cases with CTest. Label "threaded" marks suites that
# the ThreadSanitizer run of .ci/run executes. A suite with no sources yet is skipped.
function(korvel_add_tests target)
    if(NOT CHANPROBE_BUILD_TESTS)
        return()
    endif()
    cmake_parse_arguments(ARG "" "" "LIBS;LABELS;SOURCES" ${ARGN})
    if(NOT ARG_SOURCES)
        file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
    endif()
    if(NOT ARG_SOURCES)
        return()
    endif()
    add_executable(${target} ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    set(properties TIMEOUT 120)
    if(ARG_LABELS)
        list(APPEND properties LABELS "${ARG_LABELS}")
    endif()
    gtest_discover_tests(${target}
        DISCOVERY_MODE PRE_TEST
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        PROPERTIES ${properties})
endfunction()
