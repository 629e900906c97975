#pragma once
// OnlineMatch3BlockTransitVisual: a falling block shrinks a little while it travels and grows
// back when it lands; and how long a fall between two cells takes.

#include "match3/cells/point.h"
#include "match3/modules/block_module.h"

namespace Quillmoor::Platform {
class SceneObject;
}

namespace Quillmoor::Online {

class OnlineMatch3BlockTransitVisual {
public:
    using BlockModule = Match3::Cells::Modules::BlockModule;
    using Point = Match3::Cells::Point;

    static constexpr float InTransitContentScale = 0.86f;
    static constexpr float LandedRestoreSeconds = 0.09f;
    static constexpr float FallSecondsPerCell = 0.08f;
    static constexpr float MaxFallSeconds = 0.32f;

    // The content object of the block's drawn piece; nullptr without a drawn block view.
    static Platform::SceneObject* GetContentTransform(const BlockModule& block);
    // At once, any scale tween on the content stopped.
    static void ApplyInTransitScale(const BlockModule& block);
    // Back to 1 in LandedRestoreSeconds of game time, quadratic ease-out.
    static void RestoreLandedScale(const BlockModule& block);
    // Only a fall that goes down shrinks.
    static bool ShouldUseInTransitScaleForFall(Point from, Point to) { return to.y < from.y; }
    // 0.08 s x sqrt(cells), within 0.08 ... 0.32 s.
    static float FallDuration(Point from, Point to);
};

}  // namespace Quillmoor::Online
