#pragma once
// Stage scenes that ship inside the app: never downloaded, download size 0.

#include <array>
#include <string_view>

namespace Quillmoor::Core::AssetStreaming {

struct BuiltinStageSceneKeys {
    static constexpr std::array<std::string_view, 2> Addresses{"Level_1", "Level_2"};

    // Exact, case-sensitive match; an empty address is never built in.
    static constexpr bool IsExclusive(std::string_view address) {
        if (address.empty()) return false;
        for (auto a : Addresses)
            if (a == address) return true;
        return false;
    }
};

}  // namespace Quillmoor::Core::AssetStreaming
