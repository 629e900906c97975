#pragma once
// The home screen's icon buttons: one small widget per icon that turns a tap on its own button
// into an event of its own. The icon layer (scene_ui_controller.h) listens, guards and passes
// them on. Each icon takes its button when it wakes, listens to it while enabled and stops when
// disabled, so a hidden icon never raises and re-showing never adds a second listener.
//   family          - SettingButton, LeaderBoardButton, LevelsButton, ShopButtonInUiCanvas,
//                     SocialButton, ProfileButton, OnlineMultiplayerButton (the daily reward's button comes
//                     with its calendar)
//   Match3Button    - level number, random-level look, pointing arrow
//   ChatButton      - unread badge fed by the chat service, one refresh in flight at a time
//   SeeAdsBtn       - cool-down between rewarded videos with its countdown
//   LuxuryButton, SpecialOfferButton, PeriodicAnimatorTrigger, PointerDragEventCatcher

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/ui/ui_widget.h"
#include "home_ui/standin_chat_application_service.h"
#include "platform/render/animator.h"
#include "platform/scene/ref.h"
#include "platform/tasks/routine.h"
#include "platform/time/time_span.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "platform/util/event.h"

namespace Quillmoor::Profile {
class PlayerProfileV3;
struct GameData;
}  // namespace Quillmoor::Profile

namespace Quillmoor::HomeDesign::Ui_Menus {

using Core::Modules::GUI::UiWidget;

// The family's shared part: the button of the icon's own object, listened to while enabled.
class IconButton : public UiWidget {
public:
    Platform::UI::Button* button() const { return _ownButton.Get(); }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    virtual void OnTapped() = 0;

    Platform::Ref<Platform::UI::Button> _ownButton;

private:
    Platform::ScopedConnection _click;
};

#define QUILLMOOR_ICON_BUTTON(Class, EventName, Handler) \
    class Class : public IconButton {                    \
    public:                                              \
        Platform::Event<> EventName;                     \
        virtual void Handler() { EventName.Raise(); }    \
                                                         \
    protected:                                           \
        void OnTapped() override { Handler(); }          \
    };

QUILLMOOR_ICON_BUTTON(SettingButton, SettingBtnClicked, OnSettingBtnClicked)
QUILLMOOR_ICON_BUTTON(LeaderBoardButton, LeaderBoardBtnClicked, OnLeaderBordBtnClicked)
QUILLMOOR_ICON_BUTTON(LevelsButton, LevelsBtnClicked, OnLevelsBtnClicked)
QUILLMOOR_ICON_BUTTON(ShopButtonInUiCanvas, MainUiShopBtnClicked, OnMainUiShopBtnClicked)
QUILLMOOR_ICON_BUTTON(SocialButton, SocialBtnClicked, OnSettingBtnClicked)
QUILLMOOR_ICON_BUTTON(ProfileButton, ProfileBtnClicked, OnProfileBtnClicked)
QUILLMOOR_ICON_BUTTON(OnlineMultiplayerButton, OnlineMultiplayerBtnClicked, OnButtonClicked)

#undef QUILLMOOR_ICON_BUTTON

class Match3Button : public IconButton {
public:
    Platform::Event<> Match3BtnClicked;
    Platform::Ref<Platform::SceneObject> _arrow;
    std::shared_ptr<Platform::UI::UiSprite> yellowBtn, PurpleBtn;
    Platform::Ref<Platform::UI::TextLabel> _levelText;

    void SetColor(bool randomLevel);
    void SetLevelNumber(int levelNumber);
    void ShowAnimatedArrow();
    void HideAnimatedArrow();
    virtual void OnMatch3BtnClicked() { Match3BtnClicked.Raise(); }

    void RemapRefs(const Platform::RefRemapper& r) override {
        IconButton::RemapRefs(r);
        r.Remap(_arrow);
        r.Remap(_levelText);
    }

protected:
    void OnTapped() override { OnMatch3BtnClicked(); }
};

// Where the chat badge's look comes from. The chat screens' theme stands above the home screen,
// so it fills these slots at boot; while they are empty the badge takes our own dot art.
class ChatBadgeTheme {
public:
    static std::function<void(Platform::UI::Image&)>& CountBadgeSlot();
    static std::function<std::shared_ptr<Platform::UI::UiSprite>()>& PresenceDotSpriteSlot();

    // The round count badge on the image (its colour is the caller's).
    static void ApplyCountBadge(Platform::UI::Image& image);
    static std::shared_ptr<Platform::UI::UiSprite> PresenceDotSprite();
    static void ResetStatics();
};

class ChatButton : public IconButton {
public:
    static const Platform::Color BadgeColor;
    static const Platform::Vector2 DefaultBadgeInset;
    static constexpr float DefaultBadgeSize = 30;

    Platform::Event<> ChatBtnClicked;
    bool _lockBadgeLayout = true;

    void BindChatService(IChatApplicationService* chatService);
    void SetBadgeCount(int count);
    virtual void OnChatBtnClicked() { ChatBtnClicked.Raise(); }

    Platform::UI::Image* badgeImage() const { return _badgeImage.Get(); }
    Platform::UI::TextLabel* badgeText() const { return _badgeText.Get(); }
    bool refreshInFlight() const { return _refreshScheduled; }
    IChatApplicationService* boundService() const { return _chatService; }

    void RemapRefs(const Platform::RefRemapper& r) override {
        IconButton::RemapRefs(r);
        r.Remap(_badgeImage);
        r.Remap(_badgeText);
    }

protected:
    void OnTapped() override { OnChatBtnClicked(); }
    void OnEnable() override;
    void OnOpened() override;
    void OnDestroy() override;

private:
    void EnsureBadgeUi();
    void ShowCurrentCount();
    void ScheduleHubBadgeRefresh();
    void Unbind();

    Platform::Ref<Platform::UI::Image> _badgeImage;
    Platform::Ref<Platform::UI::TextLabel> _badgeText;
    IChatApplicationService* _chatService = nullptr;
    bool _badgeUiReady = false;
    bool _refreshScheduled = false;
    // Whether this button is still there when a refresh ends.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    Platform::ConnectionBag _serviceConnections;
};

class SeeAdsBtn : public IconButton {
public:
    Platform::Event<> BtnClicked;
    Platform::Ref<Platform::UI::TextLabel> _timerText;

    void Init(Profile::PlayerProfileV3* profile, const Profile::GameData* gameData);
    using IconButton::Init;
    void RefreshInteractable();
    void OnRewardCompleted();
    void OnAdSessionEndedWithoutReward() { RefreshInteractable(); }
    virtual void OnSeeAdsBtnClicked();

    Platform::TimeSpan adsInterval() const { return _adsInterval; }

    void RemapRefs(const Platform::RefRemapper& r) override {
        IconButton::RemapRefs(r);
        r.Remap(_timerText);
    }

protected:
    void OnTapped() override { OnSeeAdsBtnClicked(); }
    void OnEnable() override;

private:
    void StartCountdown();
    void Tick();
    void SetTimerText(const std::string& text);
    static Platform::Routine CountdownLoop(Platform::Ref<SeeAdsBtn> self);

    Profile::PlayerProfileV3* _profile = nullptr;
    bool _timerStarted = false;
    Platform::TimeSpan _adsInterval;
    std::uint32_t _adsReward = 0;
    Platform::RoutineHandle _countdown;
};

class LuxuryButton : public IconButton {
public:
    Platform::Event<bool> LuxuryBtnClicked;
    Platform::Event<const std::string&> NoInternetConnection;
    Platform::Ref<Platform::UI::Image> _btnImage;

    void Open() override;
    void SetState(bool reachedMinHomeLevel);
    virtual void OnLuxuryBtnClicked() { LuxuryBtnClicked.Raise(_isMinHomeLevelReached); }

    void RemapRefs(const Platform::RefRemapper& r) override {
        IconButton::RemapRefs(r);
        r.Remap(_btnImage);
    }

protected:
    void OnTapped() override { OnLuxuryBtnClicked(); }

private:
    bool _isMinHomeLevelReached = false;
};

// Shown by the icon layer while offers are active; its button is wired in the scene.
class SpecialOfferButton : public UiWidget {
public:
    Platform::Event<> OpenSpecialOffers;
    Platform::Ref<Platform::UI::TextLabel> _textInBox;
    Platform::Ref<Platform::Animator> _animator;

    void OpenOffersButtonPressed() { OpenSpecialOffers.Raise(); }
    void PlayAnimation();

    void RemapRefs(const Platform::RefRemapper& r) override {
        UiWidget::RemapRefs(r);
        r.Remap(_textInBox);
        r.Remap(_animator);
    }

protected:
    void Awake() override;
};

// Makes an icon wiggle: fires an animator trigger at once (after an optional delay) and then at a
// fixed interval, while enabled.
class PeriodicAnimatorTrigger : public Platform::Component {
public:
    PeriodicAnimatorTrigger() = default;
    PeriodicAnimatorTrigger(const PeriodicAnimatorTrigger& o)
        : Component(o), _animator(o._animator), _triggerName(o._triggerName), _initialDelay(o._initialDelay),
          _interval(o._interval) {}

    Platform::Ref<Platform::Animator> _animator;
    std::string _triggerName = "giggle";
    float _initialDelay = 0;
    float _interval = 5;

    void FireTrigger();
    int fireCount() const { return _fired; }

    void RemapRefs(const Platform::RefRemapper& r) override { r.Remap(_animator); }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void ResetRotation();
    static Platform::Routine Loop(Platform::Ref<PeriodicAnimatorTrigger> self);

    int _triggerHash = 0;
    Platform::RoutineHandle _loop;
    int _fired = 0;
};

// Relays pointer down and up (the shop's offers screen drags by it).
class PointerDragEventCatcher : public Platform::UI::UIBehaviour,
                                public Platform::UI::IPointerDownHandler,
                                public Platform::UI::IPointerUpHandler {
public:
    Platform::Event<Platform::UI::PointerEventData&> OnPointerDownEvent, OnPointerUpEvent;
    void OnPointerDown(Platform::UI::PointerEventData& e) override { OnPointerDownEvent.Raise(e); }
    void OnPointerUp(Platform::UI::PointerEventData& e) override { OnPointerUpEvent.Raise(e); }
};

// The icons' enter animation: a pop from nothing with a small overshoot.
class IconEnterTransition : public Core::Modules::GUI::UiTransition {
public:
    float Seconds = 0.35f;

protected:
    void OnApply() override;
};

// "h:m:s" without leading zeros, hours counted in total (1 day 2 h 3 min 4 s reads 26:3:4).
std::string TotalHoursClock(Platform::TimeSpan span);

}  // namespace Quillmoor::HomeDesign::Ui_Menus
