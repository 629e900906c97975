# The rasters of the art a first run shows (the boot, the main menu and the first level, at the
# headless screen's size), made once by a headless run of the game and kept beside the executable
# as "art-cache"; the game reads them before drawing anything itself (an entry that does not
# match, or a missing folder, only means the picture is drawn). Made again when the art changes.
# The sanitizer build draws everything, as its run would take long.
if(NOT QUILLMOOR_SANITIZE AND QUILLMOOR_DEV_BUILD)
  file(GLOB_RECURSE quill_art CONFIGURE_DEPENDS "${QUILLMOOR_ASSETS_DIR}/*.svg")
  set(made "${CMAKE_BINARY_DIR}/art-cache")
  set(home "${CMAKE_BINARY_DIR}/art-cache-home")
  set(level "${CMAKE_BINARY_DIR}/art-cache-level")
  set(game "${CMAKE_COMMAND}" -E env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software
           "QUILLMOOR_ASSETS=${QUILLMOOR_ASSETS_DIR}" "$<TARGET_FILE:glimmark>" --headless --auto-start)
  add_custom_command(
    OUTPUT "${CMAKE_BINARY_DIR}/art-cache.stamp"
    COMMAND "${CMAKE_COMMAND}" -E rm -rf "${made}" "${home}" "${level}"
    # Two first runs: one stays at the home screen while it opens, one goes on into level 1.
    COMMAND ${game} --frames 1200 --data-dir "${home}" > "${CMAKE_BINARY_DIR}/art-cache-home.log" 2>&1
    COMMAND ${game} --enter-level 1 --frames 1300 --data-dir "${level}" > "${CMAKE_BINARY_DIR}/art-cache-level.log" 2>&1
    COMMAND "${CMAKE_COMMAND}" -E copy_directory "${home}/cache/svg" "${level}/cache/svg" "${made}"
    COMMAND "${CMAKE_COMMAND}" -E rm -rf "${home}" "${level}"
    COMMAND "${CMAKE_COMMAND}" -E touch "${CMAKE_BINARY_DIR}/art-cache.stamp"
    DEPENDS ${quill_art}
    COMMENT "Drawing the first run's art into art-cache"
    VERBATIM)
  add_custom_target(art_cache ALL DEPENDS "${CMAKE_BINARY_DIR}/art-cache.stamp")
  # Only the order: a rebuilt game reads the entries the last one made (stale ones are skipped).
  add_dependencies(art_cache glimmark)
endif()
