# Read by CTest once the test programs have listed their tests. The slowest tests get a COST, so
# CTest starts them first and the short ones fill the other jobs around them, instead of the long
# ones running last in a row. The numbers are rough seconds of a default build on a busy machine
# (the first pattern that matches counts); the times of earlier runs (CTestCostData.txt, which
# scripts/test.sh keeps) order the rest.
set(quill_costly_tests
  "^main\\.WholeRoom\\.TheDeveloperProfilesLevelGatesTheIcons$" 33
  "^main\\.StageChangeRun\\.TwentyStageChanges" 31
  "^main\\.HomeGameEndToEnd\\." 26
  "^main\\.SettingsRestartTest\\." 25
  "^main\\.WholeRoom\\." 22
  "^main\\.HomeLevelFlow\\." 22
  "^main\\.OnlineStartupTest\\." 20
  "^online\\.OnlineTwoProcess\\." 20
  "^online_ui\\.MatchmakingTwoProcess\\." 28
  "^online_ui\\.OnlineMatchEndToEnd\\." 40
  "^chat_ui\\.DirectChatTwoProcess\\." 32
  "^online\\.DropsLoopback\\." 16
  "^main\\.PlayThrough\\." 17
  "^main\\.StageChangeRun\\." 16
  "^main\\.HomeSceneBootTest\\." 15
  "^main\\.StartupBootTest\\." 15
  "^main\\.HomeShop\\." 14
  "^economy\\.PurchaseVerificationTest\\." 13)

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
