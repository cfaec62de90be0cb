# qz_gtest_suites(<target> [PROPERTIES <name> <value>...] [DISCOVERY_TIMEOUT <s>] [SUITE_TIMEOUT <s>]
#                 [CASE_TIMEOUT <s>])
# Registers a GoogleTest executable's tests with ctest one test per test suite (`--gtest_filter=Suite.*`), named
# as gtest names the suite (`Suite`, `Values/ParamSuite`, `TypedSuite/0`): one process runs a suite's cases in
# their written order, so a sanitizer program starts once per suite rather than once per case. The tests are
# listed from the built program when ctest runs (`--gtest_list_tests`), so a new test needs no re-configure.
# Each suite gets PROPERTIES and a time-out of its own (ctest's default does not apply): SUITE_TIMEOUT (600 s) for
# its first case and CASE_TIMEOUT (120 s) for each further one; a TIMEOUT among PROPERTIES replaces it. A suite is
# skipped when all its cases skipped and none failed. DISABLED_ suites and cases do not run: each stands in ctest's
# list as a disabled test of its own, `Suite.Case`. Suite names are ctest's test names: no two programs share one.

function(qz_gtest_suites target)
  # PARSE_ARGV keeps a list value (LABELS "a;b") one value
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "DISCOVERY_TIMEOUT;SUITE_TIMEOUT;CASE_TIMEOUT" "PROPERTIES")
  if(NOT ARG_DISCOVERY_TIMEOUT)
    set(ARG_DISCOVERY_TIMEOUT 60)
  endif()
  if(NOT ARG_SUITE_TIMEOUT)
    set(ARG_SUITE_TIMEOUT 600)
  endif()
  if(NOT ARG_CASE_TIMEOUT)
    set(ARG_CASE_TIMEOUT 120)
  endif()
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites")
  set(list_file "${base}_tests.cmake")
  set(exe "$<TARGET_FILE:${target}>")
  set(module "${CMAKE_CURRENT_FUNCTION_LIST_FILE}")
  set(props "")
  foreach(p IN LISTS ARG_PROPERTIES)
    qz_gtest_suites_quote(q "${p}")
    string(APPEND props " ${q}")
  endforeach()
  # listed again when the program, this module or the registration changed
  string(CONCAT content
    "if(EXISTS [==[${exe}]==])\n"
    "  if(NOT EXISTS [==[${list_file}]==] OR\n"
    "     NOT [==[${list_file}]==] IS_NEWER_THAN [==[${exe}]==] OR\n"
    "     NOT [==[${list_file}]==] IS_NEWER_THAN [==[${module}]==] OR\n"
    "     NOT [==[${list_file}]==] IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")\n"
    "    include([==[${module}]==])\n"
    "    qz_gtest_suites_list(\n"
    "      EXECUTABLE [==[${exe}]==]\n"
    "      WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==]\n"
    "      OUTPUT [==[${list_file}]==]\n"
    "      DISCOVERY_TIMEOUT ${ARG_DISCOVERY_TIMEOUT}\n"
    "      SUITE_TIMEOUT ${ARG_SUITE_TIMEOUT}\n"
    "      CASE_TIMEOUT ${ARG_CASE_TIMEOUT}\n"
    "      PROPERTIES [===[${props}]===])\n"
    "  endif()\n"
    "  include([==[${list_file}]==])\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  file(GENERATE OUTPUT "${base}_include.cmake" CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()

# One argument of a generated add_test or set_tests_properties call.
function(qz_gtest_suites_quote out value)
  if(value MATCHES "^[-./:a-zA-Z0-9_]+$")
    set(${out} "${value}" PARENT_SCOPE)
  else()
    set(${out} "[==[${value}]==]" PARENT_SCOPE)
  endif()
endfunction()

# At test time: lists the program's tests and writes OUTPUT, the add_test calls of its suites.
function(qz_gtest_suites_list)
  # PROPERTIES: the set_tests_properties arguments, written out
  cmake_parse_arguments(PARSE_ARGV 0 ARG ""
                        "EXECUTABLE;WORKING_DIRECTORY;OUTPUT;DISCOVERY_TIMEOUT;SUITE_TIMEOUT;CASE_TIMEOUT;PROPERTIES" "")
  execute_process(COMMAND "${ARG_EXECUTABLE}" --gtest_list_tests
                  WORKING_DIRECTORY "${ARG_WORKING_DIRECTORY}"
                  TIMEOUT ${ARG_DISCOVERY_TIMEOUT}
                  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARG_EXECUTABLE} --gtest_list_tests failed (${result}):\n${listing}${errors}")
  endif()
  # the parameters' and types' comments go (only names are needed), then the lines: "Suite." and "  Case"
  string(REGEX REPLACE "  +#[^\n]*" "" listing "${listing}")
  string(REGEX REPLACE "[][;\\]" "_" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites "")
  set(suite "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.$")
      set(suite "${CMAKE_MATCH_1}")
      list(APPEND suites "${suite}")
      set(cases_${suite} "")
    elseif(suite AND line MATCHES "^  ([A-Za-z0-9_/]+)$")
      list(APPEND cases_${suite} "${CMAKE_MATCH_1}")
    endif()
  endforeach()

  qz_gtest_suites_quote(exe "${ARG_EXECUTABLE}")
  qz_gtest_suites_quote(dir "${ARG_WORKING_DIRECTORY}")
  # a whole run of skipped cases: gtest's summary ends with the skipped ones' list, no failure after it
  string(CONCAT skip [=["\\[  PASSED  \\] 0 tests\\.\n\\[  SKIPPED \\] [0-9]+ tests?, listed below:\n]=]
                     [=[(\\[  SKIPPED \\] [^\n]*\n)*(\n *YOU HAVE [0-9]+ DISABLED TESTS?\n\n)?$"]=])
  set(script "")
  foreach(suite IN LISTS suites)
    set(run "")
    foreach(case IN LISTS cases_${suite})
      if(suite MATCHES "^DISABLED_" OR case MATCHES "^DISABLED_")
        string(REGEX REPLACE "^DISABLED_" "" pretty_suite "${suite}")
        string(REGEX REPLACE "^DISABLED_" "" pretty_case "${case}")
        qz_gtest_suites_quote(name "${pretty_suite}.${pretty_case}")
        string(APPEND script
               "add_test(${name} ${exe} --gtest_filter=${suite}.${case} --gtest_also_run_disabled_tests)\n"
               "set_tests_properties(${name} PROPERTIES DISABLED TRUE)\n")
      else()
        list(APPEND run "${case}")
      endif()
    endforeach()
    list(LENGTH run count)
    if(count EQUAL 0)
      continue()
    endif()
    math(EXPR timeout "${ARG_SUITE_TIMEOUT} + ${ARG_CASE_TIMEOUT} * (${count} - 1)")
    qz_gtest_suites_quote(name "${suite}")
    string(APPEND script "add_test(${name} ${exe} --gtest_filter=${suite}.*)\n"
                         "set_tests_properties(${name} PROPERTIES WORKING_DIRECTORY ${dir} TIMEOUT ${timeout}"
                         " SKIP_REGULAR_EXPRESSION ${skip}${ARG_PROPERTIES})\n")
  endforeach()
  # written whole, then put in place: a ctest reading the list meanwhile sees the old one or the new
  string(RANDOM LENGTH 8 tag)
  file(WRITE "${ARG_OUTPUT}.${tag}" "${script}")
  file(RENAME "${ARG_OUTPUT}.${tag}" "${ARG_OUTPUT}")
endfunction()
