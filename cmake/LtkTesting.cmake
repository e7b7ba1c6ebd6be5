# Test helpers shared by every subsystem's tests.
find_package(GTest REQUIRED)
include(GoogleTest)

set(LTK_TEST_BIN_DIR ${CMAKE_BINARY_DIR}/tests)

# ltk_add_gtest(NAME LABEL <subsystem> SOURCES ... [LIBS ...] [ENV VAR=VALUE ...]
#               [TIMEOUT s] [COST s])
# A GoogleTest executable whose tests carry the subsystem's CTest label,
# linked with tests/support. COST: about how long one of its tests takes;
# ctest starts the costly ones first even in a fresh build, where it has no
# times of its own yet, so a long test does not run alone at the end.
function(ltk_add_gtest name)
  cmake_parse_arguments(T "" "LABEL;TIMEOUT;COST" "SOURCES;LIBS;ENV" ${ARGN})
  if(NOT T_LABEL)
    message(FATAL_ERROR "ltk_add_gtest(${name}): LABEL is required")
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  if(NOT T_COST)
    set(T_COST 0)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} ltk::test_support GTest::gmock GTest::gtest GTest::gtest_main ltk::warnings Threads::Threads)
  target_compile_definitions(${name} PRIVATE
      LTK_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      LTK_BIN_DIR="${LTK_BIN_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${LTK_TEST_BIN_DIR})
  gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 120
      PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT} COST ${T_COST} ENVIRONMENT "${T_ENV}")
endfunction()

# ltk_add_fuzzer(NAME LABEL <subsystem> SOURCES ... [LIBS ...] [CORPUS dir] [COST s])
# A libFuzzer target, built only with LTK_FUZZ; the suite runs it for a bounded
# number of inputs, starting from the seed corpus (which it never writes into).
# COST as for ltk_add_gtest.
function(ltk_add_fuzzer name)
  cmake_parse_arguments(F "" "LABEL;CORPUS;COST" "SOURCES;LIBS" ${ARGN})
  if(NOT LTK_FUZZ)
    return()
  endif()
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS} ltk::warnings)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  set(work ${CMAKE_BINARY_DIR}/fuzz/${name}-corpus)
  set(seeds "")
  if(F_CORPUS)
    set(seeds ${F_CORPUS})
  endif()
  add_test(NAME fuzz.${name}
      COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0
              $<TARGET_FILE:${name}> -runs=${LTK_FUZZ_RUNS} -max_len=4096 -timeout=10 ${work} ${seeds})
  if(NOT F_COST)
    set(F_COST 0)
  endif()
  set_tests_properties(fuzz.${name} PROPERTIES LABELS "${F_LABEL};fuzz" TIMEOUT 600 COST ${F_COST}
      FIXTURES_REQUIRED fuzzdir.${name})
  add_test(NAME fuzzdir.${name} COMMAND ${CMAKE_COMMAND} -E make_directory ${work})
  set_tests_properties(fuzzdir.${name} PROPERTIES FIXTURES_SETUP fuzzdir.${name} LABELS "${F_LABEL};fuzz")
  set_property(GLOBAL APPEND PROPERTY LTK_FUZZ_TARGETS "${name}\t${seeds}")
endfunction()

# fuzz/targets.txt of the build: every fuzz target the build declares, one a
# line, "<target>\t<seed corpus folder>" (empty when it has none), for the
# scripts that run them longer (bench/fuzz-long). Written once the whole tree
# is read.
function(ltk_write_fuzz_target_list)
  get_property(targets GLOBAL PROPERTY LTK_FUZZ_TARGETS)
  set(text "")
  foreach(target IN LISTS targets)
    string(APPEND text "${target}\n")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz/targets.txt "${text}")
endfunction()
if(LTK_FUZZ)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL ltk_write_fuzz_target_list)
endif()
