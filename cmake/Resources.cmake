# Both programs are built into bin/ with what they read at start-up beside them (the settings
# file, the tool table, controller and machine definitions, the English message file and the
# sounds of res/), so that a bare `velmor-batch part.nc -X6` or `velmor part.nc` runs from any
# folder. The test programs stay one level up, where none of these files is found by accident.
set(VELMOR_BIN_DIR ${CMAKE_BINARY_DIR}/bin)
file(GLOB_RECURSE VELMOR_RES_FILES CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/res
     ${CMAKE_SOURCE_DIR}/res/*)
foreach(file IN LISTS VELMOR_RES_FILES)
  configure_file(${CMAKE_SOURCE_DIR}/res/${file} ${VELMOR_BIN_DIR}/${file} COPYONLY)
endforeach()
# The README goes beside them, next to HELP/: Help > Home Page opens it.
configure_file(${CMAKE_SOURCE_DIR}/README.md ${VELMOR_BIN_DIR}/README.md COPYONLY)
