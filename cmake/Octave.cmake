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

function(blockdct_add_mex name)
  add_library(${name} MODULE ${ARGN})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".mex"
                        LIBRARY_OUTPUT_DIRECTORY ${BLOCKDCT_PLUGIN_DIR})
  target_include_directories(${name} SYSTEM PRIVATE ${OCTAVE_INCLUDE_DIRS})
  # As with mkoctfile --mex, host symbols resolve when Octave loads the plug-in. The host
  # looks up mexFunction and nothing else; every other symbol stays local.
  target_link_options(${name} PRIVATE ${OCTAVE_LDFLAGS} ${OCTAVE_DL_LDFLAGS}
                      -Wl,--version-script=${PROJECT_SOURCE_DIR}/plugins/exports.map)
endfunction()
