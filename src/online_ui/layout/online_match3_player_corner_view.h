#pragma once
// OnlineMatch3InGamePlayerCornerView: one player's card in a corner of the match screen (avatar,
// name, score, a "+N" line). An authored card found by name is used as it is; otherwise the card
// is built, reusing the parts that exist by name. Owned by the UI controller; its objects live
// under the in-game panel.
//   EnsureBuilt(parent, name, leftSide, font, layer, stackIndex)
//   ApplyCardPlacement(stackIndex) - hangs 20 in from its side, 20 + 96 per row down
//   Apply(name, score, target, avatar, active, activeColour, idleColour)
//                                   - one frame's values; a rising score shows "+N" rising and fading,
//                                     a newly active turn punches the avatar; texts are written only
//                                     when they change
//   SetVisible(bool), ResetScore()  - before a match: no score shown yet, no "+N" running

#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/scene/ref.h"
#include "platform/scene/scene_object.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text_label.h"

namespace Quillmoor::OnlineUi {

class OnlineMatch3InGamePlayerCornerView {
public:
    static constexpr float CardWidth = 300, CardHeight = 88, AvatarSize = 64;
    static constexpr Platform::Color ActiveFrameColor{0.22f, 0.55f, 0.95f, 0.92f};
    static constexpr Platform::Color InactiveFrameColor{0.12f, 0.14f, 0.18f, 0.72f};
    static constexpr Platform::Color InactiveOverlayColor{0.02f, 0.03f, 0.05f, 0.45f};

    Platform::Ref<Platform::SceneObject> root;
    Platform::Ref<Platform::UI::Image> frame, avatarImage, inactiveOverlay;
    Platform::Ref<Platform::UI::TextLabel> nameText, scoreText, scoreGain, turnLabel;
    Platform::Ref<Platform::UI::CanvasGroup> canvasGroup;
    bool leftSide = true;
    int lastScore = -1;
    std::optional<bool> lastActiveTurn;
    Platform::Vector3 avatarRestScale{1, 1, 1};
    Platform::Vector2 gainRestPosition{};
    Platform::Tween scoreTween, turnTween;

    void EnsureBuilt(Platform::SceneObject& parent, std::string_view objectName, bool left, const std::string& font,
                     int layer, int stackIndex);
    void ApplyCardPlacement(int stackIndex);
    void Apply(const std::string& displayName, int score, int targetScore,
               const std::shared_ptr<Platform::UI::UiSprite>& avatar, bool isActiveTurn,
               Platform::Color activeNameColor, Platform::Color inactiveNameColor);
    void SetVisible(bool visible);
    void ResetScore();

private:
    // What the name and score lines were made from last, so an unchanged frame formats nothing.
    std::string _nameSource, _nameLine, _scoreLine;
    bool _nameMade = false;
    int _shownScore = INT_MIN, _shownTarget = INT_MIN;
};

}  // namespace Quillmoor::OnlineUi
