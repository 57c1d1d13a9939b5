# The windowed program `velmor` and the library of its window code (src/gui/, the only folder
# that includes toolkit headers). Tests in tests/gui*/ link the library.
if(NOT VELMOR_GUI)
  return()
endif()
find_package(wxWidgets 3.2 COMPONENTS gl core base)
if(NOT wxWidgets_FOUND)
  message(WARNING "wxWidgets 3.2 not found (Debian package libwxgtk3.2-dev): velmor is not built")
  return()
endif()
include(${wxWidgets_USE_FILE})
# The window's tests read what the display shows straight from the X server.
find_package(X11 REQUIRED)

file(GLOB_RECURSE VELMOR_GUI_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/gui/*.cpp)
if(NOT VELMOR_GUI_SOURCES)
  return()
endif()
# An object library for the same reason as the headless services.
add_library(velmor_gui OBJECT ${VELMOR_GUI_SOURCES})
target_link_libraries(velmor_gui PUBLIC velmor_core ${wxWidgets_LIBRARIES})

if(EXISTS ${CMAKE_SOURCE_DIR}/src/app/gui_main.cpp)
  add_executable(velmor src/app/gui_main.cpp)
  target_link_libraries(velmor PRIVATE velmor_core velmor_gui)
  set_target_properties(velmor PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VELMOR_BIN_DIR})
endif()
