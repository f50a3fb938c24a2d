# The build folder's bin/ is a working base folder out of the box: the
# skeleton from resources/base is copied next to the programs, and the demo
# project is written by varnoqc itself so its paths are right on this machine.
set(VARNOQ_BASE_SKELETON ${PROJECT_SOURCE_DIR}/resources/base)
file(GLOB_RECURSE _base_files CONFIGURE_DEPENDS ${VARNOQ_BASE_SKELETON}/*)
add_custom_command(
  OUTPUT ${VARNOQ_BIN_DIR}/Projects/.staged
  COMMAND ${CMAKE_COMMAND}
          -DSKELETON=${VARNOQ_BASE_SKELETON}
          -DBASE=${VARNOQ_BIN_DIR}
          -DVARNOQC=$<TARGET_FILE:varnoqc>
          -P ${PROJECT_SOURCE_DIR}/cmake/StageBaseRun.cmake
  DEPENDS ${_base_files} varnoqc ${PROJECT_SOURCE_DIR}/cmake/StageBaseRun.cmake
  COMMENT "Staging the demo base folder in ${VARNOQ_BIN_DIR}"
  VERBATIM)
add_custom_target(stage_base ALL DEPENDS ${VARNOQ_BIN_DIR}/Projects/.staged)
