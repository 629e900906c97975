# Read by CTest once the test programs have listed their tests. The slowest tests get a COST, so
# CTest starts them first and the short ones fill the other jobs around them, instead of the long
# ones running last in a row. The numbers are rough seconds in the sanitizer build (the first
# pattern that matches counts); the times of earlier runs (CTestCostData.txt, which
# scripts/test.sh keeps) order the rest.
set(quill_costly_tests
  "^main\\.WholeRoom\\.TheDeveloperProfilesLevelGatesTheIcons$" 80
  "^main\\.WholeRoom\\." 60
  "^main\\.HomeGameEndToEnd\\." 50
  "^main\\.HomeLevelFlow\\." 40)

foreach(list IN LISTS quill_test_lists)
  foreach(test IN LISTS ${list})
    set(rest ${quill_costly_tests})
    while(rest)
      list(POP_FRONT rest pattern cost)
      if(test MATCHES "${pattern}")
        set_tests_properties("${test}" PROPERTIES COST ${cost})
        break()
      endif()
    endwhile()
  endforeach()
endforeach()
