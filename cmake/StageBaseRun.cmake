# cmake -DSKELETON=... -DBASE=... -DVARNOQC=... [-DRECORDS=...] -P StageBaseRun.cmake
#
# Without RECORDS: BASE becomes a working base folder, the skeleton copied in
# and the demo project and options written there, naming the files in BASE.
# With RECORDS: only the demo project and options are written, into RECORDS,
# and they name the files relative to whatever base folder holds them, as
# "Vops\Алгебра.vop": a path the program looks up by file name in the base
# folder's matching sub-folder, wherever the demo is installed or copied to.
# BASE, staged before, is where the question files are read to count them.
if(DEFINED RECORDS)
  set(_in "")
  set(_sep "\\")
else()
  set(RECORDS ${BASE})
  set(_in "${BASE}/")
  set(_sep "/")
  foreach(sub Vops Projects Tickets Shablons Help)
    file(MAKE_DIRECTORY ${BASE}/${sub})
  endforeach()
  file(COPY ${SKELETON}/ DESTINATION ${BASE} PATTERN ".gitkeep" EXCLUDE)
endif()
file(MAKE_DIRECTORY ${RECORDS}/Projects)

file(GLOB _questions RELATIVE ${SKELETON}/Vops ${SKELETON}/Vops/*.vop)
list(SORT _questions)
set(_add)
foreach(q ${_questions})
  list(APPEND _add --add "${_in}Vops${_sep}${q}")
endforeach()
list(LENGTH _questions _count)
if(_count GREATER 0)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
            ${VARNOQC} project new ${RECORDS}/Projects/Демо.zpj --base ${BASE}
            --set UseTemplate=true --set TicketCount=10 --set QuestionCount=${_count}
            --set TicketsPerPage=2 "--set=TemplateFile=${_in}Shablons${_sep}DEMO.hbl" ${_add}
    RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "varnoqc could not write the demo project")
  endif()
  # The first start opens the demo: the options file names it as the last
  # project and asks for it to be loaded. Options the user already has (the
  # program writes them at every close) are left alone.
  if(NOT EXISTS ${RECORDS}/Varnoq.dat OR NOT RECORDS STREQUAL BASE)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
              ${VARNOQC} options new ${RECORDS}/Varnoq.dat --set StartLoad=true
              "--set=LastProject=${_in}Projects${_sep}Демо.zpj"
      RESULT_VARIABLE _rc)
    if(NOT _rc EQUAL 0)
      message(FATAL_ERROR "varnoqc could not write the options file")
    endif()
  endif()
endif()
file(TOUCH ${RECORDS}/Projects/.staged)
