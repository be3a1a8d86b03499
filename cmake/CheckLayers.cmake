# cmake -DSOURCE_DIR=<tree> -DLAYERS=<file> -P CheckLayers.cmake
#   Fails on an include that points up the layers: a file of src/<folder>/ may include only its own folder and
#   the folders whose libraries its library links (LAYERS, written by plexmora_write_layers()). The command-line
#   code of apps/plexmora (every file but Desktop.*, which starts the window) includes nothing of window/ or shell/.
cmake_minimum_required(VERSION 3.25)
include(${LAYERS})
set(failures "")
function(check_file file allowed)
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]+\"[a-z_]+/")
    foreach(line IN LISTS lines)
        string(REGEX MATCH "\"([a-z_]+)/[^\"]*\"" include "${line}")
        set(folder "${CMAKE_MATCH_1}")
        if(folder IN_LIST plexmora_folders AND NOT folder IN_LIST allowed)
            file(RELATIVE_PATH name "${SOURCE_DIR}" "${file}")
            set(failures "${failures}${name}: ${include}\n" PARENT_SCOPE)
        endif()
    endforeach()
endfunction()

foreach(folder IN LISTS plexmora_folders)
    file(GLOB_RECURSE files "${SOURCE_DIR}/src/${folder}/*.h" "${SOURCE_DIR}/src/${folder}/*.cpp")
    foreach(file IN LISTS files)
        check_file("${file}" "${folder};${plexmora_links_${folder}}")
    endforeach()
endforeach()

set(command_line ${plexmora_folders})
list(REMOVE_ITEM command_line window shell)
file(GLOB files "${SOURCE_DIR}/apps/plexmora/*.h" "${SOURCE_DIR}/apps/plexmora/*.cpp")
list(FILTER files EXCLUDE REGEX "/Desktop\\.(h|cpp)$")
foreach(file IN LISTS files)
    check_file("${file}" "${command_line}")
endforeach()

if(failures)
    message(FATAL_ERROR "Includes that point up the layers (or into a subsystem the library does not link):\n${failures}")
endif()
