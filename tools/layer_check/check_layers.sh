#!/usr/bin/env bash
# Keeps the folders one-way: checks every project include of src/ and tests/, and the DIRS and
# DEPS of each quill_add_library in CMakeLists.txt, against the folder order in layers.txt.
# Prints one "file:line: ..." per fault and exits 1 when there is any; bash and grep only.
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

# Sets `folder` to the folder a path inside src/ (or an include path) belongs to: platform/<sub>
# or <top>.
folder_of() {
    local rel="$1" top rest
    top="${rel%%/*}"
    rest="${rel#*/}"
    if [ "$top" = platform ]; then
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
    [[ "$inc" == */* ]] || continue  # beside the file
    top="${inc%%/*}"
    if [ "$top" = support ]; then
        # Shared fixtures are free to use; a folder's own fixtures count as that folder.
        sub="${inc#support/}"
        [[ "$sub" == */* ]] || continue
        target="${sub%%/*}"
    elif [ "$top" = platform ] || [ -n "${folder_layer[$top]:-}" ]; then
        folder_of "$inc"
        target="$folder"
    else
        continue
    fi
    if ! allowed "$judge_layer" "$judge_pos" "$target"; then
        fault "$path:$lineno: $judge_name includes $target (\"$inc\"): $reason"
    fi
done < <(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include' src tests)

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
            for l in "${layers[@]}"; do [[ "$l" != platform_* && "$l" != main ]] && echo "$l"; done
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

call=""
start=0
depth=0
line_no=0
while IFS= read -r line || [ -n "$line" ]; do
    line_no=$((line_no + 1))
    line="${line%%#*}"
    if [ -z "$call" ]; then
        [[ "$line" =~ ^[[:space:]]*quill_add_library[[:space:]]*\((.*)$ ]] || continue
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
        check_library "$start" "$call"
        call=""
    else
        call+=" $line"
    fi
done <"$cmake_file"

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
