/*
 * Tests whether a name holds a fragment, comparing characters with A to Z folded to lower case, so
 * "ScorePanel" holds "panel".
 */
#include "online/input/online_child_lookup.h"

#include <algorithm>

namespace Quillmoor::Online {

namespace {
char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool NameContainsIgnoringCase(std::string_view name, std::string_view fragment) {
    // An empty fragment matches every name.
    if (fragment.empty()) return true;
    const auto it = std::search(name.begin(), name.end(), fragment.begin(), fragment.end(),
                                [](char a, char b) { return Fold(a) == Fold(b); });
    return it != name.end();
}

}  // namespace Quillmoor::Online
