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

# plexmora_tests(<folder> LINKS <targets...>)
#   One GoogleTest program per subsystem, from every .cpp in tests/<folder>/.
function(plexmora_tests folder)
    cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
    if(NOT sources)
        return()
    endif()
    set(target test_${folder})
    add_executable(${target} ${sources})
    target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${target} PRIVATE ${ARG_LINKS} testsupport GTest::gtest GTest::gmock GTest::gtest_main)
    gtest_discover_tests(${target}
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        PROPERTIES ENVIRONMENT "PLEXMORA_RESOURCES=${PROJECT_SOURCE_DIR}/resources;PLEXMORA_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data;PLEXMORA_SHARED_DATA=${PROJECT_SOURCE_DIR}/../shared/data"
        DISCOVERY_TIMEOUT 60)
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
