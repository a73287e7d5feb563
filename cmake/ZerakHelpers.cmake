# Shared build helpers. Every folder of the layout is one static library
# built from the sources it holds, so a new file needs no CMake edit.

function(zerak_warnings)
    add_compile_options(-Wall -Wextra)
    if(ZERAK_WERROR)
        add_compile_options(-Werror)
    endif()
endfunction()

# lld links the test executables several times faster than the default
# linker; a compiler that does not take it keeps its own.
function(zerak_fast_linker)
    include(CheckLinkerFlag)
    check_linker_flag(CXX -fuse-ld=lld ZERAK_HAVE_LLD)
    if(ZERAK_HAVE_LLD)
        add_link_options(-fuse-ld=lld)
    endif()
endfunction()

# The precompiled header of a target: the smallest of cmake/pch/*.h that
# covers what its dependencies bring (Qt Core, Widgets, the plot widget).
# A zerak_ library passes its kind on to what links it.
function(_zerak_pch_rank out)
    set(rank 0)
    foreach(dep ${ARGN})
        set(r 0)
        if(dep STREQUAL "QCustomPlot::QCustomPlot")
            set(r 2)
        elseif(dep STREQUAL "Qt5::Widgets")
            set(r 1)
        elseif(dep MATCHES "^zerak_" AND TARGET ${dep})
            get_target_property(r ${dep} ZERAK_PCH_RANK)
            if(NOT r)
                set(r 0)
            endif()
        endif()
        if(r GREATER rank)
            set(rank ${r})
        endif()
    endforeach()
    set(${out} ${rank} PARENT_SCOPE)
endfunction()

function(_zerak_pch_header out rank)
    set(names core widgets plot)
    list(GET names ${rank} name)
    set(${out} ${PROJECT_SOURCE_DIR}/cmake/pch/${name}.h PARENT_SCOPE)
endfunction()

# zerak_add_library(<folder> <link dependencies...>)
function(zerak_add_library folder)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
        ${PROJECT_SOURCE_DIR}/${folder}/*.cpp
        ${PROJECT_SOURCE_DIR}/${folder}/*.h
        ${PROJECT_SOURCE_DIR}/${folder}/*.ui
        ${PROJECT_SOURCE_DIR}/${folder}/*.qrc)
    # main.cpp belongs to the executable, not to the library.
    list(FILTER srcs EXCLUDE REGEX "/${folder}/main\\.cpp$")
    # Files named *_device.cpp execute commands on the device and are
    # compiled only into the device build.
    if(NOT ZERAK_EXECUTING_RUNNER)
        list(FILTER srcs EXCLUDE REGEX "_device\\.cpp$")
    endif()
    list(FILTER srcs INCLUDE REGEX "\\.cpp$|\\.h$|\\.ui$|\\.qrc$")
    set(has_cpp ${srcs})
    list(FILTER has_cpp INCLUDE REGEX "\\.cpp$")
    if(NOT has_cpp)
        return() # folder not started yet
    endif()
    # A layer of ours that does not exist is a mistake in the layer list,
    # never something to skip quietly.
    foreach(dep ${ARGN})
        if(dep MATCHES "^zerak_" AND NOT TARGET ${dep})
            message(FATAL_ERROR "zerak_${folder}: unknown layer ${dep}")
        endif()
    endforeach()
    add_library(zerak_${folder} STATIC ${srcs})
    if(ZERAK_FUZZ)
        # The fuzz build compiles only what its targets link.
        set_target_properties(zerak_${folder} PROPERTIES EXCLUDE_FROM_ALL ON)
    endif()
    target_include_directories(zerak_${folder} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(zerak_${folder} PUBLIC ${ARGN})
    set_target_properties(zerak_${folder} PROPERTIES AUTOUIC_SEARCH_PATHS ${PROJECT_SOURCE_DIR}/${folder})
    _zerak_pch_rank(rank ${ARGN})
    set_target_properties(zerak_${folder} PROPERTIES ZERAK_PCH_RANK ${rank})
    if(ZERAK_UNITY)
        # Names in anonymous namespaces must therefore differ across a folder.
        set_target_properties(zerak_${folder} PROPERTIES UNITY_BUILD ON
            UNITY_BUILD_BATCH_SIZE ${ZERAK_UNITY_BATCH})
    elseif(ZERAK_PCH)
        # In unity sources the headers are parsed a few times only, fewer
        # than a precompiled header costs to build.
        _zerak_pch_header(pch ${rank})
        target_precompile_headers(zerak_${folder} PRIVATE ${pch})
    endif()
endfunction()

# The expected seconds of a test of ZERAK_TEST_SECONDS (tests/CMakeLists.txt)
# as its ctest COST, so that it starts early.
function(zerak_test_cost name)
    list(FIND ZERAK_TEST_SECONDS ${name} at)
    if(at GREATER_EQUAL 0)
        math(EXPR at "${at} + 1")
        list(GET ZERAK_TEST_SECONDS ${at} seconds)
        set_tests_properties(${name} PROPERTIES COST ${seconds})
    endif()
endfunction()

# One test program per test folder, zerak_tests_<area>, built from every
# tst_*.cpp file there; each file is still its own ctest entry,
# tst_<area>_<name> for tst_<name>.cpp, run in a process of its own:
#     zerak_tests_<area> <name> [Qt Test arguments]
# Every entry runs through tests/isolated.sh: offscreen platform and fresh
# temporary HOME / XDG folders / TMPDIR, so no test touches real user data.
# A test source defines the entry ZERAK_TEST_ENTRY instead of main
# (tests/support/testentry.h); the program's main is generated from the
# folder's list. The rule is checked here: a source still holding a main of
# its own, or no entry, stops the configuration.
function(zerak_add_test_folder area)
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
    set(program zerak_tests_${area})
    set(main ${CMAKE_CURRENT_BINARY_DIR}/${program}_main.cpp)
    add_executable(${program} ${tests} ${main})
    target_link_libraries(${program} PRIVATE zerak_${area} ${ARGN} zerak_testsupport Qt5::Test)
    # The entry macros go into the precompiled header; where there is none,
    # ahead of each source.
    if(NOT ZERAK_PCH)
        target_compile_options(${program} PRIVATE
            "SHELL:-include ${PROJECT_SOURCE_DIR}/tests/support/testentry.h")
    endif()
    # Test code needs no optimisation where the build optimises (the
    # sanitizer tree too: Debug with -O1); the libraries keep their flags.
    # Measured in the sanitizer tree: a unity source of the window's tests
    # compiles in a fifth less time at -O0 than at -Og, and the suite runs
    # about 3 % longer.
    string(TOUPPER "${CMAKE_BUILD_TYPE}" type)
    if(ZERAK_QUICK_TESTS AND (type MATCHES "^(RELWITHDEBINFO|RELEASE|MINSIZEREL)$"
            OR " ${CMAKE_CXX_FLAGS_${type}} " MATCHES " -O([1-9sz]|fast)? "))
        target_compile_options(${program} PRIVATE -O0)
    endif()
    # Where the libraries are unity sources, so are the tests, a few sources
    # to each: a source costs about 2 s before its first line of its own (the
    # template instantiations the Qt headers leave pending). Each source's
    # code is in a namespace of its own, ZERAK_TEST_UNIT, so that none sees
    # another's helpers (tests/support/testentry.h); moc reads it empty.
    if(ZERAK_UNITY)
        set_target_properties(${program} PROPERTIES UNITY_BUILD ON
            UNITY_BUILD_UNIQUE_ID ZERAK_TEST_UNIT UNITY_BUILD_BATCH_SIZE ${ZERAK_TEST_UNITY_BATCH})
        # A test class in that namespace holds helpers of an anonymous one,
        # which GCC warns of outside the file it compiles (the namespace
        # already keeps it the source's own).
        target_compile_options(${program} PRIVATE -Wno-subobject-linkage)
    else()
        target_compile_definitions(${program} PRIVATE ZERAK_TEST_UNIT=)
    endif()
    set_property(TARGET ${program} APPEND PROPERTY AUTOMOC_MOC_OPTIONS -DZERAK_TEST_UNIT=)
    # Tests may read a form through its generated ui_*.h.
    set_target_properties(${program} PROPERTIES AUTOUIC_SEARCH_PATHS ${PROJECT_SOURCE_DIR}/${area})
    set(ZERAK_TEST_PROGRAM ${program})
    set(ZERAK_TEST_DECLARATIONS "")
    set(ZERAK_TEST_ENTRIES "")
    set(classes "")
    foreach(src ${tests})
        get_filename_component(file ${src} NAME)
        get_filename_component(base ${src} NAME_WE)
        string(REGEX REPLACE "^tst_" "" base ${base})
        if(NOT base MATCHES "^[a-z0-9_]+$")
            message(FATAL_ERROR "${src}: test sources are named tst_<lower case, digits, _>.cpp")
        endif()
        file(READ ${src} text)
        string(REGEX MATCHALL "QTEST_(GUILESS_|APPLESS_)?MAIN[ \t]*\\(|int[ \t]+main[ \t]*\\(" own "${text}")
        set(entry_call "(ZERAK_TEST_(GUILESS_|APPLESS_)?MAIN|ZERAK_TEST_ENTRY)[ \t]*\\([ \t]*")
        string(REGEX MATCHALL "${entry_call}[A-Za-z_][A-Za-z0-9_]*[ \t]*\\)" entry "${text}")
        list(LENGTH entry entries)
        if(own OR NOT entries EQUAL 1)
            message(FATAL_ERROR "${src}: a test source ends with one of ZERAK_TEST_MAIN(TestX), "
                "ZERAK_TEST_GUILESS_MAIN(TestX), ZERAK_TEST_APPLESS_MAIN(TestX) (for QTEST_MAIN, "
                "QTEST_GUILESS_MAIN, QTEST_APPLESS_MAIN), or defines "
                "'ZERAK_TEST_ENTRY(TestX) { ... }' for a main of its own; "
                "it has no main (tests/support/testentry.h)")
        endif()
        # Test sources are compiled together (unity sources): what follows
        # the includes is in the source's own namespace, and a macro one
        # defines would reach the next.
        if(NOT text MATCHES "\nnamespace ZERAK_TEST_UNIT {\n")
            message(FATAL_ERROR "${src}: what follows the includes goes into "
                "'namespace ZERAK_TEST_UNIT {', closed after the moc include and "
                "before the entry (tests/support/testentry.h)")
        endif()
        string(REGEX MATCHALL "#[ \t]*define[ \t]+[A-Za-z_][A-Za-z0-9_]*" defines "${text}")
        foreach(define ${defines})
            string(REGEX REPLACE ".*define[ \t]+" "" name "${define}")
            if(NOT text MATCHES "#[ \t]*undef[ \t]+${name}([^A-Za-z0-9_]|$)")
                message(FATAL_ERROR "${src}: #undef ${name} at its end; "
                    "test sources are compiled together and their macros would reach the next")
            endif()
        endforeach()
        # The entry is named after the class in the macro, so that no
        # source needs a definition of its own, which would void the
        # precompiled header.
        string(REGEX REPLACE "^${entry_call}([A-Za-z0-9_]+).*" "\\3" class "${entry}")
        if(class IN_LIST classes)
            message(FATAL_ERROR "${src}: another test source of ${area} names its entry ${class}")
        endif()
        list(APPEND classes ${class})
        string(APPEND ZERAK_TEST_DECLARATIONS "int zerak_test_${class}(int argc, char **argv);\n")
        string(APPEND ZERAK_TEST_ENTRIES "    {\"${base}\", zerak_test_${class}},\n")
        add_test(NAME tst_${area}_${base}
            COMMAND ${PROJECT_SOURCE_DIR}/tests/isolated.sh $<TARGET_FILE:${program}> ${base})
        zerak_test_cost(tst_${area}_${base})
    endforeach()
    configure_file(${PROJECT_SOURCE_DIR}/cmake/templates/testmain.cpp.in ${main} @ONLY)
    set_source_files_properties(${main} PROPERTIES SKIP_PRECOMPILE_HEADERS ON SKIP_AUTOGEN ON
        SKIP_UNITY_BUILD_INCLUSION ON)
    # A test's moc output is included by its source, which leaves the
    # generated moc file empty: loading the header there costs more than it
    # saves.
    set_source_files_properties(
        ${CMAKE_CURRENT_BINARY_DIR}/${program}_autogen/mocs_compilation.cpp
        PROPERTIES GENERATED ON SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
    if(ZERAK_PCH)
        _zerak_pch_rank(rank zerak_${area} ${ARGN})
        _zerak_pch_header(pch ${rank})
        target_precompile_headers(${program} PRIVATE ${pch} <QtTest> <QSignalSpy>
            ${PROJECT_SOURCE_DIR}/tests/support/testentry.h)
    endif()
    # Two test sources of a folder that define one name outside an
    # anonymous namespace break the one-definition rule silently, when the
    # linker keeps one definition of an inline function for both; the check
    # fails the build instead (scripts/check-test-odr).
    add_custom_command(TARGET ${program} POST_BUILD
        COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-test-odr ${program} "$<TARGET_OBJECTS:${program}>"
        COMMAND_EXPAND_LISTS VERBATIM)
endfunction()

# One benchmark executable per area, from all .cpp files of bench/<area>.
function(zerak_add_bench area)
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${area}/*.cpp)
    if(srcs)
        add_executable(bench_${area} ${srcs})
        target_link_libraries(bench_${area} PRIVATE zerak_${area} benchmark::benchmark benchmark::benchmark_main ${ARGN})
    endif()
endfunction()

# One libFuzzer target per fuzz_<area>_<reader>.cpp file, linked to zerak_<area>.
function(zerak_add_fuzzers)
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_*.cpp)
    foreach(src ${srcs})
        get_filename_component(base ${src} NAME_WE)
        string(REGEX MATCH "^fuzz_([a-z]+)_" _ ${base})
        add_executable(${base} ${src})
        target_link_options(${base} PRIVATE -fsanitize=fuzzer)
        target_link_libraries(${base} PRIVATE zerak_${CMAKE_MATCH_1})
    endforeach()
endfunction()
