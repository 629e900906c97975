#pragma once
// The search screen's slot-machine reel of avatars and names, and its match-found panel.
//   OnlineSearchAvatarItemView  - one reel item: an avatar picture and a name (guarded and cut
//                                 for display, rich text off)
//   OnlineOpponentSearchReelView - items scroll down and wrap to the top with a new random
//                                 profile; the speed falls from 420 to 156 over the first 12 s of
//                                 a search; the stop slows to nothing over 1.15 s, the item nearest
//                                 the centre takes the opponent and snaps to it in 0.35 s
//   OnlineMatchFoundPanelView   - shows a message and holds for holdSeconds

#include <memory>
#include <string>
#include <vector>

#include "online/names/online_match3_bot_name_catalog.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/tasks/cancellation.h"
#include "platform/tasks/task.h"
#include "platform/tween/tween.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text_label.h"

namespace Quillmoor::OnlineUi {

using Online::AvatarSprite;

class OnlineSearchAvatarItemView : public Platform::Component {
public:
    Platform::Ref<Platform::UI::Image> avatarImage;
    Platform::Ref<Platform::UI::TextLabel> nameText;
    std::string rtlFont;

    void SetSprite(AvatarSprite sprite);
    void SetDisplayName(std::string_view name);
    Platform::UI::TextLabel& EnsureNameLabel();
    // A built item: the avatar image and the name label under it (in `font` when one is given).
    static OnlineSearchAvatarItemView& Build(Platform::SceneObject& parent, std::string name,
                                             const std::string& font = {});
};

// The two-key ease in-out a + (b - a)(3t² - 2t³).
float EaseInOutCurve(float a, float b, float t);

class OnlineOpponentSearchReelView : public Platform::Component {
public:
    Platform::Ref<Platform::SceneObject> viewport, content;
    int poolSize = 10;
    float itemSpacing = 100;
    float wrapY = -70;
    float initialScrollSpeed = 420;
    float minSearchScrollSpeed = 90;
    float searchSlowdownReferenceSeconds = 12;
    float decelerationDuration = 1.15f;
    float settleSnapDuration = 0.35f;
    // The names' font; none keeps the labels' own.
    std::string rtlFont;

    void ConfigureSprites(const std::vector<AvatarSprite>& pictures);
    // The bot name catalogue (none: placeholder names); without a call the built-in one is loaded
    // at the first search.
    void SetCatalog(std::shared_ptr<Online::OnlineMatch3BotNameCatalog> catalog) {
        _catalog = std::move(catalog);
        _catalogSet = true;
    }
    void BeginScroll(int sessionId);
    void UpdateSearchMotion(float elapsedSeconds);
    void StepScroll(float dt);
    Platform::Task<void> SettleOnAvatarAsync(AvatarSprite avatar, std::string displayName, int sessionId,
                                             Platform::CancellationToken token);
    OnlineSearchAvatarItemView* PickSettleItem() const;
    void StopScroll();
    void HideReel();
    void ShowReel();
    void KillSettleTween();
    bool IsScrolling() const { return _scrolling; }
    bool settling() const { return _settling; }
    float currentSpeed() const { return _currentSpeed; }
    const std::vector<Platform::Ref<OnlineSearchAvatarItemView>>& items() const { return _items; }
    static float ItemY(const OnlineSearchAvatarItemView& item);

protected:
    void Update() override;
    void OnDisable() override { StopScroll(); }

private:
    void EnsurePool();
    void SetSearchProfile(OnlineSearchAvatarItemView& item);
    AvatarSprite PickDeckSprite() const;
    Platform::Task<void> SnapItemToCenterAsync(OnlineSearchAvatarItemView& target, int sessionId,
                                               Platform::CancellationToken token);
    static Platform::Task<void> RunTween(Platform::Tween& slot, Platform::Tween tween, Platform::CancellationToken token);

    std::vector<Platform::Ref<OnlineSearchAvatarItemView>> _items;
    std::vector<AvatarSprite> _deck;
    std::shared_ptr<Online::OnlineMatch3BotNameCatalog> _catalog;
    float _currentSpeed = 0, _searchElapsed = 0;
    bool _scrolling = false, _settling = false, _catalogSet = false;
    int _sessionId = 0;
    Platform::Tween _settleTween;
};

class OnlineMatchFoundPanelView : public Platform::Component {
public:
    Platform::Ref<Platform::SceneObject> root;
    Platform::Ref<Platform::UI::TextLabel> statusText;
    float holdSeconds = 2.5f;

    void Show(std::string_view message);
    void Hide();
    // Waits holdSeconds in whole milliseconds (half to even); a cancel ends it without an error.
    Platform::Task<void> WaitHoldAsync(Platform::CancellationToken token);
    static long long HoldMilliseconds(float seconds);
};

}  // namespace Quillmoor::OnlineUi
