# Helpers that keep the top-level list short: libraries and tests pick up their sources by folder.

set(QUILLMOOR_ASSETS_DIR "${CMAKE_SOURCE_DIR}/assets")
# The source tree's path goes only to the files that read it: in every file's flags it would keep
# ccache's direct mode from matching between clones in different folders.
set_property(SOURCE
    src/platform/resources/resources.cpp
    tests/economy/shop/shop_catalog_test.cpp
    tests/main/home_game_e2e_test.cpp
    tests/main/play_through_test.cpp
  APPEND PROPERTY COMPILE_DEFINITIONS QUILLMOOR_ASSETS_DIR="${QUILLMOOR_ASSETS_DIR}")

# A static library of `sources`, or an interface library while there are none yet; `scope_var`
# receives the keyword (PUBLIC or INTERFACE) its usage requirements take.
function(quill_static_or_interface name sources scope_var)
  if(sources)
    add_library(${name} STATIC ${sources})
    set(${scope_var} PUBLIC PARENT_SCOPE)
  else()
    add_library(${name} INTERFACE)
    set(${scope_var} INTERFACE PARENT_SCOPE)
  endif()
endfunction()

# Keeps the library's reset point (src/<folder>/<folder>_statics.cpp) in every program that links
# it, though nothing there names it: the tests' helper (tests/support/reset_statics.h) calls it
# by its C name. The engine's groups share one, quillmoor_reset_platform_statics.
function(quill_keep_reset_point name)
  string(REGEX REPLACE "^quillmoor_(platform)_.*$" "\\1" layer "${name}")
  string(REGEX REPLACE "^quillmoor_" "" layer "${layer}")
  target_link_options(${name} INTERFACE "LINKER:--undefined=quillmoor_reset_${layer}_statics")
endfunction()

# The third-party and standard headers that most files include, parsed once per target instead of
# once per file: they are most of a file's compile time.
set(QUILLMOOR_PCH_HEADERS
  <algorithm> <chrono> <cstdint> <filesystem> <functional> <map> <memory> <optional> <set>
  <sstream> <string> <string_view> <unordered_map> <utility> <variant> <vector>
  <nlohmann/json.hpp> <platform/util/json_instances.h> <msgpack.hpp>)
option(QUILLMOOR_PCH "Precompile the common headers of each library and test program" ON)
# A unity build compiles a few files of one folder as one unit, so the headers they share are
# parsed and instantiated once: under the sanitizers that halves the build. A file joins a batch
# of its folder chosen by a hash of its name, so a new file changes one batch's unit (and its
# cache entry), not every batch after it as batches in source order would.
option(QUILLMOOR_UNITY "Compile each folder's files in small batches (unity build)" ON)
# It builds as a release would, with the development switches undefined for all that follows.
set_property(SOURCE tests/core/logging_compiled_out_test.cpp PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
# Twelve rather than six: test code then compiles with a fifth less work (each batch still instantiates
# the JSON, gtest and fixture templates its files use), and the largest unit stays near two minutes
# under the sanitizers. Files of one folder share a unit, so names in their anonymous namespaces
# must differ, and a using-directive reaches the files after it.
set(QUILLMOOR_UNITY_BATCH 12 CACHE STRING "The files a unity batch holds on average")
function(quill_unity target)
  get_target_property(type ${target} TYPE)
  if(NOT QUILLMOOR_UNITY OR type STREQUAL "INTERFACE_LIBRARY")
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  set(folders "")
  foreach(src IN LISTS sources)
    if(NOT src MATCHES "\\.cpp$")
      continue()
    endif()
    # The network code's template-heavy headers make a file one of the longest compiles; in a
    # batch it would hold back the batch's other files and everything that links them.
    file(STRINGS "${src}" heavy LIMIT_COUNT 1 REGEX "#include [<\"](boost/beast|boost/asio|support/loopback_acceptor\\.h)")
    if(heavy)
      set_property(SOURCE "${src}" TARGET_DIRECTORY ${target} PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
      # Under the sanitizers the optimiser's work on those templates is most of the build's
      # longest compiles; the checks are the same at -O0.
      # (The precompiled header, built optimised, does not fit a file built at -O0.)
      if(QUILLMOOR_SANITIZE)
        set_property(SOURCE "${src}" TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS -O0)
        set_property(SOURCE "${src}" TARGET_DIRECTORY ${target} PROPERTY SKIP_PRECOMPILE_HEADERS ON)
        get_target_property(paths ${target} QUILL_BUILD_PATHS)
        if(paths AND QUILLMOOR_PCH)
          set_property(SOURCE "${src}" TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS
            -include "${QUILL_BUILD_PATHS_HEADER}")
        endif()
      endif()
      continue()
    endif()
    # Files with flags of their own, or that must not share a unit, compile alone.
    get_source_file_property(alone "${src}" TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
    get_source_file_property(defines "${src}" TARGET_DIRECTORY ${target} COMPILE_DEFINITIONS)
    if(alone OR defines)
      continue()
    endif()
    # Named by the folder's place in the tree, so every clone names its batches alike.
    get_filename_component(folder "${src}" DIRECTORY)
    file(RELATIVE_PATH folder "${CMAKE_SOURCE_DIR}" "${folder}")
    string(MD5 key "${folder}")
    list(APPEND folders ${key})
    set_property(DIRECTORY APPEND PROPERTY quill_unity_${target}_${key} "${src}")
  endforeach()
  list(REMOVE_DUPLICATES folders)
  # The batch files include their members by paths relative to themselves, so they read the same
  # in every clone and the compiler cache serves one clone's batches to the next (CMake's own
  # batch files name their members by absolute paths).
  set(unity_dir "${CMAKE_BINARY_DIR}/quill_unity/${target}")
  foreach(key IN LISTS folders)
    get_property(files DIRECTORY PROPERTY quill_unity_${target}_${key})
    list(LENGTH files n)
    math(EXPR batches "(${n} + ${QUILLMOOR_UNITY_BATCH} - 1) / ${QUILLMOOR_UNITY_BATCH}")
    string(SUBSTRING "${key}" 0 8 short)
    set(groups "")
    foreach(src IN LISTS files)
      get_filename_component(name "${src}" NAME)
      string(MD5 h "${name}")
      string(SUBSTRING "${h}" 0 6 h)
      math(EXPR bucket "0x${h} % ${batches}")
      list(APPEND groups ${bucket})
      set_property(DIRECTORY APPEND PROPERTY quill_unity_${target}_${key}_${bucket} "${src}")
    endforeach()
    list(REMOVE_DUPLICATES groups)
    foreach(bucket IN LISTS groups)
      get_property(members DIRECTORY PROPERTY quill_unity_${target}_${key}_${bucket})
      list(LENGTH members count)
      if(count LESS 2)
        continue()
      endif()
      set(batch "${unity_dir}/batch_${short}_${bucket}.cpp")
      set(content "// Generated: one batch of ${target}'s files.\n")
      foreach(src IN LISTS members)
        file(RELATIVE_PATH rel "${unity_dir}" "${src}")
        string(APPEND content "#include \"${rel}\"\n")
      endforeach()
      file(CONFIGURE OUTPUT "${batch}" CONTENT "${content}" @ONLY)
      set_source_files_properties(${members} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
      target_sources(${target} PRIVATE "${batch}")
    endforeach()
  endforeach()
  # GCC takes an included .cpp for a header and warns when a coroutine's frame holds a type of
  # its anonymous namespace; that is sound in a file compiled on its own, and so in a batch.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# `kind` names the flags a target's files build with (game code, test files and the shared
# fixtures each at their own optimisation level, or benchmark code with its paths): the first
# target of a kind precompiles the headers and the others of that kind reuse its file, which
# holds two hundred megabytes and takes as long as a few batches.
function(quill_precompile target kind)
  quill_unity(${target})
  get_target_property(type ${target} TYPE)
  if(NOT QUILLMOOR_PCH OR type STREQUAL "INTERFACE_LIBRARY")
    return()
  endif()
  # The precompiled headers include these two: every target builds with their settings, so
  # one file serves them all.
  target_link_libraries(${target} PRIVATE msgpackc-cxx nlohmann_json::nlohmann_json)
  # The JSON classes the precompiled headers declare compiled elsewhere are in the base library.
  if(NOT target STREQUAL "quillmoor_platform_base")
    target_link_libraries(${target} PRIVATE quillmoor_platform_base)
  endif()
  get_property(donor GLOBAL PROPERTY quill_pch_${kind})
  if(donor)
    target_precompile_headers(${target} REUSE_FROM ${donor})
  else()
    # Named by the include path, so the header file reads the same in every clone.
    get_target_property(paths ${target} QUILL_BUILD_PATHS)
    set(own "")
    if(paths)
      set(own <support/build_paths.h>)
    endif()
    if(kind STREQUAL "test" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      list(APPEND own <support/test_code_level.h>)
    endif()
    target_precompile_headers(${target} PRIVATE ${QUILLMOOR_PCH_HEADERS} ${ARGN} ${own})
    set_property(GLOBAL PROPERTY quill_pch_${kind} ${target})
  endif()
  # GCC does not keep the system-header mark of headers read from a precompiled header, so the
  # optimiser's bogus bounds warnings inside std::string's own copies, hidden otherwise, fail our
  # files. The sanitizer build checks real bounds as the tests run.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE
      -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread -Wno-restrict)
  endif()
endfunction()

function(quill_add_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS;EXCLUDE" ${ARGN})
  set(sources "")
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${dir}/*.cpp")
    list(APPEND sources ${found})
  endforeach()
  # EXCLUDE: sub-folders of DIRS that another library builds.
  foreach(dir IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${dir}/")
  endforeach()
  quill_static_or_interface(${name} "${sources}" scope)
  # Remembered so a library's tests can mirror its folders.
  set_property(GLOBAL PROPERTY ${name}_DIRS ${ARG_DIRS})
  target_include_directories(${name} ${scope} "${CMAKE_SOURCE_DIR}/src")
  target_link_libraries(${name} ${scope} ${ARG_DEPS})
  quill_keep_reset_point(${name})
  quill_precompile(${name} game)
  target_compile_definitions(${name} ${scope} MSGPACK_NO_BOOST)
  if(QUILLMOOR_DEV_BUILD)
    target_compile_definitions(${name} ${scope} QUILLMOOR_DEV_BUILD=1 ENABLE_GAME_LOGS=1)
  endif()
endfunction()

# A test or benchmark that starts a program of the build: the program is linked before the
# target links, while the target's sources compile without waiting for it (add_dependencies
# would hold back every one of them).
function(quill_uses_program target program)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "$<TARGET_FILE:${program}>")
endfunction()

# Test code is compiled at -O1 (-Og under the sanitizers), and with GCC the test files' own
# functions (not the shared fixtures') at -O0 (tests/support/test_code_level.h, last in their
# precompiled header): the optimiser's time on big test bodies was most of a test file's build.
# Not -O0 for the whole file: the linker keeps one copy of each template the tests and the
# libraries both use, often the test objects' own, so unoptimised copies of the standard
# library's and JSON's templates slowed the code under test (the heavy tests ran four to seven
# times longer); those come from the precompiled header, defined before its last line, and keep
# that level.
# Test and benchmark code finds the tree's folders and the build's programs from paths relative
# to the build folder (tests/support/build_paths.h): absolute ones in the flags would differ
# between clones and keep the compiler cache from serving one clone's objects to the next.
file(RELATIVE_PATH QUILL_BUILD_TO_SOURCE "${CMAKE_BINARY_DIR}" "${CMAKE_SOURCE_DIR}")
if(QUILL_BUILD_TO_SOURCE STREQUAL "")
  set(QUILL_BUILD_TO_SOURCE ".")
endif()
# With precompiled headers the header comes in through the target's precompiled one
# (quill_precompile): a forced include ahead of that would keep the compiler from using it at all,
# and every file would parse the common headers again.
set(QUILL_BUILD_PATHS_HEADER "${CMAKE_SOURCE_DIR}/tests/support/build_paths.h")
function(quill_build_paths target)
  set(src "${QUILL_BUILD_TO_SOURCE}")
  set_property(TARGET ${target} PROPERTY QUILL_BUILD_PATHS ON)
  if(NOT QUILLMOOR_PCH)
    target_compile_options(${target} PRIVATE -include "${QUILL_BUILD_PATHS_HEADER}")
  endif()
  target_compile_definitions(${target} PRIVATE
    "GLIMMARK_SERVER_RUNTIME_DIR=::TestSupport::BuildRelativePath(\"${src}/server\")"
    "GLIMMARK_SERVER_TEST_MODULES=::TestSupport::BuildRelativePath(\"${src}/tests/conformance/modules\")"
    "ONLINE_TEST_MODULES=::TestSupport::BuildRelativePath(\"${src}/tests/online/modules\")"
    "GLIMMARK_CONFORMANCE_DIR=::TestSupport::BuildRelativePath(\"${src}/tests/conformance\")"
    "GLIMMARK_PROGRAM=::TestSupport::BuildRelativePath(\"glimmark\")"
    "GLIMMARK_SERVER_PROGRAM=::TestSupport::BuildRelativePath(\"glimmark-server\")")
endfunction()

# `kind` is "test" for test files, "support" for the shared fixtures: those keep the level
# throughout, since the benchmarks run the local server's stand-ins and the tests lean on them.
function(quill_test_code target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    return()
  endif()
  set(kind test)
  if(ARGC GREATER 1)
    set(kind ${ARGV1})
  endif()
  quill_build_paths(${target})
  # The sanitizer build's own level (-Og) is already below -O1.
  if(NOT QUILLMOOR_SANITIZE)
    target_compile_options(${target} PRIVATE -O1)
  endif()
  quill_precompile(${target} ${kind} <gtest/gtest.h> <gmock/gmock.h>)
endfunction()

# Shared fixtures: tests/support/*.cpp for everyone, tests/support/<folder>/ for one folder's tests.
function(quill_support_library name dir deps)
  file(GLOB found CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${dir}/*.cpp")
  quill_static_or_interface(${name} "${found}" scope)
  target_include_directories(${name} ${scope} "${CMAKE_SOURCE_DIR}/tests" "${CMAKE_SOURCE_DIR}/src")
  target_link_libraries(${name} ${scope} ${deps} GTest::gtest GTest::gmock)
  quill_test_code(${name} support)
endfunction()

# One test program from the .cpp files under `dirs` (a list of folders of tests/).
function(quill_test_executable exe prefix dirs libs)
  set(found "")
  foreach(dir IN LISTS dirs)
    file(GLOB_RECURSE in_dir CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${dir}/*.cpp")
    list(APPEND found ${in_dir})
  endforeach()
  # Tests that need the official client are a program of their own (cmake/glimmark_server.cmake).
  list(FILTER found EXCLUDE REGEX "/tests/platform/nakama/conformance/")
  if(NOT found)
    return()
  endif()
  add_executable(${exe} ${found})
  target_link_libraries(${exe} PRIVATE ${libs} GTest::gtest_main GTest::gmock)
  # The fatal-signal trace of tests/support/crash_trace.cpp, which nothing calls.
  target_link_options(${exe} PRIVATE "LINKER:-u,quill_test_crash_trace")
  quill_test_code(${exe})
  target_include_directories(${exe} PRIVATE "${CMAKE_SOURCE_DIR}/tests" "${CMAKE_SOURCE_DIR}/src")
  quill_discover_tests(${exe} ${prefix} ENVIRONMENT
    "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;SDL_RENDER_DRIVER=software;QUILLMOOR_ASSETS=${QUILLMOOR_ASSETS_DIR}")
endfunction()

# A test program's tests as CTest entries, listed when CTest starts (cmake/test_groups.cmake): one
# entry per suite, whose tests share one process, and one per slow test (cmake/test_costs.cmake).
# A test process's start and exit (loading, and under the sanitizers their set-up and the leak
# check) cost more than most tests themselves. PROPERTIES: more test properties, as name value;
# EACH: an entry per test, for programs whose skipped tests should show in CTest's count.
function(quill_discover_tests exe prefix)
  cmake_parse_arguments(ARG "EACH" "" "ENVIRONMENT;PROPERTIES" ${ARGN})
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${exe}_tests.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${exe}_include.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(quill_exe [==[$<TARGET_FILE:${exe}>]==])
set(quill_prefix [==[${prefix}]==])
set(quill_dir [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(quill_env [==[${ARG_ENVIRONMENT}]==])
set(quill_properties [==[${ARG_PROPERTIES}]==])
set(quill_each ${ARG_EACH})
set(quill_settings [==[${include_file}]==])
set(quill_out [==[${out}]==])
include([==[${CMAKE_SOURCE_DIR}/cmake/test_groups.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

function(quill_add_tests)
  quill_support_library(quill_test_support tests/support "quillmoor_platform;quillmoor_core")
  # The checks of the tree itself: the layer check against trees with one fault each, and every
  # declared reset called by its folder's reset point.
  add_test(NAME layer_check.self_test COMMAND bash "${CMAKE_SOURCE_DIR}/tools/layer_check/self_test.sh")
  add_test(NAME reset_points.check COMMAND bash "${CMAKE_SOURCE_DIR}/tools/reset_points/check_reset_points.sh")
  # tests/platform/ mirrors src/platform/; each library group's folders make one executable.
  foreach(group base engine media net)
    get_property(dirs GLOBAL PROPERTY quillmoor_platform_${group}_DIRS)
    list(TRANSFORM dirs REPLACE "^src/" "tests/")
    quill_test_executable(platform_${group}_tests platform "${dirs}"
      "quill_test_support;quillmoor_platform")
  endforeach()
  # One test program per game folder that has tests. The glob of tests/ notices a folder's first
  # tests. A folder's tests may also use the fixtures of the folders below it (made earlier in the
  # list).
  file(GLOB test_dirs CONFIGURE_DEPENDS LIST_DIRECTORIES true "${CMAKE_SOURCE_DIR}/tests/*")
  set(lower_support "")
  set(test_folders "")
  foreach(folder IN LISTS QUILLMOOR_GAME_FOLDERS ITEMS main)
    if(NOT "${CMAKE_SOURCE_DIR}/tests/${folder}" IN_LIST test_dirs)
      continue()
    endif()
    set(libs_${folder} quill_test_support quillmoor_${folder} ${QUILLMOOR_${folder}_TEST_LIBS} ${lower_support})
    if(EXISTS "${CMAKE_SOURCE_DIR}/tests/support/${folder}")
      quill_support_library(quill_test_support_${folder} tests/support/${folder}
        "quill_test_support;quillmoor_${folder};${QUILLMOOR_${folder}_TEST_LIBS};${lower_support}")
      list(APPEND libs_${folder} quill_test_support_${folder})
      list(APPEND lower_support quill_test_support_${folder})
    endif()
    list(APPEND test_folders ${folder})
  endforeach()
  # Ninja starts ready work in the order the build file declares it: the programs with the longest
  # units go first, so that they do not start last and hold up the end of a build.
  set(ordered ${QUILLMOOR_TESTS_BUILT_FIRST} ${test_folders})
  list(REMOVE_DUPLICATES ordered)
  foreach(folder IN LISTS ordered)
    if(folder IN_LIST test_folders)
      quill_test_executable(${folder}_tests ${folder} tests/${folder} "${libs_${folder}}")
    endif()
  endforeach()
endfunction()

function(quill_add_benchmarks)
  file(GLOB benches CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/bench/*.cpp")
  foreach(src IN LISTS benches)
    get_filename_component(stem ${src} NAME_WE)
    add_executable(bench_${stem} ${src})
    # quillmoor_main too: a start-up benchmark boots the game as the executable does.
    target_link_libraries(bench_${stem} PRIVATE quillmoor_main quillmoor_game quillmoor_platform benchmark::benchmark)
    target_include_directories(bench_${stem} PRIVATE "${CMAKE_SOURCE_DIR}/tests" "${CMAKE_SOURCE_DIR}/src")
    quill_build_paths(bench_${stem})
    quill_precompile(bench_${stem} bench <benchmark/benchmark.h>)
  endforeach()
endfunction()

