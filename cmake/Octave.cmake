# Octave's MEX build settings, as mkoctfile reports them, and a helper that builds a
# plug-in as <name>.mex in <build>/plugins.
find_program(MKOCTFILE mkoctfile REQUIRED)
find_program(OCTAVE_CLI octave-cli REQUIRED)

function(_blockdct_mkoctfile var name)
  execute_process(COMMAND ${MKOCTFILE} -p ${name} OUTPUT_VARIABLE out ERROR_QUIET
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  separate_arguments(out UNIX_COMMAND "${out}")
  set(${var} ${out} PARENT_SCOPE)
endfunction()

_blockdct_mkoctfile(OCTAVE_INCFLAGS INCFLAGS)
_blockdct_mkoctfile(OCTAVE_LDFLAGS LDFLAGS)
# Octave's headers are the host's: include them as system headers, out of our warnings.
set(OCTAVE_INCLUDE_DIRS)
foreach(flag IN LISTS OCTAVE_INCFLAGS)
  string(REGEX REPLACE "^-I" "" dir "${flag}")
  list(APPEND OCTAVE_INCLUDE_DIRS "${dir}")
endforeach()
_blockdct_mkoctfile(OCTAVE_DL_LDFLAGS DL_LDFLAGS)

set(BLOCKDCT_PLUGIN_DIR ${CMAKE_BINARY_DIR}/plugins)

# Octave releases before 7 have no mxCreateUninitNumericArray; there the gateways create
# their output zero-filled. Compiled only: the host's symbols resolve when it loads us.
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_INCLUDES ${OCTAVE_INCLUDE_DIRS})
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
check_cxx_source_compiles([[
#include "mex.h"
mxArray *probe(const mwSize *dims) { return mxCreateUninitNumericArray(2, dims, mxDOUBLE_CLASS, mxREAL); }
int main() { return 0; }
]] BLOCKDCT_HOST_HAS_UNINIT_ARRAY)
unset(CMAKE_REQUIRED_INCLUDES)
unset(CMAKE_TRY_COMPILE_TARGET_TYPE)

# The host looks up mexFunction and nothing else; where the linker takes a version
# script, every other symbol stays local.
include(CheckLinkerFlag)
set(BLOCKDCT_EXPORTS_MAP ${PROJECT_SOURCE_DIR}/plugins/exports.map)
check_linker_flag(CXX "-Wl,--version-script=${BLOCKDCT_EXPORTS_MAP}" BLOCKDCT_LINKER_VERSION_SCRIPT)

function(blockdct_add_mex name)
  add_library(${name} MODULE ${ARGN})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".mex"
                        LIBRARY_OUTPUT_DIRECTORY ${BLOCKDCT_PLUGIN_DIR})
  target_include_directories(${name} SYSTEM PRIVATE ${OCTAVE_INCLUDE_DIRS})
  # As with mkoctfile --mex, host symbols resolve when Octave loads the plug-in.
  target_link_options(${name} PRIVATE ${OCTAVE_LDFLAGS} ${OCTAVE_DL_LDFLAGS})
  if(BLOCKDCT_LINKER_VERSION_SCRIPT)
    target_link_options(${name} PRIVATE -Wl,--version-script=${BLOCKDCT_EXPORTS_MAP})
  endif()
endfunction()

# The DCT or IDCT gateway as a plug-in named after it, in dir; uninit is 1 where the
# output may be created uninitialised, 0 where it is created zero-filled.
function(blockdct_add_gateway target plugin dir uninit)
  blockdct_add_mex(${target} ${PROJECT_SOURCE_DIR}/plugins/${plugin}.cpp)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${plugin} LIBRARY_OUTPUT_DIRECTORY ${dir})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/plugins)
  target_compile_definitions(${target} PRIVATE BLOCKDCT_HAVE_UNINIT_ARRAY=${uninit})
  target_link_libraries(${target} PRIVATE blocktransform)
endfunction()
