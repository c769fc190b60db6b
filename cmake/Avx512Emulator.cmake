# BLOCKDCT_AVX512_EMULATOR=ON: the AVX-512 kernel's cases of the reference, codec and
# quantisation suites also run where this processor lacks AVX-512, on an emulated one
# (Bochs, through tools/run-under-avx512-emulator.sh). Included from tests/CMakeLists.txt,
# after those suites. Each program is the suite's source again, linked statically for the
# guest, which has no shared libraries, and with fewer blocks of each distribution,
# since the emulator runs it some fifty times slower. Its cases are split into tests of a
# guest each, so that ctest -j runs them side by side: the distributions, the route tests,
# whose large batches take most of the time, and the codec's and the quantisation's
# kernel cases.
option(BLOCKDCT_AVX512_EMULATOR "Also run the AVX-512 kernel's reference cases on an emulated processor" OFF)
set(BLOCKDCT_AVX512_EMULATOR_BLOCKS 16384 CACHE STRING "Blocks of each distribution checked on the emulated processor")
set(BLOCKDCT_AVX512_EMULATOR_TIMEOUT 1200 CACHE STRING "Seconds each emulated run may take")

if(BLOCKDCT_AVX512_EMULATOR)
  if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR NOT CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$" OR
     CMAKE_CROSSCOMPILING OR BLOCKDCT_PORTABLE_ONLY OR BLOCKDCT_SANITIZE OR BLOCKDCT_TSAN)
    message(FATAL_ERROR "BLOCKDCT_AVX512_EMULATOR needs a native x86-64 Linux build with the AVX-512 kernel, "
                        "without sanitizers")
  endif()
  # A suite's program linked statically for the guest, and a test that runs the cases of
  # `filter` in a guest of its own; its kernel is fetched once into the build tree.
  function(blockdct_add_emulated_test name program filter)
    add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/tools/run-under-avx512-emulator.sh
                                  $<TARGET_FILE:${program}> --gtest_filter=${filter})
    # A case that skips (the guest without AVX-512) or a filter that selects none fails.
    set_tests_properties(${name} PROPERTIES
                         TIMEOUT ${BLOCKDCT_AVX512_EMULATOR_TIMEOUT}
                         ENVIRONMENT BLOCKDCT_EMULATOR_CACHE=${PROJECT_BINARY_DIR}/avx512-emulator
                         FAIL_REGULAR_EXPRESSION "\\[  SKIPPED \\];\\[==========\\] 0 tests")
  endfunction()
  add_executable(reference_tests_emulated ${CMAKE_CURRENT_SOURCE_DIR}/reference_test.cpp)
  target_compile_definitions(reference_tests_emulated PRIVATE BLOCKDCT_REFERENCE_BLOCKS=${BLOCKDCT_AVX512_EMULATOR_BLOCKS})
  target_link_libraries(reference_tests_emulated PRIVATE reference_model blocktransform GTest::gtest_main)
  add_executable(codec_tests_emulated ${CMAKE_CURRENT_SOURCE_DIR}/codec_test.cpp)
  target_link_libraries(codec_tests_emulated PRIVATE reference_model blockcodec GTest::gtest_main)
  # Every 997th table entry, with the lowest and highest 64, as the instrumented builds take
  # every 61st.
  add_executable(quantise_tests_emulated ${CMAKE_CURRENT_SOURCE_DIR}/quantise_test.cpp)
  target_compile_definitions(quantise_tests_emulated PRIVATE BLOCKDCT_QUANTISE_ENTRY_STEP=997)
  target_link_libraries(quantise_tests_emulated PRIVATE blocktransform GTest::gtest_main)
  foreach(program reference_tests_emulated codec_tests_emulated quantise_tests_emulated)
    target_link_options(${program} PRIVATE -static)
  endforeach()
  blockdct_add_emulated_test(reference_avx512_emulated_distributions reference_tests_emulated "Distributions/*_avx512")
  blockdct_add_emulated_test(reference_avx512_emulated_routes reference_tests_emulated "Routes/*/avx512")
  blockdct_add_emulated_test(codec_avx512_emulated codec_tests_emulated "Kernels/*/avx512:Kernels/*_avx512")
  blockdct_add_emulated_test(quantise_avx512_emulated quantise_tests_emulated "Kernels/*/avx512:Kernels/*_avx512")
endif()
