# Octave's MEX build settings, as mkoctfile reports them, and whether its MEX interface has
# mxCreateUninitNumericArray (the probe named in build_facts.mk).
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
_blockdct_mkoctfile(OCTAVE_DL_LDFLAGS DL_LDFLAGS)
list(TRANSFORM OCTAVE_INCFLAGS REPLACE "^-I" "" OUTPUT_VARIABLE OCTAVE_INCLUDE_DIRS)

set(BLOCKDCT_PLUGIN_DIR ${CMAKE_BINARY_DIR}/plugins)

# Compiled only: the host's symbols resolve when it loads a plug-in.
include(CheckCXXSourceCompiles)
file(READ ${BLOCKDCT_UNINIT_ARRAY_PROBE_PATHS} _probe)
set(CMAKE_REQUIRED_INCLUDES ${OCTAVE_INCLUDE_DIRS})
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
check_cxx_source_compiles("${_probe}" BLOCKDCT_HOST_HAS_UNINIT_ARRAY)
unset(CMAKE_REQUIRED_INCLUDES)
unset(CMAKE_TRY_COMPILE_TARGET_TYPE)

# The host looks up mexFunction and nothing else; where the linker takes a version
# script, every other symbol stays local.
include(CheckLinkerFlag)
set(BLOCKDCT_EXPORTS_MAP ${PROJECT_SOURCE_DIR}/plugins/exports.map)
check_linker_flag(CXX "-Wl,--version-script=${BLOCKDCT_EXPORTS_MAP}" BLOCKDCT_LINKER_VERSION_SCRIPT)

# A shared object that Octave loads as a plug-in: its headers, and its link flags as
# mkoctfile --mex uses them (host symbols resolve when Octave loads the plug-in).
function(blockdct_use_octave target)
  target_include_directories(${target} SYSTEM PRIVATE ${OCTAVE_INCLUDE_DIRS})
  target_link_options(${target} PRIVATE ${OCTAVE_LDFLAGS} ${OCTAVE_DL_LDFLAGS})
  if(BLOCKDCT_LINKER_VERSION_SCRIPT)
    target_link_options(${target} PRIVATE -Wl,--version-script=${BLOCKDCT_EXPORTS_MAP})
  endif()
endfunction()
