#!/usr/bin/env bash
# Every reset function a folder declares (ResetStatics, ResetForTests, Reset<Name>Statics,
# ClearStaticEvents, in a header of src/) is called by that folder's reset point, and the tests'
# helper calls every reset point in the order of tools/layer_check/layers.txt, so a test that
# calls the helper starts with nothing left over from another. Prints one line per fault and
# exits 1 when there is any. Run by CTest; bash, grep and awk only.
#   usage: tools/reset_points/check_reset_points.sh [repository root]
set -euo pipefail

root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
cd "$root"
helper="tests/support/reset_statics.h"
faults=0
fault() {
    echo "$1"
    faults=$((faults + 1))
}

# The reset point of the folder a header of src/ belongs to: its layer's <layer>_statics.cpp
# (economy/energy is a layer of its own; the engine's groups share src/platform/).
reset_point_of() {
    local rel="${1#src/}" top
    top="${rel%%/*}"
    case "$rel" in
        platform/*) echo "src/platform/platform_statics.cpp" ;;
        economy/energy/*) echo "src/economy/energy/economy_energy_statics.cpp" ;;
        *) echo "src/$top/${top}_statics.cpp" ;;
    esac
}

# Prints "file:line owner function" for each reset function declared in the headers given, the
# owner being the innermost class or namespace around it.
declared_resets() {
    awk '
        FNR == 1 { depth = 0; n = 0; pending = "" }
        {
            line = $0
            sub(/\/\/.*/, "", line)
            if (match(line, /(^|[^[:alnum:]_])(class|struct|namespace)[[:space:]]+[[:alnum:]_:]+[^;]*$/) &&
                line !~ /enum[[:space:]]+(class|struct)/ && line !~ /friend[[:space:]]/) {
                decl = substr(line, RSTART, RLENGTH)
                sub(/^[^[:alpha:]]*/, "", decl)
                split(decl, w, /[[:space:]]+/)
                name = w[2]
                sub(/[:{].*$/, "", name) # "A::B" keeps its last part below
                k = split(w[2], parts, "::")
                name = parts[k]
                sub(/[^[:alnum:]_].*$/, "", name)
                pending = name
            }
            if (match(line, /void[[:space:]]+(ResetStatics|ResetForTests|Reset[[:alnum:]_]*Statics|ClearStaticEvents)[[:space:]]*\([[:space:]]*\)/) &&
                line !~ /::[[:space:]]*(ResetStatics|ResetForTests|Reset[[:alnum:]_]*Statics|ClearStaticEvents)[[:space:]]*\(/) {
                f = substr(line, RSTART, RLENGTH)
                sub(/^void[[:space:]]+/, "", f)
                sub(/[[:space:]]*\(.*/, "", f)
                owner = (n > 0) ? names[n] : ""
                print FILENAME ":" FNR " " owner " " f
            }
            for (i = 1; i <= length(line); i++) {
                c = substr(line, i, 1)
                if (c == "{") {
                    depth++
                    if (pending != "") { n++; names[n] = pending; at[n] = depth; pending = "" }
                } else if (c == "}") {
                    if (n > 0 && at[n] == depth) n--
                    depth--
                } else if (c == ";" && pending != "") {
                    pending = ""
                }
            }
        }' "$@"
}

mapfile -t headers < <(find src -name '*.h' ! -name '*_statics.h' | sort)
while read -r where owner function; do
    header="${where%%:*}"
    point="$(reset_point_of "$header")"
    if [ ! -f "$point" ]; then
        fault "$where: $owner::$function has no reset point to call it ($point does not exist)"
    elif ! grep -qE "(^|[^[:alnum:]_])$owner::$function[[:space:]]*\(" "$point"; then
        fault "$where: $owner::$function is not called by $point"
    fi
done < <(declared_resets "${headers[@]}")

# Every top folder of src/ (and each layer of its own below one) has its reset point, and the
# helper calls them lowest layer first. The engine's groups share one, named "platform".
declare -A rank_of=()
while read -r rank layer folders; do
    [[ "$rank" =~ ^[0-9]+$ ]] || continue
    for folder in $folders; do
        [ -d "src/$folder" ] || continue
        case "$folder" in
            platform/*) id=platform point="src/platform/platform_statics.cpp" ;;
            */*) id="$layer" point="src/$folder/${layer}_statics.cpp" ;;
            *) id="$folder" point="src/$folder/${folder}_statics.cpp" ;;
        esac
        [ -n "${rank_of[$id]:-}" ] && break
        rank_of[$id]="$rank"
        if [ ! -f "$point" ]; then
            fault "$point: missing: src/$folder needs its reset point"
        elif ! grep -q "QUILLMOOR_RESET_POINT($id," "$point"; then
            fault "$point: does not name itself with QUILLMOOR_RESET_POINT($id, ...)"
        fi
        break
    done
done < <(sed 's/#.*//' tools/layer_check/layers.txt)
order=()
mapfile -t order < <(for id in "${!rank_of[@]}"; do echo "${rank_of[$id]} $id"; done | sort -n -k1,1 -k2,2 | awk '{ print $2 }')
called=()
[ -f "$helper" ] || fault "$helper: missing"
mapfile -t called < <(sed -n '/points\[\]/,$p' "$helper" 2>/dev/null | grep -oE 'quillmoor_reset_[[:alnum:]_]+_statics' | sed -E 's/^quillmoor_reset_//; s/_statics$//' | awk '!seen[$0]++')
if [ "${order[*]}" != "${called[*]}" ]; then
    fault "$helper: calls the reset points of (${called[*]}); layers.txt orders them (${order[*]})"
fi

if [ "$faults" -gt 0 ]; then
    echo "reset points: $faults fault(s)" >&2
    exit 1
fi
echo "reset points: each folder's reset point calls all its resets; the helper calls them in layer order"
