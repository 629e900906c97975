/*
 * Gives the home screen's icons their behaviour: taps become events, and some icons also show
 * state of their own. IconButton connects the tap on enable and drops it on disable, and the
 * derived icons build on that by calling its methods first. The chat badge draws the service's
 * current count and asks for fresh ones, while the rewarded-video button works out its cool-down
 * from a time stamp in the profile. Work that ends later, such as tweens, routines and refreshes,
 * holds a Ref and looks the widget up again before touching it. Missing labels, images and buttons
 * are mostly skipped quietly, so an icon can be set up without them.
 */
#include "home_ui/icons/icon_buttons.h"

#include <exception>

#include "core/app/game_time.h"
#include "core/startup/startup_art.h"
#include "platform/tasks/frame_scheduler.h"
#include "platform/tween/shortcuts.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/rect_transform.h"
#include "profile/game_data.h"
#include "profile/player_profile.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

using namespace Platform;

// Zero reads 0:0:0, and 49 hours 30 minutes reads 49:30:0.
std::string TotalHoursClock(TimeSpan span) {
    const long long hours = span.Ticks() / TimeSpan::TicksPerHour;
    return std::to_string(hours) + ":" + std::to_string(span.Minutes()) + ":" + std::to_string(span.Seconds());
}

void IconEnterTransition::OnApply() {
    // Starts from zero width and height; z stays 1 throughout, so the tween changes x and y.
    sceneObject().SetLocalScale({0, 0, 1});
    // The icon may be gone before the tween ends, so completion is reported through a Ref that can
    // come back null.
    Ref<IconEnterTransition> self(this);
    Tweens::Scale(sceneObject(), Vector3{1, 1, 1}, Seconds).SetEase(Ease::OutBack, 1.2f).OnComplete([self] {
        if (auto* t = self.Get()) t->OnComplete();
    });
}

// ---- family ----

void IconButton::Awake() {
    // Stays empty when the object has no button of its own; the users of _ownButton check for
    // that.
    _ownButton = GetComponent<UI::Button>();
}

void IconButton::OnEnable() {
    if (auto* b = _ownButton.Get()) {
        Ref<IconButton> self(this);
        // The connection is kept in _click, which OnDisable disconnects, so taps do not pile up
        // over repeated showings.
        _click = b->onClick.Subscribe([self] {
            if (auto* icon = self.Get()) icon->OnTapped();
        });
    }
}

void IconButton::OnDisable() {
    _click.Disconnect();
}

// ---- play button ----

void Match3Button::SetColor(bool randomLevel) {
    // Purple marks a random level, yellow a numbered one.
    if (auto* image = GetComponent<UI::Image>()) image->SetSprite(randomLevel ? PurpleBtn : yellowBtn);
}

void Match3Button::SetLevelNumber(int levelNumber) {
    if (auto* text = _levelText.Get()) text->SetText(std::to_string(levelNumber));
}

void Match3Button::ShowAnimatedArrow() {
    if (auto* arrow = _arrow.Get()) arrow->SetActive(true);
}

void Match3Button::HideAnimatedArrow() {
    if (auto* arrow = _arrow.Get()) arrow->SetActive(false);
}

// ---- chat badge ----

const Color ChatButton::BadgeColor{0.88f, 0.22f, 0.24f, 1};
// Used with anchors and pivot at {1, 1}: a badge 30 wide then spans x from -34 to -4, measured
// from the button's right edge.
const Vector2 ChatButton::DefaultBadgeInset{-4, -4};

// The static inside the function is built at first use, so a slot can be filled from anywhere
// without depending on start-up order. Callers assign through the returned reference.
std::function<void(UI::Image&)>& ChatBadgeTheme::CountBadgeSlot() {
    static std::function<void(UI::Image&)> slot;
    return slot;
}

std::function<std::shared_ptr<UI::UiSprite>()>& ChatBadgeTheme::PresenceDotSpriteSlot() {
    static std::function<std::shared_ptr<UI::UiSprite>()> slot;
    return slot;
}

void ChatBadgeTheme::ApplyCountBadge(UI::Image& image) {
    if (auto& slot = CountBadgeSlot()) {
        slot(image);
        return;
    }
    // Goes through PresenceDotSprite, so filling just the dot slot changes the count badge too.
    image.SetSprite(PresenceDotSprite());
}

std::shared_ptr<UI::UiSprite> ChatBadgeTheme::PresenceDotSprite() {
    if (auto& slot = PresenceDotSpriteSlot()) return slot();
    // Drawn at 30 by 30, the same as DefaultBadgeSize.
    return Controllers::StartupArt::Sprite("art/home_ui/icons/badge_dot.svg", 30, 30);
}

void ChatBadgeTheme::ResetStatics() {
    CountBadgeSlot() = nullptr;
    PresenceDotSpriteSlot() = nullptr;
}

// Takes over an "UnreadBadge" child with an image if the scene has one, and otherwise builds it;
// the "Count" label inside is handled the same way.
void ChatButton::EnsureBadgeUi() {
    if (_badgeUiReady) return;
    // Set before the work, so there is one attempt. A button without a RectTransform gets no
    // badge, and SetBadgeCount then does nothing.
    _badgeUiReady = true;
    auto* own = GetComponent<UI::RectTransform>();
    if (!own) return;
    bool created = false;
    if (SceneObject* found = sceneObject().FindChild("UnreadBadge")) _badgeImage = found->GetComponent<UI::Image>();
    if (!_badgeImage) {
        SceneObject& badge = sceneObject().CreateChild("UnreadBadge");
        UI::EnsureRectTransform(badge);
        auto& image = badge.AddComponent<UI::Image>();
        image.SetColor(BadgeColor);
        image.raycastTarget = false;
        ChatBadgeTheme::ApplyCountBadge(image);
        _badgeImage = &image;
        created = true;
    }
    SceneObject& badge = _badgeImage->sceneObject();
    if (SceneObject* count = badge.FindChild("Count")) _badgeText = count->GetComponent<UI::TextLabel>();
    if (!_badgeText) {
        SceneObject& count = badge.CreateChild("Count");
        UI::EnsureRectTransform(count).Stretch();
        auto& text = count.AddComponent<UI::TextLabel>();
        text.SetFontSize(18);
        text.SetBold(true);
        text.SetAlignment(UI::HorizontalAlign::Center, UI::VerticalAlign::Middle);
        text.SetColor(Color::White());
        text.raycastTarget = false;
        _badgeText = &text;
    }
    // A badge from the scene keeps its own place and look while _lockBadgeLayout is true; a newly
    // made one always gets the default layout.
    if (created || !_lockBadgeLayout) {
        auto& rt = UI::EnsureRectTransform(badge);
        rt.SetAnchors({1, 1}, {1, 1});
        rt.SetPivot({1, 1});
        rt.SetAnchoredPosition(DefaultBadgeInset);
        rt.SetSizeDelta({DefaultBadgeSize, DefaultBadgeSize});
        ChatBadgeTheme::ApplyCountBadge(*_badgeImage);
        _badgeImage->SetColor(BadgeColor);
        _badgeImage->raycastTarget = false;
        badge.SetAsLastSibling();
        if (auto* text = _badgeText.Get()) UI::EnsureRectTransform(text->sceneObject()).Stretch();
    }
    // Hidden until a count arrives; SetBadgeCount shows it again.
    badge.SetActive(false);
}

// Zero and negative counts hide the badge. 99 reads "99" and 100 reads "99+".
void ChatButton::SetBadgeCount(int count) {
    EnsureBadgeUi();
    UI::Image* image = _badgeImage.Get();
    if (!image) return;
    image->sceneObject().SetActive(count > 0);
    if (count >= 1)
        if (auto* text = _badgeText.Get()) text->SetText(count >= 100 ? "99+" : std::to_string(count));
}

void ChatButton::ShowCurrentCount() {
    SetBadgeCount(_chatService ? _chatService->HubBadgeCount() : 0);
}

void ChatButton::Unbind() {
    _serviceConnections.DisconnectAll();
    _chatService = nullptr;
}

// The service is borrowed and has to stay alive while bound. Binding the same one again adds no
// listeners and just asks for a refresh; binding null clears the badge.
void ChatButton::BindChatService(IChatApplicationService* chatService) {
    if (chatService != _chatService) {
        Unbind();
        _chatService = chatService;
        if (!chatService) {
            SetBadgeCount(0);
            return;
        }
        Ref<ChatButton> self(this);
        // Redraws from the count the service already holds.
        auto show = [self] {
            if (auto* b = self.Get()) b->ShowCurrentCount();
        };
        // For events after which that count may be out of date: redraws and also requests a new
        // one.
        auto showAndRefresh = [self] {
            if (auto* b = self.Get()) b->ScheduleHubBadgeRefresh();
        };
        _serviceConnections.Add(chatService->HubBadgeChanged.Subscribe(show));
        _serviceConnections.Add(chatService->ConversationsChanged.Subscribe(show));
        _serviceConnections.Add(chatService->FriendsChanged.Subscribe(showAndRefresh));
        _serviceConnections.Add(chatService->MessageReceived.Subscribe([show](const std::string&) { show(); }));
        _serviceConnections.Add(
            chatService->NotificationReceived.Subscribe([showAndRefresh](const std::string&) { showAndRefresh(); }));
        _serviceConnections.Add(chatService->ConnectionStateChanged.Subscribe(showAndRefresh));
    } else if (!chatService) {
        SetBadgeCount(0);
        return;
    }
    ScheduleHubBadgeRefresh();
}

// Shows the known count first, then sends a request unless one is in flight. Calls made meanwhile
// are dropped, not queued.
void ChatButton::ScheduleHubBadgeRefresh() {
    ShowCurrentCount();
    if (!_chatService || _refreshScheduled) return;
    // Set before the call, so an event raised during the request cannot start another.
    _refreshScheduled = true;
    // Held weakly: a shared pointer in the callback would keep the flag alive and hide that the
    // button is gone.
    std::weak_ptr<bool> alive = _alive;
    Ref<ChatButton> self(this);
    // Just reopens the gate for the next request; redrawing is left to the service's events.
    auto done = [alive, self] {
        if (alive.expired()) return;
        if (auto* b = self.Get()) b->_refreshScheduled = false;
    };
    // A failure is not reported: the last count stays and the next request tries again.
    try {
        Task<void> refresh = _chatService->RefreshHubBadgeAsync();
        refresh.OnCompleted(done);
    } catch (const std::exception&) {
        // When the call itself throws, no completion callback is registered, and without this line
        // no later refresh would go out.
        _refreshScheduled = false;
    }
}

// The service connections last until Unbind, not just while enabled; showing the button again also
// redraws and refreshes.
void ChatButton::OnEnable() {
    IconButton::OnEnable();
    ShowCurrentCount();
    ScheduleHubBadgeRefresh();
}

void ChatButton::OnOpened() {
    IconButton::OnOpened();
    EnsureBadgeUi();
    ScheduleHubBadgeRefresh();
}

void ChatButton::OnDestroy() {
    Unbind();
    // Expires the weak pointer held by a refresh still under way, so its callback returns at once.
    _alive.reset();
    IconButton::OnDestroy();
}

// ---- watch-an-ad cool-down ----

void SeeAdsBtn::Init(Profile::PlayerProfileV3* profile, const Profile::GameData* gameData) {
    // The profile is borrowed and written to later, so it must outlive this use. Null game data
    // leaves the interval and reward as they were.
    _profile = profile;
    if (gameData) {
        _adsInterval = TimeSpan::FromHours(gameData->TimeIntervalForFreeGemsByAds);
        _adsReward = gameData->FreeGemsToGetByTimeBasedVideoAds;
    }
    SetTimerText("");
    RefreshInteractable();
}

void SeeAdsBtn::SetTimerText(const std::string& text) {
    if (auto* t = _timerText.Get()) t->SetText(text);
}

void SeeAdsBtn::RefreshInteractable() {
    if (!_profile) return;
    auto* button = _ownButton.Get();
    if (_profile->TimeVariable) {
        auto it = _profile->TimeVariable->find("SeeAdGetGem");
        // With a 4 hour interval and a video at 10:00, the button is still off at 14:00 sharp; the
        // countdown's tick, finding zero left, then turns it on.
        if (it != _profile->TimeVariable->end() && !(Timers::GameTime::Now() - it->second > _adsInterval)) {
            if (button) button->SetInteractable(false);
            StartCountdown();
            return;
        }
    }
    if (button) button->SetInteractable(true);
    SetTimerText("");
}

void SeeAdsBtn::StartCountdown() {
    if (_timerStarted) return;
    _timerStarted = true;
    // While hidden, just the flag is set, and OnEnable starts the loop from it.
    if (sceneObject().activeInHierarchy()) _countdown = StartRoutine(CountdownLoop(Ref<SeeAdsBtn>(this)));
}

void SeeAdsBtn::OnEnable() {
    IconButton::OnEnable();
    // Hidden while it counted: the countdown goes on from the clock's time now.
    if (_timerStarted) _countdown = StartRoutine(CountdownLoop(Ref<SeeAdsBtn>(this)));
}

// Static, and it fetches the button again after every wait, so nothing is read from a button
// destroyed in between.
Routine SeeAdsBtn::CountdownLoop(Ref<SeeAdsBtn> self) {
    while (auto* b = self.Get()) {
        b->Tick();
        // Tick clears the flag at zero, which ends the loop and lets StartCountdown begin a new
        // one next time.
        if (!b->_timerStarted) co_return;
        co_await WaitSeconds(1);
    }
}

void SeeAdsBtn::Tick() {
    DateTime last{};
    if (_profile && _profile->TimeVariable) {
        auto it = _profile->TimeVariable->find("SeeAdGetGem");
        if (it != _profile->TimeVariable->end()) last = it->second;
    }
    // With a video at 10:00 and 4 hours to wait, 13:15:20 leaves 0:44:40.
    const TimeSpan remaining = last + _adsInterval - Timers::GameTime::Now();
    if (remaining <= TimeSpan::Zero()) {
        if (auto* b = _ownButton.Get()) b->SetInteractable(true);
        SetTimerText("");
        _timerStarted = false;
        return;
    }
    SetTimerText(TotalHoursClock(remaining));
}

// The button stays off after a tap until OnRewardCompleted starts the cool-down or
// OnAdSessionEndedWithoutReward checks the state again, so the listener has to report how the
// video ended.
void SeeAdsBtn::OnSeeAdsBtnClicked() {
    auto* button = _ownButton.Get();
    if (button && !button->interactable()) return;
    // No second tap while the video is requested.
    if (button) button->SetInteractable(false);
    BtnClicked.Raise();
}

// Stamps the current time over any earlier one. The change is made in the profile in memory and is
// not saved here.
void SeeAdsBtn::OnRewardCompleted() {
    if (_profile) {
        if (!_profile->TimeVariable) _profile->TimeVariable.emplace();
        (*_profile->TimeVariable)["SeeAdGetGem"] = Timers::GameTime::Now();
    }
    if (auto* b = _ownButton.Get()) b->SetInteractable(false);
    StartCountdown();
}

// ---- luxury, special offer ----

void LuxuryButton::Open() {
    // SetState has to come first: the flag starts false, and opening then hides the icon.
    if (_isMinHomeLevelReached)
        IconButton::Open();
    else
        sceneObject().SetActive(false);
}

void LuxuryButton::SetState(bool reachedMinHomeLevel) {
    _isMinHomeLevelReached = reachedMinHomeLevel;
    sceneObject().SetActive(reachedMinHomeLevel);
    if (reachedMinHomeLevel)
        if (auto* image = _btnImage.Get()) image->SetColor(Color::White());
}

void SpecialOfferButton::Awake() {
    // Hides itself on waking and waits to be shown from outside.
    sceneObject().SetActive(false);
}

void SpecialOfferButton::PlayAnimation() {
    if (auto* animator = _animator.Get()) animator->SetTrigger("giggle");
}

// ---- periodic wiggle ----

void PeriodicAnimatorTrigger::Awake() {
    // An animator set in the scene wins; otherwise the one on the same object is used.
    if (!_animator) _animator = GetComponent<Animator>();
    _triggerHash = Animator::StringToHash(_triggerName);
}

void PeriodicAnimatorTrigger::OnEnable() {
    if (!_animator || _triggerName.empty()) return;
    // 0 stands for a name not hashed yet. The copy constructor leaves the hash at 0 too.
    if (_triggerHash == 0) _triggerHash = Animator::StringToHash(_triggerName);
    ResetRotation();
    _loop = StartRoutine(Loop(Ref<PeriodicAnimatorTrigger>(this)));
}

Routine PeriodicAnimatorTrigger::Loop(Ref<PeriodicAnimatorTrigger> self) {
    if (auto* t = self.Get(); t && t->_initialDelay > 0) co_await WaitSeconds(t->_initialDelay);
    auto* t = self.Get();
    if (!t) co_return;
    // Read once per run, so a changed interval counts from the next enable. With no delay and an
    // interval of 5, the trigger fires at 0, 5 and 10 seconds.
    const float interval = t->_interval;
    while (auto* trigger = self.Get()) {
        trigger->FireTrigger();
        co_await WaitSeconds(interval);
    }
}

void PeriodicAnimatorTrigger::FireTrigger() {
    Animator* animator = _animator.Get();
    // A skipped firing is not counted in fireCount.
    if (!animator || !animator->isActiveAndEnabled()) return;
    ResetRotation();
    // Clears a trigger the animator has not used up yet, so that firings do not build on each
    // other.
    animator->ResetTrigger(_triggerName);
    animator->SetTrigger(_triggerHash);
    ++_fired;
}

void PeriodicAnimatorTrigger::OnDisable() {
    StopRoutine(_loop);
    _loop = {};
    if (auto* animator = _animator.Get()) {
        // Rebind with a zero-length advance puts the animator back to its starting pose at once,
        // so an icon hidden mid-wiggle does not return tilted.
        animator->Rebind();
        animator->Advance(0);
    }
    ResetRotation();
}

void PeriodicAnimatorTrigger::ResetRotation() {
    // Sets no rotation at all, so a tilt given to this object in the scene is lost.
    sceneObject().SetLocalRotation(Quaternion::Identity());
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
