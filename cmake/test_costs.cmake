# The slowest tests, each a CTest entry of its own with a COST, so CTest starts them first and the
# short ones fill the other jobs around them, instead of the long ones running last in a row (the
# rest of a suite runs as one entry: cmake/test_groups.cmake). The numbers are rough seconds of a
# default build on a busy machine (the first pattern that matches counts); the times of earlier
# runs (CTestCostData.txt, which scripts/test.sh keeps) order the rest. The last tests and suites
# are short in the default build but among the longest under the sanitizers.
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
  "^main\\.WindowLayout\\.EveryLevelWindow" 19
  "^main\\.WindowLayout\\.EveryHomeWindow" 12
  "^online\\.DropsLoopback\\." 16
  "^main\\.PlayThrough\\." 17
  "^main\\.StageChangeRun\\." 16
  "^main\\.HomeSceneBootTest\\." 15
  "^main\\.StartupBootTest\\." 15
  "^main\\.HomeShop\\." 14
  "^economy\\.PurchaseVerificationTest\\." 13
  "^online\\.OnlineRulesReplay\\." 13
  "^online\\.OnlineRulesEngine\\.TheEnginesMoves" 9
  "^main\\.WindowLayout\\." 7
  "^chat_ui\\.ChallengeWindow\\.The129th" 3
  "^profile\\.Markets/ShopPurchaseKillTest\\." 3
  # Whole suites (one entry each).
  "^chat\\.ChatConsoleReconnect$" 17
  "^main\\.Levels/BoardRest$" 16
  "^main\\.Modes/HomeShopHungServer$" 11
  "^match3_view\\.Levels/DrawnCampaign$" 10
  "^glimmark_server\\.MatchBadInput$" 10
  "^match3\\.CampaignDigest$" 10
  "^profile\\.ProfileCrashTest$" 10
  "^main\\.ReturningRoom$" 7)
