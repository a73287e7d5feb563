# Shared build helpers. Every folder of the layout is one static library
# built from the sources it holds, so a new file needs no CMake edit.

function(zerak_warnings)
    add_compile_options(-Wall -Wextra)
    if(ZERAK_WERROR)
        add_compile_options(-Werror)
    endif()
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
endfunction()

# zerak_add_test(<name> SOURCES <files...> LIBS <libraries...>)
# Every test runs through tests/isolated.sh: offscreen platform and fresh
# temporary HOME / XDG folders / TMPDIR, so no test touches real user data.
function(zerak_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} zerak_testsupport Qt5::Test)
    add_test(NAME ${name}
        COMMAND ${PROJECT_SOURCE_DIR}/tests/isolated.sh $<TARGET_FILE:${name}>)
endfunction()

# One test executable per tst_*.cpp file of a test folder.
function(zerak_add_test_folder area)
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
    foreach(src ${tests})
        get_filename_component(base ${src} NAME_WE)
        string(REGEX REPLACE "^tst_" "" base ${base})
        zerak_add_test(tst_${area}_${base} SOURCES ${src} LIBS zerak_${area} ${ARGN})
        # Tests may read a form through its generated ui_*.h.
        set_target_properties(tst_${area}_${base} PROPERTIES
            AUTOUIC_SEARCH_PATHS ${PROJECT_SOURCE_DIR}/${area})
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
