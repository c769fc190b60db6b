# Reads build_facts.mk, the one statement of sources and flags, into BLOCKDCT_<NAME>
# variables (lists).
set(_facts ${PROJECT_SOURCE_DIR}/build_facts.mk)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_facts})
file(STRINGS ${_facts} _lines REGEX "^[A-Z0-9_]+ :=")
foreach(line IN LISTS _lines)
  string(REGEX MATCH "^([A-Z0-9_]+) := *(.*)$" _ "${line}")
  separate_arguments(_values UNIX_COMMAND "${CMAKE_MATCH_2}")
  set(BLOCKDCT_${CMAKE_MATCH_1} ${_values})
endforeach()

# Source paths from the repository root, as absolute paths.
function(blockdct_fact_paths var)
  list(TRANSFORM BLOCKDCT_${var} PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE paths)
  set(BLOCKDCT_${var}_PATHS ${paths} PARENT_SCOPE)
endfunction()
blockdct_fact_paths(LIBRARY_SOURCES)
blockdct_fact_paths(CODEC_SOURCES)
blockdct_fact_paths(INCLUDE_DIRS)
blockdct_fact_paths(UNINIT_ARRAY_PROBE)
blockdct_fact_paths(PYTHON_SOURCES)

# The kernels for instruction sets are chosen by the sources themselves (transform/compiler.h).
option(BLOCKDCT_PORTABLE_ONLY "Build only the portable kernel, without run-time dispatch" OFF)
