# The plug-ins for Scilab 6, whose MEX layer is its own: one library, libblockdct, with a
# table that registers every gateway of build_facts.mk's GATEWAYS, and loader.sce, which
# names them, in <build>/scilab. Scilab's symbols resolve when it loads the library, as
# with Octave.
find_program(SCILAB_CLI scilab-cli REQUIRED)
find_path(SCILAB_INCLUDE_DIR mex.h PATHS /usr/include/scilab REQUIRED NO_DEFAULT_PATH)
set(BLOCKDCT_SCILAB_DIR ${CMAKE_BINARY_DIR}/scilab)

add_library(blockdct_scilab MODULE ${PROJECT_SOURCE_DIR}/plugins/scilab/gateway_table.cpp)
target_include_directories(blockdct_scilab SYSTEM PRIVATE ${SCILAB_INCLUDE_DIR})
target_link_libraries(blockdct_scilab PRIVATE blockdct_gateway_names)
foreach(gateway IN LISTS BLOCKDCT_GATEWAYS)
  blockdct_add_gateway(${gateway}_scilab ${gateway} HOST scilab)
  target_link_libraries(blockdct_scilab PRIVATE ${gateway}_scilab)
endforeach()
set_target_properties(blockdct_scilab PROPERTIES OUTPUT_NAME blockdct PREFIX lib
                      LIBRARY_OUTPUT_DIRECTORY ${BLOCKDCT_SCILAB_DIR})
# loader.sce's list of names, as Scilab writes a column of strings.
list(TRANSFORM BLOCKDCT_GATEWAYS REPLACE "(.+)" "'\\1'" OUTPUT_VARIABLE scilab_names)
list(JOIN scilab_names "; " BLOCKDCT_SCILAB_GATEWAYS)
configure_file(${PROJECT_SOURCE_DIR}/plugins/scilab/loader.sce ${BLOCKDCT_SCILAB_DIR}/loader.sce @ONLY)
