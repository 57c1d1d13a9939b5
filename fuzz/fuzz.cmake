# The fuzz targets. Each fuzz/<source>.cpp defines LLVMFuzzerTestOneInput over one input the
# program reads (see fuzz/fuzz_support.h); a target is "name:source[:definition]". The kept
# inputs of a target (seeds and every input that once failed) are tests/data/fuzz/<name>/, its
# dictionary fuzz/dict/<dictionary>.dict.
#
# Without VELMOR_LIBFUZZER each target is a test program of the suite (fuzz/fuzz_driver.cpp):
# test "fuzz.<name>" (label fuzz) replays the kept inputs and, in the sanitizer build, tries
# mutations for a short budget; "fuzz_long.<name>" (labels fuzz, heavy) tries them for the long
# one. With VELMOR_LIBFUZZER (clang) each is a libFuzzer program for scripts/fuzz.
set(VELMOR_FUZZ_TARGETS
  "nc_fanuc:fuzz_nc:FUZZ_NC_DIALECT=0:nc"
  "nc_osp:fuzz_nc:FUZZ_NC_DIALECT=1:nc"
  "nc_mazak:fuzz_nc:FUZZ_NC_DIALECT=2:nc"
  "nc_siemens:fuzz_nc:FUZZ_NC_DIALECT=3:nc"
  "nc_heidenhain:fuzz_nc:FUZZ_NC_DIALECT=4:nc"
  "settings:fuzz_defs:FUZZ_DEFS_KIND=0:settings"
  "colors:fuzz_defs:FUZZ_DEFS_KIND=1:settings"
  "tools:fuzz_defs:FUZZ_DEFS_KIND=2:tools"
  "arbors:fuzz_defs:FUZZ_DEFS_KIND=3:tools"
  "dxf:fuzz_defs:FUZZ_DEFS_KIND=4:dxf"
  "controller:fuzz_defs:FUZZ_DEFS_KIND=5:controller"
  "machine:fuzz_defs:FUZZ_DEFS_KIND=6:machine"
  "stl:fuzz_stl:FUZZ_STL=1:stl"
  "stock_zev:fuzz_stock:FUZZ_STOCK_KIND=0:stock"
  "stock_dmf:fuzz_stock:FUZZ_STOCK_KIND=1:stock"
  "stock_dmez:fuzz_stock:FUZZ_STOCK_KIND=2:stock"
  "stock_dmfz:fuzz_stock:FUZZ_STOCK_KIND=3:stock"
  "script:fuzz_script:FUZZ_AUTOMATION=0:script"
  "command_line:fuzz_script:FUZZ_AUTOMATION=1:command_line"
  "messages:fuzz_files:FUZZ_FILE_KIND=0:messages"
  "verify_form:fuzz_files:FUZZ_FILE_KIND=1:verify_form"
  "stl_matrix:fuzz_files:FUZZ_FILE_KIND=2:numbers"
)
set(VELMOR_FUZZ_SHORT_SECONDS 10 CACHE STRING "Mutation budget of each fuzz test in the sanitizer build")
set(VELMOR_FUZZ_LONG_SECONDS 120 CACHE STRING "Mutation budget of each heavy fuzz test")

add_library(velmor_fuzz_support STATIC ${CMAKE_SOURCE_DIR}/fuzz/fuzz_support.cpp)
target_link_libraries(velmor_fuzz_support PUBLIC velmor_core)
add_custom_target(fuzz_all)
if(NOT VELMOR_LIBFUZZER)
  # One driver for every target: what differs per target is in a small file of its own.
  add_library(velmor_fuzz_driver OBJECT ${CMAKE_SOURCE_DIR}/fuzz/fuzz_driver.cpp)
  target_link_libraries(velmor_fuzz_driver PUBLIC velmor_core)
endif()

foreach(entry IN LISTS VELMOR_FUZZ_TARGETS)
  string(REPLACE ":" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 source)
  list(GET parts 2 definition)
  list(GET parts 3 dictionary)
  set(target fuzz_${name})
  if(VELMOR_LIBFUZZER)
    add_executable(${target} ${CMAKE_SOURCE_DIR}/fuzz/${source}.cpp)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  else()
    set(seconds 0)
    if(VELMOR_SANITIZE)
      set(seconds ${VELMOR_FUZZ_SHORT_SECONDS})
    endif()
    set(given ${CMAKE_BINARY_DIR}/fuzz/${target}_given.cpp)
    file(CONFIGURE OUTPUT ${given} CONTENT
"extern const char* const g_fuzz_target = \"${name}\";
extern const char* const g_fuzz_corpus = \"${CMAKE_SOURCE_DIR}/tests/data/fuzz/${name}\";
extern const char* const g_fuzz_dict = \"${CMAKE_SOURCE_DIR}/fuzz/dict/${dictionary}.dict\";
extern const double g_fuzz_seconds = ${seconds};
")
    add_executable(${target} ${CMAKE_SOURCE_DIR}/fuzz/${source}.cpp ${given})
    target_link_libraries(${target} PRIVATE velmor_fuzz_driver)
    add_test(NAME fuzz.${name} COMMAND ${target} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 600)
    add_test(NAME fuzz_long.${name} COMMAND ${target} --seconds ${VELMOR_FUZZ_LONG_SECONDS}
             WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(fuzz_long.${name} PROPERTIES LABELS "fuzz;heavy" TIMEOUT 3600)
  endif()
  target_compile_definitions(${target} PRIVATE ${definition})
  target_link_libraries(${target} PRIVATE velmor_fuzz_support velmor_ui_headless)
  add_dependencies(fuzz_all ${target})
endforeach()
