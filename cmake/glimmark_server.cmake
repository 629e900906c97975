# The local game server: its core library, the program, its tests, the conformance run with the
# official JavaScript client, and the link of its benchmark. Included after the tests and
# benchmarks are declared.

include(${CMAKE_CURRENT_LIST_DIR}/deployment.cmake)
pkg_check_modules(LUA51 REQUIRED IMPORTED_TARGET lua5.1)

set(GLIMMARK_SERVER_DIR "${CMAKE_SOURCE_DIR}/tools/glimmark_server")
file(GLOB GLIMMARK_SERVER_SOURCES CONFIGURE_DEPENDS "${GLIMMARK_SERVER_DIR}/*.cpp")
list(FILTER GLIMMARK_SERVER_SOURCES EXCLUDE REGEX ".*/main\\.cpp$")
add_library(glimmark_server_core STATIC ${GLIMMARK_SERVER_SOURCES})
target_include_directories(glimmark_server_core PUBLIC "${GLIMMARK_SERVER_DIR}")
target_link_libraries(glimmark_server_core PUBLIC quillmoor_platform_base nlohmann_json::nlohmann_json
  Boost::boost OpenSSL::SSL OpenSSL::Crypto PkgConfig::LUA51 Threads::Threads)
target_compile_definitions(glimmark_server_core PUBLIC
  GLIMMARK_SERVER_KEY="${GLIMMARK_SERVER_KEY}"
  GLIMMARK_SERVER_RUNTIME_DIR="${CMAKE_SOURCE_DIR}/server")

add_executable(glimmark-server "${GLIMMARK_SERVER_DIR}/main.cpp")
target_link_libraries(glimmark-server PRIVATE glimmark_server_core)

if(QUILLMOOR_BUILD_TESTS AND TARGET quill_test_support)
  # Later online tests run against the core in-process or over its sockets.
  target_link_libraries(quill_test_support PUBLIC glimmark_server_core)
  file(GLOB GLIMMARK_SERVER_TESTS CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/glimmark_server/*.cpp")
  if(GLIMMARK_SERVER_TESTS)
    add_executable(glimmark_server_tests ${GLIMMARK_SERVER_TESTS})
    quill_test_code(glimmark_server_tests)
    target_link_libraries(glimmark_server_tests PRIVATE glimmark_server_core GTest::gtest_main GTest::gmock)
    target_include_directories(glimmark_server_tests PRIVATE "${CMAKE_SOURCE_DIR}/tests")
    target_compile_definitions(glimmark_server_tests PRIVATE
      GLIMMARK_SERVER_TEST_MODULES="${CMAKE_SOURCE_DIR}/tests/conformance/modules")
    set_property(GLOBAL APPEND PROPERTY QUILLMOOR_TEST_PROGRAMS glimmark_server_tests)
    gtest_discover_tests(glimmark_server_tests TEST_PREFIX "glimmark_server." DISCOVERY_MODE PRE_TEST)
  endif()

  # The official client against the program, over loopback (node's test runner).
  find_program(NODE_PROGRAM node)
  if(NODE_PROGRAM)
    add_test(NAME glimmark_server.conformance
      COMMAND ${NODE_PROGRAM} --test
      WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}/tests/conformance")
    set_tests_properties(glimmark_server.conformance PROPERTIES
      LABELS conformance TIMEOUT 300
      ENVIRONMENT "GLIMMARK_SERVER=$<TARGET_FILE:glimmark-server>;GLIMMARK_SERVER_RUNTIME=${CMAKE_SOURCE_DIR}/server;GLIMMARK_SERVER_KEY=${GLIMMARK_SERVER_KEY}")

    # Our game-server client and the official one against one server.
    add_executable(nakama_conformance_tests "${CMAKE_SOURCE_DIR}/tests/platform/nakama/conformance/nakama_client_conformance_test.cpp")
    quill_test_code(nakama_conformance_tests)
    target_link_libraries(nakama_conformance_tests PRIVATE quill_test_support quillmoor_platform GTest::gtest_main)
    target_include_directories(nakama_conformance_tests PRIVATE "${CMAKE_SOURCE_DIR}/tests" "${CMAKE_SOURCE_DIR}/src")
    target_compile_definitions(nakama_conformance_tests PRIVATE
      GLIMMARK_CONFORMANCE_DIR="${CMAKE_SOURCE_DIR}/tests/conformance")
    set_property(GLOBAL APPEND PROPERTY QUILLMOOR_TEST_PROGRAMS nakama_conformance_tests)
    gtest_discover_tests(nakama_conformance_tests TEST_PREFIX "platform.conformance." DISCOVERY_MODE PRE_TEST
      PROPERTIES LABELS conformance TIMEOUT 120)
  endif()
endif()

if(TARGET bench_glimmark_server_bench)
  target_link_libraries(bench_glimmark_server_bench PRIVATE glimmark_server_core)
  add_dependencies(bench_glimmark_server_bench glimmark-server)
  target_compile_definitions(bench_glimmark_server_bench PRIVATE GLIMMARK_SERVER_PROGRAM="$<TARGET_FILE:glimmark-server>")
endif()
if(TARGET bench_nakama_client_bench)
  add_dependencies(bench_nakama_client_bench glimmark-server)
  target_compile_definitions(bench_nakama_client_bench PRIVATE
    GLIMMARK_CONFORMANCE_DIR="${CMAKE_SOURCE_DIR}/tests/conformance"
    GLIMMARK_SERVER_PROGRAM="$<TARGET_FILE:glimmark-server>" GLIMMARK_SERVER_KEY="${GLIMMARK_SERVER_KEY}")
endif()
if(TARGET bench_hub_connect_bench)
  add_dependencies(bench_hub_connect_bench glimmark-server)
  target_compile_definitions(bench_hub_connect_bench PRIVATE
    GLIMMARK_SERVER_PROGRAM="$<TARGET_FILE:glimmark-server>" GLIMMARK_SERVER_KEY="${GLIMMARK_SERVER_KEY}")
endif()
if(TARGET bench_hub_storage_bench)
  add_dependencies(bench_hub_storage_bench glimmark-server)
  target_compile_definitions(bench_hub_storage_bench PRIVATE
      GLIMMARK_SERVER_PROGRAM="$<TARGET_FILE:glimmark-server>" GLIMMARK_SERVER_KEY="${GLIMMARK_SERVER_KEY}")
endif()
if(TARGET bench_telemetry_bench)
  add_dependencies(bench_telemetry_bench glimmark-server)
  target_compile_definitions(bench_telemetry_bench PRIVATE
    GLIMMARK_SERVER_PROGRAM="$<TARGET_FILE:glimmark-server>" GLIMMARK_SERVER_KEY="${GLIMMARK_SERVER_KEY}")
endif()
if(TARGET bench_cloud_save_bench)
  add_dependencies(bench_cloud_save_bench glimmark-server)
  target_compile_definitions(bench_cloud_save_bench PRIVATE
    GLIMMARK_SERVER_PROGRAM="$<TARGET_FILE:glimmark-server>" GLIMMARK_SERVER_KEY="${GLIMMARK_SERVER_KEY}")
endif()
if(TARGET bench_leaderboard_bench)
  add_dependencies(bench_leaderboard_bench glimmark-server)
  target_compile_definitions(bench_leaderboard_bench PRIVATE GLIMMARK_SERVER_RUNTIME_DIR="${CMAKE_SOURCE_DIR}/server"
    GLIMMARK_SERVER_PROGRAM="$<TARGET_FILE:glimmark-server>" GLIMMARK_SERVER_KEY="${GLIMMARK_SERVER_KEY}")
endif()
# Tests that run the program itself (support/server_process.h: kill and restart).
foreach(tests server_tests main_tests)
  if(TARGET ${tests})
    add_dependencies(${tests} glimmark-server)
    target_compile_definitions(${tests} PRIVATE GLIMMARK_SERVER_PROGRAM="$<TARGET_FILE:glimmark-server>")
  endif()
endforeach()
if(TARGET bench_cloud_sync_bench)
  add_dependencies(bench_cloud_sync_bench glimmark-server)
  target_compile_definitions(bench_cloud_sync_bench PRIVATE
    GLIMMARK_SERVER_PROGRAM="$<TARGET_FILE:glimmark-server>" GLIMMARK_SERVER_KEY="${GLIMMARK_SERVER_KEY}")
endif()
if(TARGET bench_online_startup_bench)
  add_dependencies(bench_online_startup_bench glimmark-server)
  target_compile_definitions(bench_online_startup_bench PRIVATE GLIMMARK_SERVER_RUNTIME_DIR="${CMAKE_SOURCE_DIR}/server"
    GLIMMARK_SERVER_PROGRAM="$<TARGET_FILE:glimmark-server>")
endif()
