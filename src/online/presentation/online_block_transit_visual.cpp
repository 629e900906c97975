/*
 * Scales a block's drawn content for the time of a fall and works out how long that fall lasts.
 * Both scale methods find the content through GetContentTransform and do nothing when there is
 * none.
 */
#include "online/presentation/online_block_transit_visual.h"

#include <algorithm>
#include <cmath>

#include "match3_view/module_views/object_module_views.h"
#include "match3_view/pieces/block_view.h"
#include "platform/tween/ease.h"
#include "platform/tween/shortcuts.h"

namespace Quillmoor::Online {

Platform::SceneObject* OnlineMatch3BlockTransitVisual::GetContentTransform(const BlockModule& block) {
    // The cast gives null for a missing view as well as for one of another class, so both end as
    // nullptr.
    auto* view = dynamic_cast<Match3::View::Drawn::BlockModuleView*>(block.view.get());
    auto* piece = view ? view->BlockViewOrNull() : nullptr;
    return piece ? piece->contentTransform.Get() : nullptr;
}

void OnlineMatch3BlockTransitVisual::ApplyInTransitScale(const BlockModule& block) {
    Platform::SceneObject* content = GetContentTransform(block);
    if (!content) return;
    // A restore tween still running from an earlier landing would otherwise write over the scale
    // set next.
    Platform::Tweens::Kill(content);
    content->SetLocalScale({InTransitContentScale, InTransitContentScale, InTransitContentScale});
}

void OnlineMatch3BlockTransitVisual::RestoreLandedScale(const BlockModule& block) {
    Platform::SceneObject* content = GetContentTransform(block);
    if (!content) return;
    Platform::Tweens::Kill(content);
    Platform::Tweens::Scale(*content, 1.0f, LandedRestoreSeconds).SetEase(Platform::Ease::OutQuad);
}

float OnlineMatch3BlockTransitVisual::FallDuration(Point from, Point to) {
    const double dx = static_cast<double>(to.x) - from.x, dy = static_cast<double>(to.y) - from.y;
    const double cells = std::sqrt(dx * dx + dy * dy);
    // The square root makes long falls quicker per cell: 4 cells take 0.16 s, 16 reach the 0.32 s
    // cap, and a distance below one cell counts as one, 0.08 s.
    const double seconds = FallSecondsPerCell * std::sqrt(std::max(1.0, cells));
    return static_cast<float>(
        std::clamp(seconds, static_cast<double>(FallSecondsPerCell), static_cast<double>(MaxFallSeconds)));
}

}  // namespace Quillmoor::Online
