# Deployment settings shared by the game and its local server.

# The server key clients send with authentication calls. A development key: a real deployment
# sets its own with --socket.server_key on the server and the same value in the game.
set(GLIMMARK_SERVER_KEY "8bf030fc5b1c6e4d322e7d4ece606c51" CACHE STRING "Server key of the game's Nakama server")
if(NOT GLIMMARK_SERVER_KEY MATCHES "^[0-9a-f]+$")
  message(FATAL_ERROR "GLIMMARK_SERVER_KEY must be lowercase hex digits")
endif()

# Hosts of the game server's two deployments (the web files live on the same hosts).
set(GLIMMARK_PRODUCTION_HOST "127.0.0.1" CACHE STRING "Host of the production game server")
set(GLIMMARK_TEST_HOST "127.0.0.1" CACHE STRING "Host of the test game server")

# The installed build number the app-update check compares with the release file's
# "bundleVersion" (desktop has no package manager to ask; below 1 the scene's value is used).
set(GLIMMARK_BUNDLE_VERSION "1" CACHE STRING "Build number of this desktop build")
if(NOT GLIMMARK_BUNDLE_VERSION MATCHES "^-?[0-9]+$")
  message(FATAL_ERROR "GLIMMARK_BUNDLE_VERSION must be a whole number")
endif()
