# Module boundaries the compiler enforces.
#
# No target sees the repository root. Each module's public headers (the headers at the top of
# its folders) are linked one by one into a staging folder under the build tree, which is the
# module's PUBLIC include folder: a target that does not link a module cannot find its headers.
# A folder's internal/ headers are reached only through the module's PRIVATE include folder, so
# "engine/physics/internal/x.h" compiles inside the physics module and nowhere else.
#
# Every module is also written to module-graph.json in the build folder (its folders, what it
# links publicly and privately), which tools/check-includes reads.

set(BURGLAR_STAGE_DIR "${CMAKE_BINARY_DIR}/include")
file(REMOVE_RECURSE "${BURGLAR_STAGE_DIR}")
set_property(GLOBAL PROPERTY BURGLAR_MODULES "")

# burglar_module(<target> FOLDERS <folder>... [RECURSE] [PUBLIC <deps>...] [PRIVATE <deps>...])
# Folders are relative to the repository root. RECURSE stages the headers of subfolders too
# (game/, app/, tests/: one library each); otherwise only the folder's top is public.
function(burglar_module target)
  cmake_parse_arguments(ARG "RECURSE" "" "FOLDERS;PUBLIC;PRIVATE" ${ARGN})
  set(public_dir "${BURGLAR_STAGE_DIR}/${target}")
  set(private_dir "${BURGLAR_STAGE_DIR}/${target}-internal")
  foreach(folder IN LISTS ARG_FOLDERS)
    if(ARG_RECURSE)
      file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE "${CMAKE_SOURCE_DIR}/${folder}"
        "${CMAKE_SOURCE_DIR}/${folder}/*.h")
    else()
      file(GLOB headers CONFIGURE_DEPENDS RELATIVE "${CMAKE_SOURCE_DIR}/${folder}"
        "${CMAKE_SOURCE_DIR}/${folder}/*.h")
    endif()
    list(FILTER headers EXCLUDE REGEX "(^|/)internal/")
    foreach(header IN LISTS headers)
      get_filename_component(dir "${public_dir}/${folder}/${header}" DIRECTORY)
      file(MAKE_DIRECTORY "${dir}")
      file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${folder}/${header}" "${public_dir}/${folder}/${header}"
        SYMBOLIC)
    endforeach()
    # Made even before the folder has internals, so adding them needs no change here.
    file(MAKE_DIRECTORY "${private_dir}/${folder}")
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${folder}/internal" "${private_dir}/${folder}/internal"
      SYMBOLIC)
    string(REPLACE "/" "_" key "${folder}")
    set_property(GLOBAL PROPERTY BURGLAR_OWNER_${key} ${target})
  endforeach()
  file(MAKE_DIRECTORY "${public_dir}")
  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE "${public_dir}")
    target_link_libraries(${target} INTERFACE ${ARG_PUBLIC})
  else()
    target_include_directories(${target} PUBLIC "${public_dir}" PRIVATE "${private_dir}")
    target_link_libraries(${target} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  endif()
  set_property(GLOBAL APPEND PROPERTY BURGLAR_MODULES ${target})
  set_property(GLOBAL PROPERTY BURGLAR_MODULE_${target}_FOLDERS ${ARG_FOLDERS})
  set_property(GLOBAL PROPERTY BURGLAR_MODULE_${target}_PUBLIC ${ARG_PUBLIC})
  set_property(GLOBAL PROPERTY BURGLAR_MODULE_${target}_PRIVATE ${ARG_PRIVATE})
endfunction()

# Gives <target> (a test or benchmark of a module's folder) the internals of the module that
# owns <folder>, as white-box tests of that module need.
function(burglar_module_internals target folder)
  string(REPLACE "/" "_" key "${folder}")
  get_property(owner GLOBAL PROPERTY BURGLAR_OWNER_${key})
  if(owner)
    target_include_directories(${target} PRIVATE "${BURGLAR_STAGE_DIR}/${owner}-internal")
  endif()
endfunction()

function(_burglar_json_list out)
  set(items "")
  foreach(item IN LISTS ARGN)
    list(APPEND items "\"${item}\"")
  endforeach()
  list(JOIN items ", " joined)
  set(${out} "[${joined}]" PARENT_SCOPE)
endfunction()

# Writes module-graph.json; called once every module is declared.
function(burglar_write_module_graph)
  get_property(modules GLOBAL PROPERTY BURGLAR_MODULES)
  set(entries "")
  foreach(target IN LISTS modules)
    get_property(folders GLOBAL PROPERTY BURGLAR_MODULE_${target}_FOLDERS)
    get_property(public GLOBAL PROPERTY BURGLAR_MODULE_${target}_PUBLIC)
    get_property(private GLOBAL PROPERTY BURGLAR_MODULE_${target}_PRIVATE)
    _burglar_json_list(f ${folders})
    _burglar_json_list(pub ${public})
    _burglar_json_list(priv ${private})
    list(APPEND entries
      "    \"${target}\": {\"folders\": ${f}, \"public\": ${pub}, \"private\": ${priv}}")
  endforeach()
  list(JOIN entries ",\n" body)
  file(WRITE "${CMAKE_BINARY_DIR}/module-graph.json" "{\n  \"targets\": {\n${body}\n  }\n}\n")
endfunction()
