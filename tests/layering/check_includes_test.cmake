# The include check on small trees written here: each way out of a layer is
# refused, with the file and line it is on; a tree that keeps to its layers
# passes, dots and all.
# cmake -DCHECKER=<check_includes.cmake> -DWORK_DIR=<scratch folder> -P check_includes_test.cmake
cmake_minimum_required(VERSION 3.25)

set(layers "core:core files:files,core image:image,files,core settings:settings,files,core"
  "app:app,image,settings,files,core cli:cli,app,image,settings,files,core"
  "ui:ui,app,image,settings,files,core")
list(JOIN layers " " layers)

# Runs the check on tree and sets ${result} to its exit status, ${output} to what it said.
function(check tree result output)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -DLAYERS=${layers} -P ${CHECKER}
    RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE said)
  set(${result} ${status} PARENT_SCOPE)
  set(${output} "${said}" PARENT_SCOPE)
endfunction()

# Each file the tree that passes holds, then what it includes: a name is a
# way out only where ".." stands alone in it.
set(clean
  [[files/whole_file.cpp "files/whole_file.h" "core/effect.h"]]
  [[files/whole_file.h <QString> <vector> "core/a..b.h"]]
  [[files/platform/deep.h "files/platform/shallow.h" "./shallow.h" "deep..h"]]
  [[app/apply.cpp "image/scanner.h" "settings/reader.h" "files/whole_file.h"]]
  [[cli/main.cpp "cli/commands.h" "app/apply.h" "core/effect.h"]])
# Each file that must be refused, then what it includes.
set(refused
  [[files/up.cpp "../app/game_files.h"]]
  [[files/through_root.cpp "files/../app/game_files.h"]]
  [[files/ends_up.h "files/.."]]
  [[files/platform/deeper.h "../../app/game_files.h"]]
  [[files/backslashes.cpp "..\app\game_files.h"]]
  [[files/angle.cpp <../app/game_files.h>]]
  [[files/absolute.cpp "/work/src/app/game_files.h"]]
  [[files/absolute_angle.cpp </work/src/app/game_files.h>]]
  [[files/drive.cpp "C:/src/app/game_files.h"]]
  [[files/drive_relative.cpp "c:app/game_files.h"]]
  [[files/layer_above.cpp "app/game_files.h"]]
  [[image/sibling.cpp "settings/reader.h"]]
  [[cli/other_front.cpp "ui/editor.h"]])

# Each file starts with lines the check must count right although a list
# would split or join them: a ";", an unbalanced bracket, a line continued.
set(header [==[// Written by the include check's test; a bracket [ left open
#define FIRST(list) list[0]; \
  list[1]]==])
set(first_include_line 4)

# Writes a file of the table under tree: the header, then one include a line.
function(write_file tree row)
  string(REGEX MATCH "^([^ ]+) (.*)" matched "${row}")
  string(REPLACE " " "\n#include " names "${CMAKE_MATCH_2}")
  file(WRITE ${tree}/${CMAKE_MATCH_1} "${header}\n#include ${names}\n")
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
set(failures)

foreach(row IN LISTS clean)
  write_file(${WORK_DIR}/clean "${row}")
endforeach()
check(${WORK_DIR}/clean result output)
if(NOT result EQUAL 0)
  string(APPEND failures "A tree that keeps to its layers was refused:\n${output}\n")
endif()

set(case 0)
foreach(row IN LISTS refused)
  math(EXPR case "${case} + 1")
  set(tree ${WORK_DIR}/refused_${case})
  write_file(${tree} "${row}")
  string(REGEX MATCH "^([^ ]+) [\"<]([^\">]*)" file_and_name "${row}")
  set(expected "${tree}/${CMAKE_MATCH_1}:${first_include_line}: includes \"${CMAKE_MATCH_2}\" (an include names its layer")
  check(${tree} result output)
  string(FIND "${output}" "${expected}" at)
  if(result EQUAL 0 OR at EQUAL -1)
    string(APPEND failures "${row} passed, or was not told as \"${expected}\" (exit ${result}):\n${output}\n")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
