# Includes run down the layers only: a file under src/ may include its own
# folder's headers and those of lower folders, never a higher folder's.
# Run as: cmake -DSRC=<src folder> -P CheckIncludes.cmake
set(layers base richtext formula spelling project compiler settings editor print app cli)

file(GLOB_RECURSE sources RELATIVE ${SRC} ${SRC}/*.h ${SRC}/*.cpp)
set(bad "")
set(checked 0)
foreach(source IN LISTS sources)
  string(REGEX MATCH "^[^/]+" from ${source})
  list(FIND layers ${from} fromRank)
  if(fromRank EQUAL -1)
    continue() # files at src/ itself (none today) sit above every layer
  endif()
  file(STRINGS ${SRC}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" target "${line}")
    math(EXPR checked "${checked} + 1")
    if(NOT target MATCHES "/")
      continue() # a neighbour in the same folder
    endif()
    string(REGEX MATCH "^[^/]+" to ${target})
    list(FIND layers ${to} toRank)
    if(toRank EQUAL -1)
      string(APPEND bad "  ${source}: \"${target}\" is in no layer\n")
    elseif(toRank GREATER fromRank)
      string(APPEND bad "  ${source}: \"${target}\" points up from ${from} to ${to}\n")
    endif()
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "no includes found under ${SRC}")
endif()
if(bad)
  message(FATAL_ERROR "Includes that run up the layers (${layers}):\n${bad}")
endif()
message(STATUS "${checked} includes run down the layers")
