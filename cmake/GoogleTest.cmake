# GoogleTest: the installed package for a native build, or Debian's source tree
# (/usr/src/googletest) built for the target when cross compiling.
set(BLOCKDCT_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest source tree for cross builds")
if(CMAKE_CROSSCOMPILING)
  if(NOT EXISTS ${BLOCKDCT_GTEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "No GoogleTest source in ${BLOCKDCT_GTEST_SOURCE}: install googletest")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  # Its own tree defines GTest::gtest and GTest::gtest_main, as the installed package does.
  add_subdirectory(${BLOCKDCT_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
else()
  find_package(GTest REQUIRED)
endif()
