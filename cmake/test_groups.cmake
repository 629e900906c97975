# Run by CTest before any test starts (quill_discover_tests writes the variables): lists one test
# program's tests and declares them, one CTest entry per suite that runs the suite's tests in one
# process, and one entry each for the slow tests of cmake/test_costs.cmake. The declarations are
# kept next to the program and listed again only when the program, its settings, this file or the
# cost list is newer.

if(NOT EXISTS "${quill_exe}")
  # Fails when run, naming the missing program, instead of dropping its tests from the count.
  add_test("${quill_prefix}.NOT_BUILT" "${quill_exe}")
  return()
endif()

set(quill_costs_file "${CMAKE_CURRENT_LIST_DIR}/test_costs.cmake")
if(NOT EXISTS "${quill_out}"
    OR "${quill_exe}" IS_NEWER_THAN "${quill_out}"
    OR "${quill_settings}" IS_NEWER_THAN "${quill_out}"
    OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${quill_out}"
    OR "${quill_costs_file}" IS_NEWER_THAN "${quill_out}")
  execute_process(COMMAND "${quill_exe}" --gtest_list_tests
    WORKING_DIRECTORY "${quill_dir}" TIMEOUT 120
    OUTPUT_VARIABLE listing ERROR_VARIABLE listing_err RESULT_VARIABLE listing_rc)
  if(NOT listing_rc EQUAL 0)
    message(FATAL_ERROR "${quill_exe} --gtest_list_tests failed (${listing_rc}):\n${listing}${listing_err}")
  endif()
  include("${quill_costs_file}")
  # The cost of the first pattern of the list that `name` matches, or empty.
  function(quill_listed_cost name out)
    set(patterns ${quill_costly_tests})
    while(patterns)
      list(POP_FRONT patterns pattern c)
      if(name MATCHES "${pattern}")
        set(${out} ${c} PARENT_SCOPE)
        return()
      endif()
    endwhile()
    set(${out} "" PARENT_SCOPE)
  endfunction()
  # Appends to `out` one entry, `name`, that runs the tests `filter` selects; `extra`: its
  # properties beyond the common ones.
  function(quill_add_entry name filter extra)
    string(APPEND out "add_test([==[${name}]==] [==[${quill_exe}]==] [==[--gtest_filter=${filter}]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES${prop_text}${extra})\n")
    math(EXPR count "${count} + 1")
    set(out "${out}" PARENT_SCOPE)
    set(count ${count} PARENT_SCOPE)
  endfunction()

  # Parameterised suites and tests carry "  # GetParam() = ..." after the name; the value may hold
  # anything, so it goes before the lines are split.
  string(REGEX REPLACE "  #[^\n]*" "" listing "${listing}")
  string(REPLACE ";" "" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")

  set(prop_text " WORKING_DIRECTORY [==[${quill_dir}]==]")
  if(quill_env)
    string(APPEND prop_text " ENVIRONMENT [==[${quill_env}]==]")
  endif()
  foreach(p IN LISTS quill_properties)
    string(APPEND prop_text " [==[${p}]==]")
  endforeach()

  set(out "")
  set(suites "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ ][^ ]*)\\.$")
      set(suite "${CMAKE_MATCH_1}")
      list(APPEND suites "${suite}")
      set(tests_${suite} "")
    elseif(line MATCHES "^  ([^ ]+)$" AND DEFINED suite)
      set(test "${CMAKE_MATCH_1}")
      # Disabled tests run only on request, as in the program itself.
      if(NOT test MATCHES "^DISABLED_" AND NOT suite MATCHES "^DISABLED_")
        list(APPEND tests_${suite} "${test}")
      endif()
    endif()
  endforeach()

  set(count 0)
  foreach(suite IN LISTS suites)
    set(rest "")
    set(alone "")
    foreach(test IN LISTS tests_${suite})
      set(name "${quill_prefix}.${suite}.${test}")
      quill_listed_cost("${name}" cost)
      if(quill_each AND cost STREQUAL "")
        set(cost 0)
      endif()
      if(cost STREQUAL "")
        list(APPEND rest "${test}")
        continue()
      endif()
      list(APPEND alone "${suite}.${test}")
      quill_add_entry("${name}" "${suite}.${test}" " COST ${cost} SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==]")
    endforeach()
    list(LENGTH rest n)
    if(n EQUAL 0)
      continue()
    endif()
    set(filter "${suite}.*")
    if(NOT alone STREQUAL "")
      list(JOIN alone ":" skipped)
      string(APPEND filter ":-${skipped}")
    endif()
    # No skip pattern here: one skipped test must not hide a failure of another in the suite.
    # A pattern that names the suite itself gives its cost; else about half a second a test (as
    # under the sanitizers) orders a run with no times yet.
    set(name "${quill_prefix}.${suite}")
    quill_listed_cost("${name}" cost)
    if(cost STREQUAL "")
      math(EXPR cost "(${n} + 1) / 2")
    endif()
    quill_add_entry("${name}" "${filter}" " COST ${cost}")
  endforeach()
  if(count EQUAL 0)
    message(FATAL_ERROR "${quill_exe} listed no tests:\n${listing}")
  endif()
  file(WRITE "${quill_out}.part" "${out}")
  file(RENAME "${quill_out}.part" "${quill_out}")
endif()
include("${quill_out}")
