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
        set_target_properties(zerak_${folder} PROPERTIES UNITY_BUILD ON)
    elseif(ZERAK_PCH)
        # In unity sources the headers are parsed a few times only, fewer
        # than a precompiled header costs to build.
        _zerak_pch_header(pch ${rank})
        target_precompile_headers(zerak_${folder} PRIVATE ${pch})
    endif()
endfunction()

# zerak_add_test(<name> SOURCES <files...> LIBS <libraries...>)
# Every test runs through tests/isolated.sh: offscreen platform and fresh
# temporary HOME / XDG folders / TMPDIR, so no test touches real user data.
function(zerak_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} zerak_testsupport Qt5::Test)
    if(ZERAK_QUICK_TESTS)
        target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:-Og>)
    endif()
    add_test(NAME ${name}
        COMMAND ${PROJECT_SOURCE_DIR}/tests/isolated.sh $<TARGET_FILE:${name}>)
endfunction()

# One test executable per tst_*.cpp file of a test folder. The tests of a
# folder share one precompiled header, built with the folder's first test.
function(zerak_add_test_folder area)
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
    _zerak_pch_rank(rank zerak_${area} ${ARGN})
    _zerak_pch_header(pch ${rank})
    set(first "")
    foreach(src ${tests})
        get_filename_component(base ${src} NAME_WE)
        string(REGEX REPLACE "^tst_" "" base ${base})
        set(name tst_${area}_${base})
        zerak_add_test(${name} SOURCES ${src} LIBS zerak_${area} ${ARGN})
        # Tests may read a form through its generated ui_*.h.
        set_target_properties(${name} PROPERTIES
            AUTOUIC_SEARCH_PATHS ${PROJECT_SOURCE_DIR}/${area})
        # A test's moc output is included by its source, which leaves the
        # generated moc file empty: loading the header there costs more
        # than it saves.
        set_source_files_properties(
            ${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp
            PROPERTIES GENERATED ON SKIP_PRECOMPILE_HEADERS ON)
        if(NOT ZERAK_PCH)
        elseif(first STREQUAL "")
            target_precompile_headers(${name} PRIVATE ${pch} <QtTest> <QSignalSpy>)
            set(first ${name})
        else()
            target_precompile_headers(${name} REUSE_FROM ${first})
        endif()
    endforeach()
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
