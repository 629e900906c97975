# The local game server's core library and program. Declared before the game's libraries: its
# network unit is one of the longest compiles, and ninja starts it sooner when it comes first.

include(${CMAKE_CURRENT_LIST_DIR}/deployment.cmake)
pkg_check_modules(LUA51 REQUIRED IMPORTED_TARGET lua5.1)

set(GLIMMARK_SERVER_DIR "${CMAKE_SOURCE_DIR}/tools/glimmark_server")
file(GLOB GLIMMARK_SERVER_SOURCES CONFIGURE_DEPENDS "${GLIMMARK_SERVER_DIR}/*.cpp")
list(FILTER GLIMMARK_SERVER_SOURCES EXCLUDE REGEX ".*/main\\.cpp$")
add_library(glimmark_server_core STATIC ${GLIMMARK_SERVER_SOURCES})
target_include_directories(glimmark_server_core PUBLIC "${GLIMMARK_SERVER_DIR}")
target_link_libraries(glimmark_server_core PUBLIC quillmoor_platform_base nlohmann_json::nlohmann_json
  Boost::boost OpenSSL::SSL OpenSSL::Crypto PkgConfig::LUA51 Threads::Threads)
target_compile_definitions(glimmark_server_core PUBLIC GLIMMARK_SERVER_KEY="${GLIMMARK_SERVER_KEY}")
# The program's default module folder: the tree's path goes to the one file that reads it.
set_property(SOURCE "${GLIMMARK_SERVER_DIR}/options.cpp" APPEND PROPERTY
  COMPILE_DEFINITIONS GLIMMARK_SERVER_RUNTIME_DIR="${CMAKE_SOURCE_DIR}/server")

add_executable(glimmark-server "${GLIMMARK_SERVER_DIR}/main.cpp")
target_link_libraries(glimmark-server PRIVATE glimmark_server_core)
quill_precompile(glimmark_server_core game)
