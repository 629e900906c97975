#!/usr/bin/env bash
# Keeps the folders one-way: checks every project include of src/, tests/ and tools/ (also those
# written with ../ or found through another folder's include path), the DIRS and DEPS of each
# quill_add_library in CMakeLists.txt, and every target_link_libraries of CMakeLists.txt and
# cmake/*.cmake, against the folder order in layers.txt.
# Prints one "file:line: ..." per fault and exits 1 when there is any; bash and grep only.
# tools/layer_check/self_test.sh runs it on small trees with one fault each.
#   usage: tools/layer_check/check_layers.sh [repository root]
set -euo pipefail

root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
cd "$root"
order_file="tools/layer_check/layers.txt"

declare -A layer_rank=() layer_folders=() folder_layer=() folder_pos=()
layers=()
faults=0

fault() {
    echo "$1"
    faults=$((faults + 1))
}

# ---- the order ----

line_no=0
while IFS= read -r line || [ -n "$line" ]; do
    line_no=$((line_no + 1))
    line="${line%%#*}"
    read -r -a words <<<"$line"
    [ ${#words[@]} -eq 0 ] && continue
    if [ ${#words[@]} -lt 3 ] || ! [[ "${words[0]}" =~ ^[0-9]+$ ]]; then
        fault "$order_file:$line_no: expected: rank layer folder..."
        continue
    fi
    layer="${words[1]}"
    layers+=("$layer")
    layer_rank[$layer]="${words[0]}"
    layer_folders[$layer]="${words[*]:2}"
    pos=0
    for folder in "${words[@]:2}"; do
        if [ -n "${folder_layer[$folder]:-}" ]; then
            fault "$order_file:$line_no: $folder is already in layer ${folder_layer[$folder]}"
        fi
        folder_layer[$folder]="$layer"
        folder_pos[$folder]=$pos
        pos=$((pos + 1))
    done
done <"$order_file"

# The files beside the engine's groups (its reset point) stand on all of them.
for layer in "${layers[@]}"; do
    if [[ "$layer" == platform_* ]] && { [ -z "${folder_layer[platform]:-}" ] ||
        [ "${layer_rank[$layer]}" -gt "${layer_rank[${folder_layer[platform]}]}" ]; }; then
        folder_layer[platform]="$layer"
        folder_pos[platform]=999
    fi
done

# Sets `folder` to the folder a path inside src/ (or an include path) belongs to: platform/<sub>
# or <top>.
folder_of() {
    local rel="$1" top rest
    top="${rel%%/*}"
    rest="${rel#*/}"
    if [ "$top" = platform ] && [[ "$rest" != */* ]]; then
        # Beside the groups (the engine's reset point): it stands on all of them.
        folder="platform"
    elif [ "$top" = platform ]; then
        folder="platform/${rest%%/*}"
    elif [ "$rest" != "$rel" ] && [[ "$rest" == */* ]] && [ -n "${folder_layer[$top/${rest%%/*}]:-}" ]; then
        folder="$top/${rest%%/*}"
    else
        folder="$top"
    fi
}

# Whether code of layer $1 at position $2 ("*": any folder of its layer, as tests of a whole
# group) may use folder $3. Sets `reason` when not.
allowed() {
    local from_layer="$1" from_pos="$2" to="$3" to_layer
    to_layer="${folder_layer[$to]:-}"
    if [ -z "$to_layer" ]; then
        reason="$to is not in $order_file"
        return 1
    fi
    if [ "$to_layer" = "$from_layer" ]; then
        [ "$from_pos" = "*" ] && return 0
        [ "${folder_pos[$to]}" -le "$from_pos" ] && return 0
        reason="$to comes after it in layer $from_layer"
        return 1
    fi
    local a="${layer_rank[$from_layer]}" b="${layer_rank[$to_layer]}"
    [ "$b" -lt "$a" ] && return 0
    if [ "$b" -eq "$a" ]; then
        reason="$to_layer and $from_layer are siblings"
    else
        reason="$to_layer is above $from_layer"
    fi
    return 1
}

# ---- every folder of src/ is placed ----

for dir in src/*/ src/platform/*/; do
    dir="${dir%/}"
    rel="${dir#src/}"
    [ "$rel" = platform ] && continue
    if [ -z "${folder_layer[$rel]:-}" ]; then
        fault "$dir: not in $order_file"
    fi
done

# ---- includes ----

# The layer and position a file's includes are judged by; empty when the file is not checked.
judge_layer=""
judge_pos=""
judge_name=""
place() {
    local path="$1" rel sub
    judge_layer=""
    case "$path" in
        src/*)
            folder_of "${path#src/}"
            judge_name="$folder"
            ;;
        tools/*)
            rel="${path#tools/}"
            judge_name="tools/${rel%%/*}"
            ;;
        tests/platform/*)
            rel="${path#tests/platform/}"
            sub="${rel%%/*}"
            # Tests of one engine folder run on the headless host: they may use their whole group.
            if [ -n "${folder_layer[platform/$sub]:-}" ]; then
                judge_layer="${folder_layer[platform/$sub]}"
                judge_pos="*"
                judge_name="tests of platform/$sub"
                return
            fi
            judge_name="platform/$sub"
            ;;
        tests/support/*/*)
            rel="${path#tests/support/}"
            judge_name="${rel%%/*}"
            ;;
        tests/support/*)
            judge_name=core
            ;;
        tests/*/*)
            folder_of "${path#tests/}"
            judge_name="$folder"
            # Tests of a developer program (tests/glimmark_server) mirror its folder in tools/.
            if [ -z "${folder_layer[$folder]:-}" ] && [ -n "${folder_layer[tools/$folder]:-}" ]; then
                judge_name="tools/$folder"
            fi
            ;;
        *)
            return
            ;;
    esac
    judge_layer="${folder_layer[$judge_name]:-}"
    judge_pos="${folder_pos[$judge_name]:-}"
    if [ -z "$judge_layer" ]; then
        fault "$path: its folder $judge_name is not in $order_file"
        return
    fi
    case "$path" in tests/*) judge_name="tests of $judge_name" ;; esac
}

# Folds ./ and ../ out of a relative path; prints nothing when it climbs out of the tree.
normalise() {
    local -a parts=() out=()
    local part
    IFS=/ read -r -a parts <<<"$1"
    for part in "${parts[@]}"; do
        case "$part" in
            "" | .) ;;
            ..)
                [ ${#out[@]} -eq 0 ] && return
                unset 'out[${#out[@]}-1]'
                ;;
            *) out+=("$part") ;;
        esac
    done
    (IFS=/; echo "${out[*]}")
}

# Sets `target` to the folder an include written from src/ (or tests/) names; fails when it
# names no project folder.
target_of_include() {
    local inc="$1" top="${1%%/*}" sub
    if [ "$top" = support ]; then
        # Shared fixtures are free to use; a folder's own fixtures count as that folder.
        sub="${inc#support/}"
        [[ "$sub" == */* ]] || return 1
        target="${sub%%/*}"
    elif [ "$top" = platform ] || [ -n "${folder_layer[$top]:-}" ]; then
        folder_of "$inc"
        target="$folder"
    else
        return 1
    fi
}

# Sets `target` to the folder a file of the tree belongs to; fails outside src/, tests/, tools/.
target_of_path() {
    local p="$1" rel
    case "$p" in
        src/*/*) target_of_include "${p#src/}" ;;
        tests/support/*) target_of_include "${p#tests/}" ;;
        tests/*/*)
            rel="${p#tests/}"
            target_of_include "$rel" && return 0
            [ -n "${folder_layer[tools/${rel%%/*}]:-}" ] || return 1
            target="tools/${rel%%/*}"
            ;;
        tools/*/*)
            rel="${p#tools/}"
            target="tools/${rel%%/*}"
            ;;
        *) return 1 ;;
    esac
}

current=""
while IFS= read -r hit; do
    path="${hit%%:*}"
    rest="${hit#*:}"
    lineno="${rest%%:*}"
    text="${rest#*:}"
    if [ "$path" != "$current" ]; then
        current="$path"
        place "$path"
    fi
    [ -z "$judge_layer" ] && continue
    [[ "$text" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"\<]([^\"\>]+)[\"\>] ]] || continue
    inc="${BASH_REMATCH[1]}"
    dir="${path%/*}"
    if [[ "$inc" == ./* || "$inc" == ../* || "$inc" == */../* ]]; then
        # Written from the file's own folder: judged by where it lands.
        if ! target_of_path "$(normalise "$dir/$inc")"; then
            continue
        fi
    elif [[ "$inc" != */* ]]; then
        [ -e "$dir/$inc" ] && continue  # beside the file
        # Found through the include path of a developer program (tools/glimmark_server).
        target=""
        for tool_dir in tools/*/; do
            if [ -e "$tool_dir$inc" ]; then
                target="${tool_dir%/}"
                break
            fi
        done
        [ -z "$target" ] && continue
    elif [ "${inc%%/*}" = tools ]; then
        rest="${inc#tools/}"
        target="tools/${rest%%/*}"
    elif ! target_of_include "$inc"; then
        continue
    fi
    if ! allowed "$judge_layer" "$judge_pos" "$target"; then
        fault "$path:$lineno: $judge_name includes $target (\"$inc\"): $reason"
    fi
done < <(grep -rnE --include='*.h' --include='*.cpp' --exclude-dir=layer_check '^[[:space:]]*#[[:space:]]*include' src tests tools)

# ---- the libraries in CMakeLists.txt ----

cmake_file="CMakeLists.txt"
declare -A lib_seen=()

# Expands a DEPS entry to the layers it stands for (interface targets name several).
dep_layers() {
    local dep="$1" l
    case "$dep" in
        quillmoor_platform)
            for l in "${layers[@]}"; do [[ "$l" == platform_* ]] && echo "$l"; done
            ;;
        quillmoor_game)
            for l in "${layers[@]}"; do
                case "$l" in platform_* | main | tools | glimmark_server) ;; *) echo "$l" ;; esac
            done
            ;;
        quillmoor_*)
            echo "${dep#quillmoor_}"
            ;;
    esac
}

check_library() {
    local at="$1" call="$2" name lib section word dl
    read -r -a words <<<"$call"
    name="${words[0]}"
    lib="${name#quillmoor_}"
    if [ -z "${layer_rank[$lib]:-}" ]; then
        fault "$cmake_file:$at: library $name has no layer in $order_file"
        return
    fi
    lib_seen[$lib]=1
    local -A dirs=()
    section=""
    for word in "${words[@]:1}"; do
        case "$word" in
            DIRS | DEPS | EXCLUDE)
                section="$word"
                continue
                ;;
        esac
        if [ "$section" = DIRS ]; then
            local folder="${word#src/}"
            dirs[$folder]=1
            if [ ! -d "$word" ]; then
                fault "$cmake_file:$at: $name builds $word, which does not exist yet"
            elif [ "${folder_layer[$folder]:-}" != "$lib" ]; then
                fault "$cmake_file:$at: $name builds $word, which $order_file puts in ${folder_layer[$folder]:-no layer}"
            fi
        elif [ "$section" = DEPS ]; then
            for dl in $(dep_layers "$word"); do
                if [ -z "${layer_rank[$dl]:-}" ]; then
                    fault "$cmake_file:$at: $name depends on $word, which has no layer in $order_file"
                elif [ "$dl" = "$lib" ] || [ "${layer_rank[$dl]}" -ge "${layer_rank[$lib]}" ]; then
                    fault "$cmake_file:$at: $name depends on $word, but $dl is not below $lib in $order_file"
                fi
            done
        fi
    done
    for folder in ${layer_folders[$lib]}; do
        if [ -d "src/$folder" ] && [ -z "${dirs[$folder]:-}" ]; then
            fault "$cmake_file:$at: $name does not build src/$folder, which exists"
        fi
    done
}

# Calls `handler <file> <line> <arguments>` for each call of the CMake command `command` in `file`,
# its arguments joined over lines and comments dropped.
each_cmake_call() {
    local file="$1" command="$2" handler="$3"
    local call="" start=0 depth=0 line_no=0 line opens closes
    while IFS= read -r line || [ -n "$line" ]; do
        line_no=$((line_no + 1))
        line="${line%%#*}"
        if [ -z "$call" ]; then
            [[ "$line" =~ ^[[:space:]]*${command}[[:space:]]*\((.*)$ ]] || continue
            start=$line_no
            line="${BASH_REMATCH[1]}"
            call=" "
            depth=1
        fi
        opens="${line//[^(]/}"
        closes="${line//[^)]/}"
        depth=$((depth + ${#opens} - ${#closes}))
        if [ "$depth" -le 0 ]; then
            call+=" ${line%)*}"
            "$handler" "$file" "$start" "$call"
            call=""
        else
            call+=" $line"
        fi
    done <"$file"
}

check_library_call() { check_library "$2" "$3"; }
each_cmake_call "$cmake_file" quill_add_library check_library_call

# ---- every other target_link_libraries ----

# The layer a target of the build stands for, and whether it is a library of that layer (which
# may link only lower layers) or a program or fixture (which may link its own layer's library too).
# Empty for targets outside the layers (benchmarks, third-party helpers).
target_layer=""
target_is_library=0
layer_of_target() {
    local t="$1"
    target_layer=""
    target_is_library=0
    case "$t" in
        quillmoor_platform | quillmoor_game) target_layer="$t" ;;
        quillmoor_*)
            target_layer="${t#quillmoor_}"
            target_is_library=1
            ;;
        glimmark) target_layer=main ;;
        glimmark_server_core | glimmark-server | glimmark_server_tests) target_layer=glimmark_server ;;
        quill_test_support) target_layer=core ;;
        quill_test_support_*) target_layer="${t#quill_test_support_}" ;;
        platform_*_tests) target_layer="${t%_tests}" ;;
        nakama_conformance_tests) target_layer=platform_net ;;
        bench_*) ;;
        *_tests) target_layer="${t%_tests}" ;;
        *)
            if [ -n "${layer_rank[$t]:-}" ]; then target_layer="$t"; fi
            ;;
    esac
}

# The layers a linked item stands for; nothing for third-party libraries.
linked_layers() {
    case "$1" in
        glimmark_server_core) echo glimmark_server ;;
        quillmoor_*) dep_layers "$1" ;;
    esac
}

check_link() {
    local file="$1" at="$2" call="$3" target word dl members
    read -r -a words <<<"$call"
    target="${words[0]}"
    [[ "$target" == *'$'* ]] && return  # inside a helper: its callers' DEPS are checked above
    layer_of_target "$target"
    for word in "${words[@]:1}"; do
        case "$word" in PUBLIC | PRIVATE | INTERFACE) continue ;; esac
        [[ "$word" == *'$'* ]] && continue
        for dl in $(linked_layers "$word"); do
            if [ -z "$target_layer" ]; then
                [[ "$target" == bench_* ]] && continue
                fault "$file:$at: $target links $word but has no layer in $order_file"
                continue
            fi
            if [ -z "${layer_rank[$dl]:-}" ]; then
                fault "$file:$at: $target links $word, which has no layer in $order_file"
                continue
            fi
            case "$target_layer" in
                quillmoor_platform | quillmoor_game)
                    # An umbrella links only the layers it stands for.
                    members=" $(dep_layers "$target_layer" | tr '\n' ' ' || true) "
                    [[ "$members" == *" $dl "* ]] || fault "$file:$at: $target links $word, which it does not stand for"
                    continue
                    ;;
            esac
            if [ -z "${layer_rank[$target_layer]:-}" ]; then
                fault "$file:$at: $target has no layer in $order_file"
                continue
            fi
            if [ "$dl" = "$target_layer" ] && [ "$target_is_library" = 0 ]; then
                continue
            fi
            if [ "${layer_rank[$dl]}" -ge "${layer_rank[$target_layer]}" ]; then
                fault "$file:$at: $target links $word, but $dl is not below $target_layer in $order_file"
            fi
        done
    done
}

for link_file in CMakeLists.txt cmake/*.cmake; do
    [ -f "$link_file" ] || continue
    each_cmake_call "$link_file" target_link_libraries check_link
done

# A folder that exists must be built by something.
for layer in "${layers[@]}"; do
    [ -n "${lib_seen[$layer]:-}" ] && continue
    for folder in ${layer_folders[$layer]}; do
        if [ -d "src/$folder" ] && ! grep -q "src/$folder[/ )]" "$cmake_file"; then
            fault "src/$folder: no library in $cmake_file builds it"
        fi
    done
done

if [ "$faults" -gt 0 ]; then
    echo "layer check: $faults fault(s); the order is in $order_file" >&2
    exit 1
fi
echo "layer check: includes and library dependencies follow $order_file"
