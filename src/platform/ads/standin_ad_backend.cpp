/*
 * Answers ad requests without an ad library: a request hands out a fresh id after a short delay,
 * and a show builds an overlay that plays a local clip. BuildOverlay wires the Skip button and the
 * player's events to one StandInAdView, whose Finish turns the first ending into callbacks and
 * removes the overlay. The static active pointer is shared by all backends of this class, so a
 * show is refused while any view runs. The alive token ties a view to its backend.
 */
#include "platform/ads/standin_ad_backend.h"

#include "platform/ads/scripted_ad_backend.h"
#include "platform/render/image_decoder.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "platform/util/diag.h"
#include "platform/video/video_player.h"

#include <cmath>

namespace Quillmoor::Platform {

namespace {

using namespace UI;

// Above every canvas of the game (its debug canvas sorts at 30000).
constexpr int kOverlaySortingOrder = 32000;

// A missing record, or one that is not an object, leaves the 5 seconds set here and logs a
// warning; a record without a duration keeps them too.
VideoClip LoadClip() {
    VideoClip clip;
    clip.name = StandInAdBackend::ClipRecord;
    clip.duration = 5.0;
    if (auto json = Resources::TryLoadJson(StandInAdBackend::ClipRecord); json && json->is_object()) {
        clip.posterImage = json->value("posterImage", std::string());
        clip.duration = json->value("duration", clip.duration);
        clip.frameRate = json->value("frameRate", 30.0);
    } else {
        Diag::Warn("ads", std::string("stand-in clip record ") + StandInAdBackend::ClipRecord + " missing: a black clip plays");
    }
    return clip;
}

RectTransform& Node(SceneObject& parent, const char* name) { return EnsureRectTransform(parent.CreateChild(name)); }

TextLabel& Label(SceneObject& parent, const char* name, float size) {
    RectTransform& rt = Node(parent, name);
    rt.Stretch();
    auto& label = rt.sceneObject().AddComponent<TextLabel>();
    label.SetFontSize(size);
    label.SetColor(Color::White());
    label.SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
    label.SetDirection(TextDirection::LeftToRight);
    label.raycastTarget = false;
    return label;
}

// One view: the overlay's behaviour. It reports the view's end once and then removes its overlay.
class StandInAdView : public Component {
public:
    std::string adId;
    RewardedAdCallbacks callbacks;
    detail::AliveToken alive;
    VideoPlayer* player = nullptr;
    TextLabel* countdown = nullptr;
    UI::Image* picture = nullptr;

    void Skip() { Finish(false); }

    static inline StandInAdView* active = nullptr;

protected:
    void Awake() override { active = this; }
    void OnDestroy() override {
        // The test matters when an onClosed callback shows the next ad at once: the new view is
        // then active, and the old one's destruction must not clear it.
        if (active == this) active = nullptr;
    }
    void Update() override {
        if (done_ || !player) return;
        double left = std::max(0.0, player->length() - player->time());
        // Rounds up, so 3.8 seconds left shows 4. The 1e-6 keeps a rounding error such as
        // 3.0000000001 from showing 4 as well.
        countdown->SetText(std::to_string(static_cast<int>(std::ceil(left - 1e-6))));
    }

public:
    void OnStarted() {
        if (callbacks.onImpression) callbacks.onImpression(adId);
    }
    // Takes the first frame that has a texture and ignores later ones. Until then the picture is a
    // plain sprite tinted black; the white tint lets the texture show in its own colours.
    void OnFrame() {
        if (!picture || shown_ || !player || !player->texture()) return;
        shown_ = true;
        picture->SetSprite(UiSprite::FromImage(*player->texture()));
        picture->SetColor(Color::White());
    }
    // Skip, the clip's end and a player error all end here. done_ lets the first through and drops
    // the rest, so a reward cannot come twice or follow a skip.
    void Finish(bool watched) {
        if (done_) return;
        done_ = true;
        // Cleared before the callbacks run, so a callback can show another ad at once without
        // being refused because of this view.
        if (active == this) active = nullptr;
        // alive, callbacks and adId are still read after this call, so it relies on the component
        // outliving Finish.
        Destroy(sceneObject());
        // The backend may be gone by now (the app swapped it); its views then say nothing.
        if (!alive || !*alive) return;
        auto cb = callbacks;
        if (watched) {
            if (cb.onRewarded) cb.onRewarded(adId);
            if (cb.onClosed) cb.onClosed(adId, AdCompletionState::Completed);
        } else if (cb.onClosed) {
            cb.onClosed(adId, AdCompletionState::Skipped);
        }
    }

private:
    bool done_ = false;
    bool shown_ = false;
};

// Builds the widgets, then the view that points to them, then the player. Play comes last, when
// the handlers are subscribed, so they miss no event.
void BuildOverlay(const std::string& adId, RewardedAdCallbacks callbacks, const detail::AliveToken& alive) {
    SceneObject& root = SceneObject::Create(StandInAdBackend::OverlayName);
    DontDestroyOnLoad(root);
    EnsureRectTransform(root);
    AddScreenCanvas(root, kOverlaySortingOrder);
    if (!EventSystem::current()) root.CreateChild("EventSystem").AddComponent<EventSystem>();

    auto plain = UiSprite::White();
    // The backdrop takes every touch: nothing of the game under the clip can be pressed.
    RectTransform& backdrop = Node(root, "Backdrop");
    backdrop.Stretch();
    auto& dark = backdrop.sceneObject().AddComponent<UI::Image>();
    dark.SetSprite(plain);
    dark.SetColor({0, 0, 0, 1});

    RectTransform& frame = Node(root, "Clip");
    frame.Stretch();
    auto& picture = frame.sceneObject().AddComponent<UI::Image>();
    picture.SetSprite(plain);
    picture.SetColor({0, 0, 0, 1});
    picture.SetPreserveAspect(true);
    picture.raycastTarget = false;

    RectTransform& badge = Node(root, "Countdown");
    badge.SetAnchors({0, 1}, {0, 1});
    badge.SetPivot({0, 1});
    badge.SetSizeDelta({96, 96});
    badge.SetAnchoredPosition({24, -24});
    auto& badgeBack = badge.sceneObject().AddComponent<UI::Image>();
    badgeBack.SetSprite(plain);
    badgeBack.SetColor({0, 0, 0, 0.6f});
    badgeBack.raycastTarget = false;
    TextLabel& countdown = Label(badge.sceneObject(), "Seconds", 44);

    RectTransform& skip = Node(root, "Skip");
    skip.SetAnchors({1, 1}, {1, 1});
    skip.SetPivot({1, 1});
    skip.SetSizeDelta({180, 80});
    skip.SetAnchoredPosition({-24, -24});
    auto& skipBack = skip.sceneObject().AddComponent<UI::Image>();
    skipBack.SetSprite(plain);
    skipBack.SetColor({0.1f, 0.1f, 0.1f, 0.8f});
    auto& skipButton = skip.sceneObject().AddComponent<Button>();
    Label(skip.sceneObject(), "Label", 34).SetText("Skip");

    auto& view = root.AddComponent<StandInAdView>();
    view.adId = adId;
    view.callbacks = std::move(callbacks);
    view.alive = alive;
    view.countdown = &countdown;
    view.picture = &picture;
    // The handlers keep a Ref and ask it each time, so an event that arrives after the view is
    // gone does nothing.
    Ref<StandInAdView> viewRef(&view);
    skipButton.onClick.Subscribe([viewRef] {
        if (auto* v = viewRef.Get()) v->Skip();
    });

    auto& player = root.AddComponent<VideoPlayer>();
    player.clip = LoadClip();
    player.useUnscaledTime = true;
    view.player = &player;
    countdown.SetText(std::to_string(static_cast<int>(std::ceil(player.clip->duration))));
    player.started.Subscribe([viewRef](VideoPlayer&) {
        if (auto* v = viewRef.Get()) v->OnStarted();
    });
    player.frameReady.Subscribe([viewRef](VideoPlayer&, long) {
        if (auto* v = viewRef.Get()) v->OnFrame();
    });
    player.loopPointReached.Subscribe([viewRef](VideoPlayer&) {
        if (auto* v = viewRef.Get()) v->Finish(true);
    });
    player.errorReceived.Subscribe([viewRef](VideoPlayer&, const std::string&) {
        // A clip that cannot play still ends the view as watched: the player waited for nothing.
        if (auto* v = viewRef.Get()) v->Finish(true);
    });
    player.Play();
}

}  // namespace

// Silences waiting answers and the end of a running view. That view's overlay stays until its clip
// ends or Skip is pressed.
StandInAdBackend::~StandInAdBackend() { *alive_ = false; }

void StandInAdBackend::RequestRewardedAd(const std::string& placementId, LoadSuccess onSuccess, LoadFailure onFailure) {
    (void)onFailure;
    // A first request for placement "abcdefgh" gives standin-1-abcdef; a shorter placement is
    // taken whole. The counter alone keeps ids unique.
    std::string adId = "standin-" + std::to_string(++next_) + "-" + placementId.substr(0, 6);
    loaded_.insert(adId);
    AdDelay delay;
    delay.milliseconds = LoadDelaySeconds * 1000.0;
    ScheduleAdAnswer(delay, alive_, [onSuccess, adId] {
        if (onSuccess) onSuccess(adId);
    });
}

void StandInAdBackend::ShowRewardedAd(const std::string& adId, RewardedAdCallbacks callbacks) {
    // Captures by reference because it is called only within this function; the inner closure
    // copies callbacks and adId, since it runs a frame later.
    auto failLater = [this, &callbacks, &adId](std::string message) {
        ScheduleAdAnswer(AdDelay{}, alive_, [callbacks, adId, message] {
            if (callbacks.onFailed) callbacks.onFailed(adId, message);
        });
    };
    // Erasing is the check: an unknown or used id erases nothing. It comes before the active test,
    // so an id refused because another ad is playing is used up too.
    if (!loaded_.erase(adId)) {
        failLater("ad " + adId + " is not loaded");
        return;
    }
    if (StandInAdView::active) {
        failLater("another ad is playing");
        return;
    }
    BuildOverlay(adId, std::move(callbacks), alive_);
}

SceneObject* StandInAdBackend::ActiveOverlay() {
    return StandInAdView::active ? &StandInAdView::active->sceneObject() : nullptr;
}

// Presses the real button, so the call takes the path of a touch: onClick, Skip, then
// Finish(false). The child's name must match the one given in BuildOverlay.
bool StandInAdBackend::PressSkip() {
    auto* overlay = ActiveOverlay();
    if (!overlay) return false;
    auto* skip = overlay->FindChild("Skip");
    if (!skip) return false;
    if (auto* button = skip->GetComponent<Button>()) {
        button->Press();
        return true;
    }
    return false;
}

}  // namespace Quillmoor::Platform
