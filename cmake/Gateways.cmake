# The front ends' sentences (messages/), headers only: blockmessages, for the Python
# extension and any C++ that reads them; the gateways take the folder from INCLUDE_DIRS.
add_library(blockmessages INTERFACE)
target_include_directories(blockmessages INTERFACE ${PROJECT_SOURCE_DIR}/messages)

# blockdct_add_gateway(<target> <gateway> HOST <host> [DIR <dir>] [ZERO_FILLED])
#
# Builds a gateway, with the library, for one host. The MEX hosts' gateway is
# plugins/<gateway>.cpp:
#   octave       <dir>/<gateway>.mex for Octave, exporting mexFunction only
#   standin      object code against the stand-in host of tests/host, its entry point
#                named <gateway>_mexFunction so that several live in one program
#   standin_int  the same with the stand-in's 32-bit int mwSize, as Scilab and MATLAB's
#                -compatibleArrayDims mode have it
#   r2018a       object code against the stand-in with MATLAB's interleaved-complex API
#   scilab       object code against Scilab's MEX layer, entry point mex_<gateway>, its
#                refusals through mexErrMsgTxt
#   windows      <dir>/<gateway>.mexw64, importing the host's functions from the stand-in
#                host DLL (target standin_host_dll) as MATLAB's plug-ins import libmx
# ZERO_FILLED builds the form for hosts without mxCreateUninitNumericArray, which creates
# the output zero-filled; standin_int and scilab always have that form.
function(blockdct_add_gateway target gateway)
  cmake_parse_arguments(PARSE_ARGV 2 arg "ZERO_FILLED" "HOST;DIR" "")
  set(source ${PROJECT_SOURCE_DIR}/plugins/${gateway}.cpp)
  set(uninit 1)
  if(arg_ZERO_FILLED)
    set(uninit 0)
  endif()

  if(arg_HOST STREQUAL "octave")
    add_library(${target} MODULE ${source})
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${gateway} PREFIX "" SUFFIX ".mex"
                          LIBRARY_OUTPUT_DIRECTORY ${arg_DIR})
    blockdct_use_octave(${target})
    if(NOT BLOCKDCT_HOST_HAS_UNINIT_ARRAY)
      set(uninit 0)
    endif()
  elseif(arg_HOST MATCHES "^standin(_int)?$")
    add_library(${target} OBJECT ${source})
    target_compile_definitions(${target} PRIVATE mexFunction=${gateway}_mexFunction)
    target_link_libraries(${target} PRIVATE standin_host${CMAKE_MATCH_1})
    if(CMAKE_MATCH_1)
      set(uninit 0)
    endif()
  elseif(arg_HOST STREQUAL "r2018a")
    add_library(${target} OBJECT ${source})
    target_compile_definitions(${target} PRIVATE MX_HAS_INTERLEAVED_COMPLEX=1)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/host)
  elseif(arg_HOST STREQUAL "scilab")
    add_library(${target} OBJECT ${source})
    target_include_directories(${target} SYSTEM PRIVATE ${SCILAB_INCLUDE_DIR})
    target_compile_definitions(${target} PRIVATE mexFunction=mex_${gateway})
    # Scilab's mxCreateUninitNumericArray cannot make these arrays, and its errors have no
    # identifier.
    set(uninit 0)
    target_compile_definitions(${target} PRIVATE BLOCKDCT_HAVE_ERROR_IDS=0)
  elseif(arg_HOST STREQUAL "windows")
    add_library(${target} MODULE ${source})
    target_link_libraries(${target} PRIVATE standin_host_dll)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${gateway} PREFIX "" SUFFIX ".mexw64"
                          LIBRARY_OUTPUT_DIRECTORY ${arg_DIR})
  else()
    message(FATAL_ERROR "blockdct_add_gateway: no host '${arg_HOST}'")
  endif()

  target_include_directories(${target} PRIVATE ${BLOCKDCT_INCLUDE_DIRS_PATHS})
  target_compile_definitions(${target} PRIVATE BLOCKDCT_HAVE_UNINIT_ARRAY=${uninit})
  target_link_libraries(${target} PRIVATE blockcodec)
endfunction()
