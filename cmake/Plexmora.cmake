# plexmora_library(<name> [LINKS <targets...>])
#   One library per subsystem folder: every .cpp below the calling folder is a source.
#   Headers are included as "<folder>/<sub>/<Name>.h" from src/.
function(plexmora_library name)
    cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
    if(sources)
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/generated)
        target_link_libraries(${name} PUBLIC ${ARG_LINKS})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/generated)
        target_link_libraries(${name} INTERFACE ${ARG_LINKS})
    endif()
endfunction()

# plexmora_tests(<folder> LINKS <targets...> [SHARDS <n>] [TIMEOUT <seconds>])
#   One GoogleTest program per subsystem, from every .cpp in tests/<folder>/. CTest runs it as one process, the
#   test test_<folder>, or, with SHARDS, as n processes test_<folder>.0 .. test_<folder>.<n-1> that each run every
#   n-th test (GoogleTest's GTEST_TOTAL_SHARDS and GTEST_SHARD_INDEX), so a long program keeps several processors
#   busy. TIMEOUT bounds each process (900 s by default: a loaded machine runs the long ones several times slower).
function(plexmora_tests folder)
    cmake_parse_arguments(ARG "" "SHARDS;TIMEOUT" "LINKS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
    if(NOT sources)
        return()
    endif()
    set(target test_${folder})
    add_executable(${target} ${sources})
    # Test code needs no full optimisation: -Og compiles it a quarter faster than -O2, and CI's build, which only
    # runs it once, compiles it at -O0 (the libraries under test keep their optimisation).
    target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-Og> $<$<CONFIG:CI>:-O0>)
    target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${target} PRIVATE ${ARG_LINKS} testsupport GTest::gtest GTest::gmock GTest::gtest_main)
    # Test sources compile several to an object (plexmora_unity_build).
    set_target_properties(${target} PROPERTIES PLEXMORA_UNITY ON)
    set(environment "PLEXMORA_RESOURCES=${PROJECT_SOURCE_DIR}/resources;PLEXMORA_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data;PLEXMORA_SHARED_DATA=${PROJECT_SOURCE_DIR}/../shared/data")
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 900)
    endif()
    if(NOT ARG_SHARDS OR ARG_SHARDS LESS 2)
        add_test(NAME ${target} COMMAND ${target} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
        set_tests_properties(${target} PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${environment}")
        return()
    endif()
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(index RANGE ${last})
        add_test(NAME ${target}.${index} COMMAND ${target} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
        set_tests_properties(${target}.${index} PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT
            "${environment};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index}")
    endforeach()
endfunction()

# plexmora_path_definitions(<target> <NAME=value>...)
#   Definitions that hold paths of this tree or its build go only to the target's sources that name them, so
#   ccache serves every other object from any clone of the tree.
function(plexmora_path_definitions target)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    foreach(definition IN LISTS ARGN)
        string(REGEX MATCH "^[A-Za-z_0-9]+" name "${definition}")
        foreach(source IN LISTS sources)
            if(NOT IS_ABSOLUTE "${source}")
                set(source "${source_dir}/${source}")
            endif()
            file(STRINGS "${source}" uses REGEX "${name}" LIMIT_COUNT 1)
            if(uses)
                set_property(SOURCE "${source}" TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_DEFINITIONS
                    "${definition}")
            endif()
        endforeach()
    endforeach()
endfunction()

# plexmora_write_layers(<file>)
#   Writes, for each subsystem folder of src/, the folders its library links directly or through others: the
#   only folders its files may include (checked by cmake/CheckLayers.cmake, the test "include_layers").
function(plexmora_write_layers output)
    file(GLOB entries RELATIVE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/src/*)
    set(folders "")
    foreach(entry IN LISTS entries)
        if(IS_DIRECTORY ${PROJECT_SOURCE_DIR}/src/${entry} AND TARGET ${entry})
            list(APPEND folders ${entry})
        endif()
    endforeach()
    set(text "set(plexmora_folders ${folders})\n")
    foreach(folder IN LISTS folders)
        set(reached "")
        set(pending ${folder})
        while(pending)
            list(POP_FRONT pending target)
            get_target_property(type ${target} TYPE)
            if(type STREQUAL "INTERFACE_LIBRARY")
                get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
            else()
                get_target_property(links ${target} LINK_LIBRARIES)
            endif()
            foreach(link IN LISTS links)
                if(link IN_LIST folders AND NOT link IN_LIST reached)
                    list(APPEND reached ${link})
                    list(APPEND pending ${link})
                endif()
            endforeach()
        endwhile()
        string(APPEND text "set(plexmora_links_${folder} ${reached})\n")
    endforeach()
    file(GENERATE OUTPUT ${output} CONTENT "${text}")
endfunction()

# plexmora_all_targets(<variable>)
#   Sets <variable> to every target defined in the tree, folder by folder.
function(plexmora_all_targets variable)
    set(all "")
    set(pending ${PROJECT_SOURCE_DIR})
    while(pending)
        list(POP_FRONT pending directory)
        get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
        list(APPEND pending ${subdirectories})
        get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
        list(APPEND all ${targets})
    endwhile()
    set(${variable} ${all} PARENT_SCOPE)
endfunction()

# plexmora_unity_build()
#   Compiles the sources of every target marked PLEXMORA_UNITY in batches, each batch as one object that
#   includes them: the headers are parsed, and their templates compiled, once per batch instead of once per
#   file (eight to a batch: a fifth to a quarter of the CPU). The files that include them name the sources relative to
#   themselves, so every clone of the tree writes the same ones and ccache serves them across clones. Sources
#   with definitions of their own (plexmora_path_definitions), sources with the source property PLEXMORA_ALONE
#   (set in the target's folder) and sources from outside the target's folder (written for another program) are
#   compiled alone. Anonymous-namespace names and file-level `using` of a folder's files meet in one object: keep
#   them distinct within the folder, and give no helper in an anonymous namespace the name of a shared helper that
#   another file calls (it would hide that one without an error).
#   PLEXMORA_UNITY_BATCH sets how many sources make one object (8; builds compiled once from nothing take more:
#   the CI build type 32, the fuzz seeds' build and clang's warnings 64). Measured on the window library and its
#   test program, from nothing: 32 to an object took a third less CPU than 8 (308 s against 462 s).
#   Call once, after every target is defined.
if(CMAKE_BUILD_TYPE STREQUAL "CI")
    set(PLEXMORA_UNITY_BATCH 32 CACHE STRING "How many sources of a unity-built target compile as one object")
else()
    set(PLEXMORA_UNITY_BATCH 8 CACHE STRING "How many sources of a unity-built target compile as one object")
endif()
function(plexmora_unity_build)
    plexmora_all_targets(targets)
    foreach(target IN LISTS targets)
        get_target_property(unity ${target} PLEXMORA_UNITY)
        if(NOT unity)
            continue()
        endif()
        get_target_property(sources ${target} SOURCES)
        get_target_property(source_dir ${target} SOURCE_DIR)
        set(alone "")
        set(grouped "")
        foreach(source IN LISTS sources)
            if(NOT IS_ABSOLUTE "${source}")
                set(source "${source_dir}/${source}")
            endif()
            get_source_file_property(definitions "${source}" TARGET_DIRECTORY ${target} COMPILE_DEFINITIONS)
            get_source_file_property(marked_alone "${source}" TARGET_DIRECTORY ${target} PLEXMORA_ALONE)
            cmake_path(IS_PREFIX source_dir "${source}" NORMALIZE own)
            if(definitions OR marked_alone OR NOT own OR NOT source MATCHES "\\.cpp$")
                list(APPEND alone "${source}")
            else()
                list(APPEND grouped "${source}")
            endif()
        endforeach()
        list(SORT grouped)
        set(unity_dir ${PROJECT_BINARY_DIR}/unity/${target})
        set(index 0)
        list(LENGTH grouped count)
        set(first 0)
        while(first LESS count)
            list(SUBLIST grouped ${first} ${PLEXMORA_UNITY_BATCH} batch)
            math(EXPR first "${first} + ${PLEXMORA_UNITY_BATCH}")
            set(content "")
            foreach(source IN LISTS batch)
                file(RELATIVE_PATH relative ${unity_dir} "${source}")
                string(APPEND content "#include \"${relative}\"\n")
            endforeach()
            file(CONFIGURE OUTPUT ${unity_dir}/${index}.cpp CONTENT "${content}" @ONLY)
            list(APPEND alone ${unity_dir}/${index}.cpp)
            math(EXPR index "${index} + 1")
        endwhile()
        set_target_properties(${target} PROPERTIES SOURCES "${alone}")
        # GCC takes the included sources for headers and warns of their anonymous-namespace fixtures.
        target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    endforeach()
endfunction()

# The standard library headers most test sources include, and GoogleTest's: each test object reads them from
# one precompiled header instead of parsing them (most of its lines). Only headers outside the tree, so the
# precompiled header's source is the same in every clone and ccache serves it, and the objects built on it,
# across clones. Every source still includes what it uses.
set(PLEXMORA_PRECOMPILED_HEADERS
    <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring>
    <filesystem> <fstream> <functional> <map> <memory> <mutex> <optional> <set> <string> <string_view>
    <thread> <unordered_map> <utility> <variant> <vector> <gtest/gtest.h>)

# plexmora_precompiled_headers()
#   Gives every test program (an executable linking GoogleTest) the precompiled headers, from one small object
#   library per set of the programs' own non-warning options. GCC only uses a precompiled header compiled with
#   the same position-independence, macros and debug information; CMake adds -Winvalid-pch, which warns of an
#   object that cannot use it. Measured: a test object compiles in a sixth less CPU time; the libraries'
#   objects, smaller and at -O2, spend as much system time loading the header (about 90 MB) as they save in
#   parsing, so they go without. GCC only. Call once, after plexmora_unity_build().
function(plexmora_precompiled_headers)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        return()
    endif()
    set(empty_source ${PROJECT_BINARY_DIR}/precompiled/empty.cpp)
    file(CONFIGURE OUTPUT ${empty_source} CONTENT "")
    set(keys "")
    plexmora_all_targets(targets)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        get_target_property(links ${target} LINK_LIBRARIES)
        if(NOT type STREQUAL "EXECUTABLE" OR NOT "GTest::gtest" IN_LIST links)
            continue()
        endif()
        get_target_property(options ${target} COMPILE_OPTIONS)
        if(NOT options)
            set(options "")
        endif()
        list(FILTER options EXCLUDE REGEX "-W")
        string(REPLACE ";" " " key "${options}")
        list(FIND keys "${key}" index)
        if(index EQUAL -1)
            list(LENGTH keys index)
            list(APPEND keys "${key}")
            # Most test programs get -pthread from their libraries' flags; the precompiled header needs it
            # in all.
            add_library(precompiled_test_${index} OBJECT ${empty_source})
            set_target_properties(precompiled_test_${index} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
            target_compile_options(precompiled_test_${index} PRIVATE ${options} -fPIE -pthread)
            target_link_libraries(precompiled_test_${index} PRIVATE GTest::gtest)
            target_precompile_headers(precompiled_test_${index} PRIVATE ${PLEXMORA_PRECOMPILED_HEADERS})
        endif()
        target_compile_options(${target} PRIVATE -pthread)
        target_precompile_headers(${target} REUSE_FROM precompiled_test_${index})
    endforeach()
endfunction()
