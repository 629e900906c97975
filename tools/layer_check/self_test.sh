#!/usr/bin/env bash
# The layer check's own test: a small clean tree must pass, and each case below adds one fault
# to a copy of it, which the check must report (by the words given) and fail on. Run by CTest.
#   usage: tools/layer_check/self_test.sh
set -euo pipefail

check="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/check_layers.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

put() {  # put FILE LINE...: writes the lines into FILE of the tree in $tree
    mkdir -p "$(dirname "$tree/$1")"
    local file="$1"
    shift
    printf '%s\n' "$@" >"$tree/$file"
}
add() {  # add FILE LINE...: appends
    mkdir -p "$(dirname "$tree/$1")"
    local file="$1"
    shift
    printf '%s\n' "$@" >>"$tree/$file"
}

tree="$work/clean"
put tools/layer_check/layers.txt \
    "1 platform_base   platform/util" \
    "2 platform_engine platform/app" \
    "2 glimmark_server tools/glimmark_server" \
    "3 core            core" \
    "4 match3          match3" \
    "5 main            main" \
    "6 tools           tools/make_clips"
put CMakeLists.txt \
    "quill_add_library(quillmoor_platform_base DIRS src/platform/util DEPS Threads::Threads)" \
    "quill_add_library(quillmoor_platform_engine DIRS src/platform/app" \
    "  DEPS quillmoor_platform_base)" \
    "add_library(quillmoor_platform INTERFACE)" \
    "target_link_libraries(quillmoor_platform INTERFACE quillmoor_platform_base quillmoor_platform_engine)" \
    "quill_add_library(quillmoor_core DIRS src/core DEPS quillmoor_platform)" \
    "quill_add_library(quillmoor_match3 DIRS src/match3 DEPS quillmoor_core)" \
    "add_library(quillmoor_main STATIC src/main/boot.cpp)" \
    "target_link_libraries(quillmoor_main PUBLIC quillmoor_match3" \
    "  quillmoor_platform)" \
    "add_executable(glimmark src/main/main.cpp)" \
    "target_link_libraries(glimmark PRIVATE quillmoor_main)"
put cmake/server.cmake \
    "add_library(glimmark_server_core STATIC tools/glimmark_server/core.cpp)" \
    "target_link_libraries(glimmark_server_core PUBLIC quillmoor_platform_base Threads::Threads)" \
    "target_link_libraries(core_tests PRIVATE quillmoor_core glimmark_server_core)"
put src/platform/util/log.h "#pragma once"
put src/platform/app/engine.h '#include "platform/util/log.h"'
put src/platform/platform_statics.cpp '#include "platform/app/engine.h"'
put src/core/app.h '#include "platform/app/engine.h"' '#include <vector>'
put src/match3/board.h '#include "core/app.h"' '#include "../core/app.h"'
put src/main/boot.cpp '#include "match3/board.h"'
put src/main/main.cpp '#include "boot.h"'
put tests/support/temp_dir.h "#pragma once"
put tests/support/match3/level_builder.h '#include "match3/board.h"'
put tests/match3/board_test.cpp '#include "match3/board.h"' '#include "support/temp_dir.h"' \
    '#include "support/match3/level_builder.h"'
put tests/core/hub_test.cpp '#include "core/app.h"' '#include "core.h"'
put tools/glimmark_server/core.h '#include "platform/util/log.h"'
put tools/glimmark_server/core.cpp '#include "core.h"'
put tests/glimmark_server/core_test.cpp '#include "core.h"'
put tools/make_clips/make_clips.cpp '#include "match3/board.h"'

failures=0
if ! out="$(bash "$check" "$tree" 2>&1)"; then
    echo "FAIL clean tree: the check failed:"
    echo "$out"
    failures=$((failures + 1))
fi

# case NAME EXPECTED-WORDS: copies the clean tree to $tree; the caller then adds its fault.
cases=()
declare -A expect=()
case_upward_include() { add src/core/app.h '#include "match3/board.h"'; }
expect[upward_include]='core includes match3'
case_relative_include() { add src/core/app.h '#include "../match3/board.h"'; }
expect[relative_include]='core includes match3 ("../match3/board.h")'
case_relative_include_from_tests() { add tests/core/hub_test.cpp '#  include "../match3/board_helpers.h"'; }
expect[relative_include_from_tests]='tests of core includes match3'
case_include_through_tool_path() { add src/platform/util/log.h '#include "core.h"'; }
expect[include_through_tool_path]='platform/util includes tools/glimmark_server'
case_test_include() { add tests/core/hub_test.cpp '#include "support/match3/level_builder.h"'; }
expect[test_include]='tests of core includes match3'
case_tool_include() { add tools/glimmark_server/core.h '#include "platform/app/engine.h"'; }
expect[tool_include]='tools/glimmark_server includes platform/app'
case_tool_not_listed() { put tools/level_gen/level_gen.cpp '#include "match3/board.h"'; }
expect[tool_not_listed]='tools/level_gen is not in'
case_folder_not_listed() { put src/chat/chat.h '#include "core/app.h"'; }
expect[folder_not_listed]='src/chat: not in'
case_library_deps() { sed -i 's/DIRS src\/core DEPS quillmoor_platform/& quillmoor_match3/' "$tree/CMakeLists.txt"; }
expect[library_deps]='quillmoor_core depends on quillmoor_match3'
case_link_upward() { add CMakeLists.txt "target_link_libraries(quillmoor_core" "  PRIVATE quillmoor_match3)"; }
expect[link_upward]='CMakeLists.txt:13: quillmoor_core links quillmoor_match3'
case_link_upward_in_cmake_dir() { sed -i 's/PUBLIC quillmoor_platform_base/& quillmoor_core/' "$tree/cmake/server.cmake"; }
expect[link_upward_in_cmake_dir]='cmake/server.cmake:2: glimmark_server_core links quillmoor_core'
case_link_from_test_upward() { add cmake/server.cmake "target_link_libraries(core_tests PRIVATE quillmoor_match3)"; }
expect[link_from_test_upward]='core_tests links quillmoor_match3'
case_link_unplaced_target() { add CMakeLists.txt "target_link_libraries(level_tool PRIVATE quillmoor_core)"; }
expect[link_unplaced_target]='level_tool links quillmoor_core but has no layer'
case_umbrella_link() { add CMakeLists.txt "target_link_libraries(quillmoor_platform INTERFACE quillmoor_core)"; }
expect[umbrella_link]='quillmoor_platform links quillmoor_core, which it does not stand for'

for fn in $(declare -F | awk '{print $3}' | grep '^case_'); do
    name="${fn#case_}"
    tree="$work/$name"
    cp -r "$work/clean" "$tree"
    "$fn"
    if out="$(bash "$check" "$tree" 2>&1)"; then
        echo "FAIL $name: the check passed a tree with one fault"
        failures=$((failures + 1))
    elif [[ "$out" != *"${expect[$name]}"* ]]; then
        echo "FAIL $name: expected \"${expect[$name]}\" in:"
        echo "$out"
        failures=$((failures + 1))
    fi
    cases+=("$name")
done

echo "layer check self-test: $((${#cases[@]} + 1)) trees, $failures failed"
[ "$failures" -eq 0 ]
