# The local game server's tests, the conformance run with the official JavaScript client, and
# the programs that start the server. Included after the tests and benchmarks are declared (the
# core library and the program are declared early, in glimmark_server_core.cmake).

if(QUILLMOOR_BUILD_TESTS AND TARGET quill_test_support)
  # Later online tests run against the core in-process or over its sockets.
  target_link_libraries(quill_test_support PUBLIC glimmark_server_core)
  file(GLOB GLIMMARK_SERVER_TESTS CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/glimmark_server/*.cpp")
  if(GLIMMARK_SERVER_TESTS)
    add_executable(glimmark_server_tests ${GLIMMARK_SERVER_TESTS})
    quill_test_code(glimmark_server_tests)
    target_link_libraries(glimmark_server_tests PRIVATE glimmark_server_core GTest::gtest_main GTest::gmock)
    target_include_directories(glimmark_server_tests PRIVATE "${CMAKE_SOURCE_DIR}/tests")
    quill_discover_tests(glimmark_server_tests glimmark_server)
  endif()

  # The official client against the program, over loopback (node's test runner).
  find_program(NODE_PROGRAM node)
  if(NODE_PROGRAM)
    add_test(NAME glimmark_server.conformance
      COMMAND ${NODE_PROGRAM} --test
      WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}/tests/conformance")
    set_tests_properties(glimmark_server.conformance PROPERTIES
      LABELS conformance TIMEOUT 300 COST 9
      ENVIRONMENT "GLIMMARK_SERVER=$<TARGET_FILE:glimmark-server>;GLIMMARK_SERVER_RUNTIME=${CMAKE_SOURCE_DIR}/server;GLIMMARK_SERVER_KEY=${GLIMMARK_SERVER_KEY}")

    # Our game-server client and the official one against one server.
    add_executable(nakama_conformance_tests "${CMAKE_SOURCE_DIR}/tests/platform/nakama/conformance/nakama_client_conformance_test.cpp")
    quill_test_code(nakama_conformance_tests)
    target_link_libraries(nakama_conformance_tests PRIVATE quill_test_support quillmoor_platform GTest::gtest_main)
    target_include_directories(nakama_conformance_tests PRIVATE "${CMAKE_SOURCE_DIR}/tests" "${CMAKE_SOURCE_DIR}/src")
    quill_discover_tests(nakama_conformance_tests platform.conformance EACH
      PROPERTIES LABELS conformance TIMEOUT 120)
  endif()
endif()

# Tests and benchmarks that start the program (support/server_process.h: kill and restart): it
# must be linked before they link, but their sources compile without waiting for it.
foreach(user server_tests main_tests bench_glimmark_server_bench bench_nakama_client_bench
        bench_hub_connect_bench bench_hub_storage_bench bench_telemetry_bench bench_cloud_save_bench
        bench_cloud_sync_bench bench_leaderboard_bench bench_online_startup_bench bench_chat_bench bench_chat_ui_bench)
  if(TARGET ${user})
    quill_uses_program(${user} glimmark-server)
  endif()
endforeach()
foreach(user bench_nakama_client_bench bench_hub_connect_bench bench_hub_storage_bench bench_telemetry_bench
        bench_cloud_save_bench bench_cloud_sync_bench bench_leaderboard_bench bench_chat_ui_bench)
  if(TARGET ${user})
    target_compile_definitions(${user} PRIVATE GLIMMARK_SERVER_KEY="${GLIMMARK_SERVER_KEY}")
  endif()
endforeach()
if(TARGET bench_glimmark_server_bench)
  target_link_libraries(bench_glimmark_server_bench PRIVATE glimmark_server_core)
endif()
