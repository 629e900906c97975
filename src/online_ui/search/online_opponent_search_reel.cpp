/*
 * Scrolls a strip of random avatars during a search, stops it on the confirmed opponent, and shows
 * the match-found message. BeginScroll takes the session id, builds the item pool if needed and
 * deals profiles; Update then moves the items at the speed UpdateSearchMotion sets.
 * SettleOnAvatarAsync takes over under the same session id: one tween slows the strip, the item
 * nearest the centre gets the opponent, and a second tween centres it. _scrolling and _settling
 * decide whether the frame update or the tween moves the items, and _settleTween holds whichever
 * tween is running.
 */
#include "online_ui/search/online_opponent_search_reel.h"

#include <algorithm>
#include <cmath>

#include "online/names/online_match3_player_display_names.h"
#include "online/names/online_match3_rtl_label.h"
#include "online/names/online_plain_text.h"
#include "online_ui/search/online_matchmaking_screen.h"
#include "platform/random/seeded_random.h"
#include "platform/scene/scene_object.h"
#include "platform/tasks/frame_scheduler.h"
#include "platform/time/time.h"
#include "platform/ui/rect_transform.h"

namespace Quillmoor::OnlineUi {

using namespace Platform;
using namespace Platform::UI;

namespace {
constexpr std::string_view PlaceholderName = "بازیکن";

// Adds the transform when it is missing, so callers can use the reference without a null check.
RectTransform& Rect(SceneObject& o) {
    if (auto* r = o.GetComponent<RectTransform>()) return *r;
    return o.AddComponent<RectTransform>();
}
}  // namespace

// Progress outside 0 to 1 is clamped, so the result stays between a and b. With a = 1, b = 0.2 and
// t = 0.25 the weight is 0.1875 - 0.03125 = 0.15625, giving 0.875.
float EaseInOutCurve(float a, float b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return a + (b - a) * (3 * t * t - 2 * t * t * t);
}

// ---- item ----

OnlineSearchAvatarItemView& OnlineSearchAvatarItemView::Build(SceneObject& parent, std::string name,
                                                              const std::string& font) {
    SceneObject& o = parent.CreateChild(std::move(name));
    o.SetLayer(parent.layer());
    Rect(o).SetSizeDelta({150, 90});
    auto& item = o.AddComponent<OnlineSearchAvatarItemView>();
    item.rtlFont = font;
    // The picture over its name, both within 45 of the item's height, so a settled item sits in
    // the middle of the reel's window.
    SceneObject& picture = o.CreateChild("Avatar");
    RectTransform& pictureRect = Rect(picture);
    pictureRect.SetSizeDelta({64, 64});
    pictureRect.SetAnchoredPosition({0, 10});
    auto& image = picture.AddComponent<UI::Image>();
    image.SetPreserveAspect(true);
    image.raycastTarget = false;
    item.avatarImage = &image;
    SceneObject& caption = o.CreateChild("Name");
    RectTransform& captionRect = Rect(caption);
    captionRect.SetSizeDelta({150, 24});
    captionRect.SetAnchoredPosition({0, -36});
    auto& label = caption.AddComponent<TextLabel>();
    label.SetDirection(TextDirection::RightToLeft);
    if (!font.empty()) label.SetFont(font);
    label.SetFontSize(18);
    label.SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
    label.SetOverflow(TextOverflow::Ellipsis);
    label.SetWrap(false);
    label.SetRichText(false);
    label.SetColor({1, 1, 1, 1});
    label.raycastTarget = false;
    auto& switches = caption.AddComponent<Online::OnlineMatch3RtlLabel>();
    switches.persianShaping = true;
    switches.preserveNumbers = true;
    // With the label assigned here, EnsureNameLabel returns it at once and does not search or
    // create one for a built item.
    item.nameText = &label;
    return item;
}

void OnlineSearchAvatarItemView::SetSprite(AvatarSprite sprite) {
    auto* image = avatarImage.Get();
    if (!image) return;
    // The sprite is tested before the next line moves it away. A null sprite switches the image
    // off, so no empty picture is drawn.
    image->SetEnabled(sprite != nullptr);
    image->SetSprite(std::move(sprite));
}

// Takes the assigned label first, then a right-to-left label already under the item, and creates
// one only when both are missing. Either find is stored in nameText, so the search runs once.
TextLabel& OnlineSearchAvatarItemView::EnsureNameLabel() {
    if (auto* label = nameText.Get()) return *label;
    for (auto* found : sceneObject().GetComponentsInChildren<TextLabel>(true))
        if (found->direction() == TextDirection::RightToLeft) {
            nameText = found;
            return *found;
        }
    // The names take the font of the search screen's own right-to-left lines.
    std::string font = rtlFont;
    // The item has no right-to-left label of its own at this point, so a match comes from
    // elsewhere on the screen. Its font wins over rtlFont, which stays in use when the item is not
    // under a screen or no such label exists.
    if (auto* screen = sceneObject().GetComponentInParent<OnlineMatchmakingScreenView>(true))
        for (auto* other : screen->sceneObject().GetComponentsInChildren<TextLabel>(true))
            if (other->direction() == TextDirection::RightToLeft) {
                font = other->font();
                break;
            }
    SceneObject& o = sceneObject().CreateChild("Name");
    o.SetLayer(sceneObject().layer());
    RectTransform& r = Rect(o);
    r.SetSizeDelta({170, 34});
    r.SetAnchoredPosition({0, -78});
    auto& label = o.AddComponent<TextLabel>();
    label.SetDirection(TextDirection::RightToLeft);
    if (!font.empty()) label.SetFont(font);
    label.SetFontSize(22);
    label.SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
    label.SetOverflow(TextOverflow::Ellipsis);
    label.SetWrap(false);
    label.SetColor({1, 1, 1, 1});
    label.raycastTarget = false;
    auto& switches = o.AddComponent<Online::OnlineMatch3RtlLabel>();
    switches.persianShaping = true;
    switches.preserveNumbers = true;
    nameText = &label;
    return label;
}

void OnlineSearchAvatarItemView::SetDisplayName(std::string_view name) {
    TextLabel& label = EnsureNameLabel();
    const bool blank = name.find_first_not_of(" \t\r\n") == std::string_view::npos;
    // An empty or whitespace-only name hides the label's object; the next name with visible text
    // shows it again.
    label.sceneObject().SetActive(!blank);
    label.SetRichText(false);
    // Names of other players are guarded before they are cut for display.
    label.SetText(Online::OnlineMatch3PlayerDisplayNames::FormatForDisplay(Online::OnlinePlainText::Guard(name)));
    Online::OnlineMatch3RtlLabel::Refresh(&label);
}

// ---- reel ----

float OnlineOpponentSearchReelView::ItemY(const OnlineSearchAvatarItemView& item) {
    auto* r = item.sceneObject().GetComponent<RectTransform>();
    return r ? r->anchoredPosition().y : item.sceneObject().localPosition().y;
}

void OnlineOpponentSearchReelView::ConfigureSprites(const std::vector<AvatarSprite>& pictures) {
    _deck.clear();
    // Null pictures are dropped here, so a drawn deck entry is a real picture and PickDeckSprite
    // returns null only for an empty deck.
    for (const auto& p : pictures)
        if (p) _deck.push_back(p);
}

AvatarSprite OnlineOpponentSearchReelView::PickDeckSprite() const {
    if (_deck.empty()) return nullptr;
    return _deck[static_cast<std::size_t>(AppRandom::Instance().Next(static_cast<std::int32_t>(_deck.size())))];
}

void OnlineOpponentSearchReelView::SetSearchProfile(OnlineSearchAvatarItemView& item) {
    if (auto* catalog = _catalog.get()) {
        auto pick = catalog->PickRandomProfile();
        // A profile without a picture borrows one from the deck but keeps its own name.
        item.SetSprite(pick.Avatar ? pick.Avatar : PickDeckSprite());
        item.SetDisplayName(pick.DisplayName);
        return;
    }
    item.SetSprite(PickDeckSprite());
    item.SetDisplayName(PlaceholderName);
}

void OnlineOpponentSearchReelView::EnsurePool() {
    // The pool is built once and kept for later searches, so a later change to poolSize or rtlFont
    // does not reach existing items. If content is missing the pool stays empty, and the next
    // BeginScroll tries again.
    if (!_items.empty()) return;
    SceneObject* parent = content.Get();
    if (!parent) return;
    for (int i = 0; i < poolSize; ++i) {
        auto& item = OnlineSearchAvatarItemView::Build(*parent, "SearchAvatarItem", rtlFont);
        item.sceneObject().SetLocalScale({1, 1, 1});
        Rect(item.sceneObject()).SetAnchoredPosition({0, itemSpacing * static_cast<float>(i)});
        item.SetSprite(PickDeckSprite());
        _items.emplace_back(&item);
    }
}

void OnlineOpponentSearchReelView::BeginScroll(int sessionId) {
    _sessionId = sessionId;
    _searchElapsed = 0;
    _currentSpeed = initialScrollSpeed;
    EnsurePool();
    // The flag is separate from the pointer because SetCatalog may be given null on purpose;
    // testing the pointer would load the default over that choice.
    if (!_catalogSet) {
        _catalog = Online::OnlineMatch3BotNameCatalog::LoadDefault();
        _catalogSet = true;
    }
    _scrolling = true;
    _settling = false;
    // The new session id and the cleared _settling are already in place here. Killing the tween
    // completes the task that a previous settle awaits, and its checks after the slowdown then
    // make it leave.
    KillSettleTween();
    for (std::size_t i = 0; i < _items.size(); ++i)
        if (auto* item = _items[i].Get()) {
            item->sceneObject().SetActive(true);
            // Items restart at 0, 100, 200 and so on up to 900 with the default spacing and pool
            // size, whatever positions the last search left them in.
            Rect(item->sceneObject()).SetAnchoredPosition({0, itemSpacing * static_cast<float>(i)});
            SetSearchProfile(*item);
        }
}

void OnlineOpponentSearchReelView::UpdateSearchMotion(float elapsedSeconds) {
    // Progress reports that arrive once the settle has begun are ignored; otherwise they would
    // overwrite the speed of the slowdown.
    if (!_scrolling || _settling) return;
    _searchElapsed = elapsedSeconds;
    // A reference time of zero or less goes straight to the slowest search speed and avoids the
    // division.
    const float t = searchSlowdownReferenceSeconds <= 0
                        ? 1.0f
                        : std::clamp(elapsedSeconds / searchSlowdownReferenceSeconds, 0.0f, 1.0f);
    const float f = std::clamp(EaseInOutCurve(1, 0.2f, t), 0.0f, 1.0f);
    // The curve ends at 0.2, not 0, so the search does not slow all the way to
    // minSearchScrollSpeed. With the defaults, 6 s gives f = 0.6 and 90 + 330 * 0.6 = 288; from 12
    // s on it is 90 + 330 * 0.2 = 156.
    _currentSpeed = minSearchScrollSpeed + (initialScrollSpeed - minSearchScrollSpeed) * f;
}

void OnlineOpponentSearchReelView::Update() {
    // Unscaled time keeps the reel moving when the game's time scale is slowed or paused.
    if (_scrolling && !_settling && !_items.empty()) StepScroll(Time::unscaledDeltaTime());
}

void OnlineOpponentSearchReelView::StepScroll(float dt) {
    if (dt <= 0 || _currentSpeed <= 0) return;
    // The length of the whole strip, 1000 with ten items at spacing 100. The floor of 1 keeps the
    // division below valid when the spacing is zero.
    const float span = std::max(1.0f, itemSpacing * static_cast<float>(_items.size()));
    for (auto& ref : _items) {
        auto* item = ref.Get();
        if (!item || !item->sceneObject().activeSelf()) continue;
        RectTransform& r = Rect(item->sceneObject());
        const Vector2 at = r.anchoredPosition();
        float y = at.y - _currentSpeed * dt;
        if (y <= wrapY) {
            // Items that wrap during the settle keep their profile; new random ones are dealt only
            // while the search runs.
            if (!_settling) SetSearchProfile(*item);
            // Moves the item up by whole strip lengths, which keeps the spacing between items even
            // after a long frame. With wrapY -70 and span 1000, y = -75 becomes 925, and y = -1200
            // needs two lengths and becomes 800. The 0.01 makes an item exactly at -70 move too,
            // since the ceiling would otherwise be 0.
            y += span * std::ceil((wrapY - y + 0.01f) / span);
        }
        r.SetAnchoredPosition({at.x, y});
    }
}

OnlineSearchAvatarItemView* OnlineOpponentSearchReelView::PickSettleItem() const {
    OnlineSearchAvatarItemView* best = nullptr;
    float bestDistance = 0;
    for (const auto& ref : _items) {
        auto* item = ref.Get();
        if (!item || !item->sceneObject().activeSelf()) continue;
        const float d = std::abs(ItemY(*item));
        // The strict comparison keeps the earlier pool item on a tie, such as 50 and -50. The
        // result is null when no item is active.
        if (!best || d < bestDistance) {
            best = item;
            bestDistance = d;
        }
    }
    return best;
}

// Finishing and killing the tween both complete the awaited task, so the caller resumes either way
// and is not told which happened. Callers that go on must check session, token and flags again.
// The tween is put in the slot before the wait, so KillSettleTween can end it.
Task<void> OnlineOpponentSearchReelView::RunTween(Tween& slot, Tween tween, CancellationToken token) {
    TaskCompletionSource<bool> done;
    tween.OnComplete([done]() mutable { done.TrySetResult(true); }).OnKill([done]() mutable { done.TrySetResult(false); });
    slot = tween;
    auto registration = token.Register([tween]() mutable { tween.Kill(); });
    co_await done.GetTask();
}

Task<void> OnlineOpponentSearchReelView::SettleOnAvatarAsync(AvatarSprite avatar, std::string displayName,
                                                             int sessionId, CancellationToken token) {
    // A reveal for an earlier search leaves the reel untouched.
    if (sessionId != _sessionId) co_return;
    Ref<OnlineOpponentSearchReelView> self(this);
    _scrolling = false;
    _settling = true;
    KillSettleTween();
    // Lifts a speed below the search minimum, such as 0 left by an earlier settle, so the strip
    // still rolls before it stops.
    const float startSpeed = std::max(_currentSpeed, minSearchScrollSpeed);
    auto stopTime = std::make_shared<float>(0);
    auto value = std::make_shared<float>(0);
    const float duration = decelerationDuration;
    // The tween runs from 0 to duration, so its value is the time in the slowdown and the
    // difference between two calls is the step for StepScroll. Starting at 156, the strip covers
    // about 156 * 1.15 / 2 = 90 units before it stops.
    Tween stop = Tweens::To<float>([value] { return *value; },
                                   [self, stopTime, startSpeed, duration, sessionId, token, value](float v) {
                                       *value = v;
                                       auto* reel = self.Get();
                                       if (!reel || reel->_sessionId != sessionId || token.IsCancellationRequested())
                                           return;
                                       const float dt = v - *stopTime;
                                       *stopTime = v;
                                       const float t = duration <= 0 ? 1.0f : std::clamp(v / duration, 0.0f, 1.0f);
                                       reel->_currentSpeed =
                                           std::max(0.0f, startSpeed * EaseInOutCurve(1, 0, t));
                                       reel->StepScroll(dt);
                                   },
                                   duration, duration)
                     .SetUpdate(true);
    co_await RunTween(_settleTween, stop, token);
    // The wait may have ended through a kill, and the component may be gone, so everything is
    // checked again before an item is given the opponent. StopScroll clears _settling, which ends
    // the settle here.
    if (!self || self->_sessionId != sessionId || token.IsCancellationRequested() || !self->_settling) co_return;
    if (auto* item = self->PickSettleItem()) {
        item->SetSprite(avatar);
        item->SetDisplayName(displayName);
        co_await self->SnapItemToCenterAsync(*item, sessionId, token);
        if (!self) co_return;
    }
    self->_settling = false;
    self->_currentSpeed = 0;
}

Task<void> OnlineOpponentSearchReelView::SnapItemToCenterAsync(OnlineSearchAvatarItemView& target, int sessionId,
                                                               CancellationToken token) {
    const float height = ItemY(target);
    // A target within half a unit counts as centred. Without a viewport the strip stays where it
    // stopped.
    if (!viewport || std::abs(height) <= 0.5f) co_return;
    Ref<OnlineOpponentSearchReelView> self(this);
    auto offset = std::make_shared<float>(0);
    Tween snap = Tweens::To<float>([offset] { return *offset; },
                                   [self, offset, sessionId](float v) {
                                       auto* reel = self.Get();
                                       // Items are moved by the change since the last call, not to
                                       // a fixed height, so the whole strip shifts together. If
                                       // the target stands at 30, the offset runs from 0 to -30
                                       // and its neighbour at 130 ends at 100.
                                       const float change = v - *offset;
                                       *offset = v;
                                       if (!reel || reel->_sessionId != sessionId) return;
                                       for (auto& ref : reel->_items)
                                           if (auto* item = ref.Get()) {
                                               RectTransform& r = Rect(item->sceneObject());
                                               r.SetAnchoredPosition(r.anchoredPosition() + Vector2{0, change});
                                           }
                                   },
                                   -height, settleSnapDuration)
                     .SetEase(Ease::OutCubic)
                     .SetUpdate(true);
    co_await RunTween(_settleTween, snap, token);
}

void OnlineOpponentSearchReelView::KillSettleTween() {
    _settleTween.Kill();
    _settleTween = {};
}

void OnlineOpponentSearchReelView::StopScroll() {
    // The flags are cleared before the kill, because the kill releases a waiting settle that reads
    // _settling.
    _scrolling = false;
    _settling = false;
    KillSettleTween();
}

void OnlineOpponentSearchReelView::HideReel() {
    StopScroll();
    sceneObject().SetActive(false);
}

// Only makes the reel visible; movement starts with BeginScroll.
void OnlineOpponentSearchReelView::ShowReel() { sceneObject().SetActive(true); }

// ---- match-found panel ----

void OnlineMatchFoundPanelView::Show(std::string_view message) {
    if (auto* r = root.Get()) r->SetActive(true);
    if (auto* label = statusText.Get()) {
        // Rich text is on: whoever composes the message guards the outside texts in it.
        label->SetRichText(true);
        label->SetText(std::string(message));
        Online::OnlineMatch3RtlLabel::Refresh(label);
    }
}

void OnlineMatchFoundPanelView::Hide() {
    if (auto* r = root.Get()) r->SetActive(false);
}

long long OnlineMatchFoundPanelView::HoldMilliseconds(float seconds) {
    // With the default rounding mode, 0.0625 s is 62.5 ms and gives 62, while 0.1875 s is 187.5 ms
    // and gives 188.
    return static_cast<long long>(std::nearbyint(static_cast<double>(seconds) * 1000.0));
}

// A caller that must tell a cancelled hold from a finished one has to check its token afterwards.
Task<void> OnlineMatchFoundPanelView::WaitHoldAsync(CancellationToken token) {
    const long long ms = HoldMilliseconds(holdSeconds);
    if (ms <= 0) co_return;
    try {
        co_await DelayRealtime(static_cast<double>(ms) / 1000.0, token);
    } catch (const TaskCanceled&) {
        // A cancelled hold ends like a finished one.
    }
}

}  // namespace Quillmoor::OnlineUi
