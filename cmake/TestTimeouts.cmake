# Every test has a timeout, so that a test that hangs fails under its own name instead of
# holding the run until CI's limit. BLOCKDCT_TEST_TIMEOUT is each test's unless it sets a
# longer one where it is added; it is generous for the slowest trees (the sanitizers,
# ThreadSanitizer, Wine and qemu), where the slowest ordinary test takes under a minute.
# tests/timeouts_check.cmake fails when a test of the tree has none.
set(BLOCKDCT_TEST_TIMEOUT 300 CACHE STRING "Seconds a test may run before it fails as hung")

include(GoogleTest)
# blockdct_discover_tests(TARGET [ARGS...]): each GoogleTest case of TARGET as a ctest test
# of its own, with the timeout; ARGS go to gtest_discover_tests. A case that calls
# GTEST_SKIP() (a kernel this processor or build lacks) shows as skipped, not passed.
function(blockdct_discover_tests target)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 ${ARGN}
                       PROPERTIES TIMEOUT ${BLOCKDCT_TEST_TIMEOUT} SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
endfunction()
