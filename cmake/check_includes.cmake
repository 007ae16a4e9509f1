# Refuses an include that finds its way out of its layer. The include roots
# hold only a layer and the layers below it, but a name with ".." is found
# next to the including file or through a root's link, and an absolute name
# anywhere: such names go, whatever they point to today. A quoted name that
# starts with a layer the including layer does not reach goes too, so that it
# is told here rather than by a compiler that cannot find it.
#
# cmake -DSOURCE_DIR=<src> [-DLAYERS="name:reached,... ..."] -P check_includes.cmake
# SOURCE_DIR holds one folder per layer; LAYERS gives, for each, the layers it
# may include, itself among them. A layer it does not list reaches only itself.
# Only CMake itself, so that it runs wherever the build does.
cmake_minimum_required(VERSION 3.25)

if(NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "check_includes: SOURCE_DIR \"${SOURCE_DIR}\" is no folder")
endif()

set(known_layers)
separate_arguments(entries UNIX_COMMAND "${LAYERS}")
foreach(entry IN LISTS entries)
  string(REPLACE ":" ";" parts "${entry}")
  list(GET parts 0 layer)
  list(GET parts 1 reached)
  string(REPLACE "," ";" reaches_${layer} "${reached}")
  list(APPEND known_layers ${layer})
endforeach()

# Lines are split on "\n" into a list: what would split or join list elements
# (";", "\" and brackets) stands in as a control character meanwhile.
string(ASCII 1 semicolon)
string(ASCII 2 open_bracket)
string(ASCII 3 close_bracket)
string(ASCII 4 backslash)

file(GLOB_RECURSE sources LIST_DIRECTORIES false "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
list(SORT sources)
set(refused 0)
foreach(source IN LISTS sources)
  file(RELATIVE_PATH relative "${SOURCE_DIR}" "${source}")
  string(REGEX REPLACE "/.*" "" own_layer "${relative}")
  set(reached ${own_layer})
  if(DEFINED reaches_${own_layer})
    set(reached ${reaches_${own_layer}})
  endif()

  file(READ "${source}" text)
  string(REPLACE "\\" "${backslash}" text "${text}")
  string(REPLACE ";" "${semicolon}" text "${text}")
  string(REPLACE "[" "${open_bracket}" text "${text}")
  string(REPLACE "]" "${close_bracket}" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*(include|include_next|import)[ \t]*([<\"])([^\">]*)[\">]")
      continue()
    endif()
    set(opening ${CMAKE_MATCH_2})
    set(name "${CMAKE_MATCH_3}")
    string(REPLACE "${semicolon}" ";" name "${name}")
    string(REPLACE "${open_bracket}" "[" name "${name}")
    string(REPLACE "${close_bracket}" "]" name "${name}")
    string(REPLACE "${backslash}" "\\" name "${name}")
    # Windows takes "\" for "/" too, and "C:x" is as absolute as "C:/x".
    string(REPLACE "\\" "/" path "${name}")
    set(out FALSE)
    if(path MATCHES "^/" OR path MATCHES "^[A-Za-z]:" OR "/${path}/" MATCHES "/\\.\\./")
      set(out TRUE)
    elseif(opening STREQUAL "\"" AND path MATCHES "^([^/]+)/")
      set(first ${CMAKE_MATCH_1})
      if(first IN_LIST known_layers AND NOT first IN_LIST reached)
        set(out TRUE)
      endif()
    endif()
    if(out)
      message(NOTICE "${source}:${number}: includes \"${name}\" "
        "(an include names its layer, never a way out of its own folder)")
      math(EXPR refused "${refused} + 1")
    endif()
  endforeach()
endforeach()

if(refused GREATER 0)
  message(FATAL_ERROR "${refused} include(s) reach out of their layer")
endif()
