# Every CTest name is <part>.<case>, the part named after the code folder under test, and
# every test carries labels saying how it runs, so one kind can be picked with `ctest -L`:
#   unit      no display and no browser; quick
#   browser   Debian's Chromium through playwright-core (one at a time)
#   window    the real reader window under Xvfb
#   memcheck, sanitize, fuzz, packaging, bench   the slow and special runs
include(GoogleTest)

# The cases of a GoogleTest program as <part>.<Suite>.<Case>, labelled unit.
# Extra test properties may follow PROPERTIES.
function(vellomira_unit_tests target part)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "PROPERTIES")
  gtest_discover_tests(${target} TEST_PREFIX "${part}." DISCOVERY_TIMEOUT 60
                       PROPERTIES LABELS unit ${arg_PROPERTIES})
endfunction()

# <part>.valgrind: the program under valgrind memcheck; any memory error or definite leak
# fails. (Threads still parked at exit show as "possibly lost", which is not a fault.)
# Arguments after the target go to the program.
function(vellomira_memcheck_test part target)
  find_program(VELLOMIRA_VALGRIND valgrind REQUIRED)
  add_test(NAME ${part}.valgrind
    COMMAND ${VELLOMIRA_VALGRIND} --quiet --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite
            --show-possibly-lost=no $<TARGET_FILE:${target}> ${ARGN})
  set_tests_properties(${part}.valgrind PROPERTIES LABELS memcheck TIMEOUT 900)
endfunction()
