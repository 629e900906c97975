#pragma once
// Named layers (0..31) and layer masks, as scene data uses them.
//   LayerMask::NameToLayer("UI") -> 5 (-1 when unknown), LayerToName, SetLayerName (project layers),
//   GetMask({"A","B"}) -> bit mask (unknown names ignored), DefaultRaycastLayers (all but "Ignore Raycast").

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace Quillmoor::Platform {

class LayerMask {
public:
    static constexpr std::int32_t DefaultRaycastLayers = ~(1 << 2);
    static int NameToLayer(std::string_view name);
    static std::string LayerToName(int layer);
    static void SetLayerName(int layer, std::string name);
    static std::int32_t GetMask(const std::vector<std::string>& names);
    static std::int32_t GetMask(std::initializer_list<std::string_view> names);
    static bool Contains(std::int32_t mask, int layer) {
        return layer >= 0 && layer < 32 && ((static_cast<std::uint32_t>(mask) >> layer) & 1u);
    }
    static void ResetNames();  // back to the built-in names (tests)
};

}  // namespace Quillmoor::Platform
