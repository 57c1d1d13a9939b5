# Test plug-ins of tests/ext: small shared modules in <build>/test_plugins/<set>/, one plug-in
# folder per set because the modules have fixed names. Include this file after the test
# programs are defined (it makes test_ext and test_sim, whose runs read through the test
# reader, depend on the modules).
set(VL_TEST_PLUGIN_SOURCES ${CMAKE_CURRENT_LIST_DIR})
set(VL_TEST_PLUGINS "")

function(vl_test_plugin set name source)
  set(target vltest_${set}_${name})
  add_library(${target} MODULE ${VL_TEST_PLUGIN_SOURCES}/${source})
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/test_plugins/${set})
  target_compile_definitions(${target} PRIVATE ${ARGN})
  set(VL_TEST_PLUGINS ${VL_TEST_PLUGINS} ${target} PARENT_SCOPE)
endfunction()

# Every kind, each module complete.
vl_test_plugin(full vlread test_reader.c VL_TAG="A")
vl_test_plugin(full vleditor test_editor.c)
vl_test_plugin(full vlsync test_other.c VL_SYNC)
vl_test_plugin(full vlsim test_other.c VL_SIM VL_TAG="A")
vl_test_plugin(full vlsim1 test_other.c VL_SIM VL_TAG="B")
vl_test_plugin(full vlsave test_other.c VL_SAVE)
vl_test_plugin(full zudivir test_other.c VL_NCCOM)
# A synchroniser with GET and PUT.
vl_test_plugin(sync vlsync test_other.c VL_SYNC VL_SYNC_PUT)
# Only "_" names.
vl_test_plugin(under vlread test_reader.c VL_UNDERSCORE VL_TAG="U")
# Modules that are dropped or declined, and one that is not a library at all.
vl_test_plugin(skip vlread test_reader.c VL_NO_PATH VL_TAG="A")
vl_test_plugin(skip vlread1 test_reader.c VL_IJK_ONLY VL_TAG="B")
vl_test_plugin(skip vlread2 test_reader.c VL_INIT_DECLINE VL_TAG="C")
vl_test_plugin(skip vlread3 test_reader.c VL_NO_TOOLLEN VL_TAG="D")
vl_test_plugin(skip vleditor test_editor.c VL_NO_FIND)
vl_test_plugin(skip vlsync test_other.c VL_EMPTY)
file(WRITE ${CMAKE_BINARY_DIR}/test_plugins/skip/vlsim.so "not a shared module\n")
# Four qualifying readers.
vl_test_plugin(four vlread test_reader.c VL_TAG="A")
vl_test_plugin(four vlread1 test_reader.c VL_TAG="B")
vl_test_plugin(four vlread2 test_reader.c VL_TAG="C")
vl_test_plugin(four vlread3 test_reader.c VL_TAG="D")
# The NC comment tool module with its per-block entries.
vl_test_plugin(nccom zudivir test_other.c VL_NCCOM VL_NCCOM_BLOCK)
# Text buffers filled to the last byte with no terminator.
vl_test_plugin(overlong vlread test_reader.c VL_OVERLONG)

add_dependencies(test_ext ${VL_TEST_PLUGINS})
add_dependencies(test_sim ${VL_TEST_PLUGINS})
# The window's tests load them too (the sync plug-in).
foreach(gui_test test_gui_pan test_gui_panel)
  if(TARGET ${gui_test})
    add_dependencies(${gui_test} ${VL_TEST_PLUGINS})
  endif()
endforeach()
