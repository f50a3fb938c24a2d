# cmake -DSKELETON=... -DBASE=... -DVARNOQC=... -P StageBaseRun.cmake
foreach(sub Vops Projects Tickets Shablons Help)
  file(MAKE_DIRECTORY ${BASE}/${sub})
endforeach()
file(COPY ${SKELETON}/ DESTINATION ${BASE} PATTERN ".gitkeep" EXCLUDE)

file(GLOB _questions ${BASE}/Vops/*.vop)
list(SORT _questions)
set(_add)
foreach(q ${_questions})
  list(APPEND _add --add ${q})
endforeach()
list(LENGTH _questions _count)
if(_count GREATER 0)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
            ${VARNOQC} project new ${BASE}/Projects/Демо.zpj --base ${BASE}
            --set UseTemplate=true --set TicketCount=10 --set QuestionCount=${_count}
            --set TicketsPerPage=2 ${_add}
    RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "varnoqc could not write the demo project")
  endif()
  # The first start opens the demo: the options file names it as the last
  # project and asks for it to be loaded. Options the user already has (the
  # program writes them at every close) are left alone.
  if(NOT EXISTS ${BASE}/Varnoq.dat)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
              ${VARNOQC} options new ${BASE}/Varnoq.dat --set StartLoad=true
              --set LastProject=${BASE}/Projects/Демо.zpj
      RESULT_VARIABLE _rc)
    if(NOT _rc EQUAL 0)
      message(FATAL_ERROR "varnoqc could not write the options file")
    endif()
  endif()
endif()
file(TOUCH ${BASE}/Projects/.staged)
