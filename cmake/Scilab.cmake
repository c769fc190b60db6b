# The plug-ins for Scilab 6, whose MEX layer is its own: one library, libblockdct, with a
# table that registers DCT and IDCT, and loader.sce, in <build>/scilab. Scilab's symbols
# resolve when it loads the library, as with Octave.
find_program(SCILAB_CLI scilab-cli REQUIRED)
find_path(SCILAB_INCLUDE_DIR mex.h PATHS /usr/include/scilab REQUIRED NO_DEFAULT_PATH)
set(BLOCKDCT_SCILAB_DIR ${CMAKE_BINARY_DIR}/scilab)

foreach(plugin DCT IDCT)
  add_library(${plugin}_scilab OBJECT ${PROJECT_SOURCE_DIR}/plugins/${plugin}.cpp)
  target_include_directories(${plugin}_scilab SYSTEM PRIVATE ${SCILAB_INCLUDE_DIR})
  target_include_directories(${plugin}_scilab PRIVATE ${PROJECT_SOURCE_DIR}/plugins)
  # Scilab's mxCreateUninitNumericArray cannot make these arrays: the output is zero-filled.
  target_compile_definitions(${plugin}_scilab PRIVATE mexFunction=mex_${plugin} BLOCKDCT_HAVE_UNINIT_ARRAY=0)
  target_link_libraries(${plugin}_scilab PRIVATE blocktransform)
endforeach()
add_library(blockdct_scilab MODULE ${PROJECT_SOURCE_DIR}/plugins/scilab/gateway_table.cpp)
target_include_directories(blockdct_scilab SYSTEM PRIVATE ${SCILAB_INCLUDE_DIR})
target_link_libraries(blockdct_scilab PRIVATE DCT_scilab IDCT_scilab blocktransform)
set_target_properties(blockdct_scilab PROPERTIES OUTPUT_NAME blockdct PREFIX lib
                      LIBRARY_OUTPUT_DIRECTORY ${BLOCKDCT_SCILAB_DIR})
configure_file(${PROJECT_SOURCE_DIR}/plugins/scilab/loader.sce ${BLOCKDCT_SCILAB_DIR}/loader.sce COPYONLY)
