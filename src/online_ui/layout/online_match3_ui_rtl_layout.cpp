// The online screens' right-to-left labels: plain labels get a "<name>_RTL" twin beside them
// (an authored one is reused), the matchmaking, error and turn labels are upgraded once, and the
// in-match labels and player cards are made and pinned where the match display expects them.

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "online/names/online_match3_rtl_label.h"
#include "online/online_match3_controller.h"
#include "online_ui/controller/online_match3_screen_manager.h"
#include "online_ui/controller/online_match3_ui_controller.h"
#include "online_ui/search/online_matchmaking_screen.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/outline.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/util/diag.h"

namespace Quillmoor::OnlineUi {

namespace {

namespace RtlUi = Platform::UI;

// Stands in for a label colour that is almost fully transparent (see StyleRtlLabel), and is the
// colour given to right-to-left labels that already exist.
constexpr Platform::Color RtlLayoutTitleColor{1, 1, 1, 1};
constexpr Platform::Color RtlLayoutSubtitleColor{0.78f, 0.84f, 0.92f, 1};
constexpr float RtlMatchmakingTitleFontSize = 52;
constexpr float RtlMatchmakingSubtitleFontSize = 38;
constexpr float RtlMatchmakingDetailFontSize = 34;
constexpr const char* RtlFontMissingWarning =
    "[OnlineMatch3] Rtl Ui Font is not assigned on OnlineMatch3UiController.";

// Adds the rect component when the object has none, so callers can lay out a newly created object
// without a null check.
RtlUi::RectTransform& RtlRectOf(Platform::SceneObject& o) {
    if (auto* r = o.GetComponent<RtlUi::RectTransform>()) return *r;
    return o.AddComponent<RtlUi::RectTransform>();
}

// Depth first under root (root and hidden objects included).
void RtlWalk(Platform::SceneObject& root, const std::function<void(Platform::SceneObject&)>& fn) {
    // The parent is handled before its children, and childCount is read again after each child. A
    // callback may therefore hide objects, but must not add or remove siblings that were already
    // passed, or the index would skip or repeat one.
    fn(root);
    for (std::size_t i = 0; i < root.childCount(); ++i) RtlWalk(root.GetChild(i), fn);
}

// A null ancestor gives false: with no authored screen, every object counts as outside it, so the
// label searches below take in the whole panel.
bool RtlIsInside(const Platform::SceneObject& o, const Platform::SceneObject* ancestor) {
    return ancestor && o.IsChildOf(*ancestor);
}

// Compares the object's own flag, not whether its parents are active, and skips the call when
// nothing changes. Null is accepted.
void RtlSetActive(Platform::SceneObject* o, bool active) {
    if (o && o->activeSelf() != active) o->SetActive(active);
}

// Reuses the component when the object has one, so the switches already set on it are kept.
Online::OnlineMatch3RtlLabel& RtlSwitchesOf(Platform::SceneObject& o) {
    if (auto* c = o.GetComponent<Online::OnlineMatch3RtlLabel>()) return *c;
    return o.AddComponent<Online::OnlineMatch3RtlLabel>();
}

}  // namespace

// Direction is the sole test; the name plays no part. A left-to-right label that happens to be
// called "Status_RTL" does not count as a twin.
bool OnlineMatch3UiController::IsRtlLabel(const RtlUi::TextLabel& label) {
    return label.direction() == Platform::TextDirection::RightToLeft;
}

// ---- rect helpers ----

void OnlineMatch3UiController::StretchPanelToFullScreen(Platform::SceneObject* panel) {
    if (!panel) return;
    auto* r = panel->GetComponent<RtlUi::RectTransform>();
    if (r) r->Stretch();
}

// The scale belongs to the scene object and not to the rect, so it is copied separately. Parent
// and sibling order are left to the caller.
void OnlineMatch3UiController::CopyRectTransform(const RtlUi::RectTransform& from, RtlUi::RectTransform& to) {
    to.SetAnchors(from.anchorMin(), from.anchorMax());
    to.SetPivot(from.pivot());
    to.SetAnchoredPosition(from.anchoredPosition());
    to.SetSizeDelta(from.sizeDelta());
    to.sceneObject().SetLocalScale(from.sceneObject().localScale());
}

// Raises each side to a minimum without shrinking anything: 300 x 40 becomes 1000 x 72, while 1200
// x 60 becomes 1200 x 72. Run it after CopyRectTransform, which would overwrite the result.
void OnlineMatch3UiController::EnlargeLabelRect(RtlUi::RectTransform& rect) {
    const Platform::Vector2 size = rect.sizeDelta();
    rect.SetSizeDelta({std::max(size.x, 1000.0f), std::max(size.y, 72.0f)});
}

// Anchor and pivot are both the top right corner, so the offsets are measured from the parent's
// corner: negative X moves left and negative Y moves down. Mind the parameter order, Y before X
// and height before width.
void OnlineMatch3UiController::PinToTopRight(RtlUi::TextLabel* label, float offsetY, float offsetX, float height,
                                             float width) {
    if (!label) return;
    RtlUi::RectTransform& r = RtlRectOf(label->sceneObject());
    r.SetAnchors({1, 1}, {1, 1});
    r.SetPivot({1, 1});
    r.SetAnchoredPosition({offsetX, offsetY});
    r.SetSizeDelta({width, height});
    label->SetAlignment(RtlUi::HorizontalAlign::Right, RtlUi::VerticalAlign::Top);
}

void OnlineMatch3UiController::PinTurnStatusTopCenter(RtlUi::RectTransform* rect) {
    auto* game = inGamePanel.Get();
    // With a screen manager present the label keeps the place it has; this pin is for the layout
    // without one.
    if (!rect || screenManager || !game) return;
    Platform::SceneObject& o = rect->sceneObject();
    // Pinned every frame by the match display: only a real move re-measures the labels.
    const Platform::Vector2 top{0.5f, 1}, at{0, -22}, size{560, 56};
    const bool moved = o.parent() != game || !(rect->anchorMin() == top) || !(rect->anchorMax() == top) ||
                       !(rect->pivot() == top) || !(rect->anchoredPosition() == at) || !(rect->sizeDelta() == size);
    // A change of parent already counts as moved, so the rect is written in full below whatever
    // the new parent did to it.
    if (o.parent() != game) o.SetParent(game, false);
    // Done before the early return, so the label is raised on each call even when its rect has not
    // changed.
    RaiseInGameLayer(&o);
    if (!moved) return;
    rect->SetAnchors(top, top);
    rect->SetPivot(top);
    rect->SetAnchoredPosition(at);
    rect->SetSizeDelta(size);
    // The cached measurements no longer match the new rect, so they are marked stale. Doing this
    // on unmoved frames as well would force a new measurement every frame.
    hudBaselinesCached = false;
}

// All four values are insets that count inward from the parent's edges. The maximum offset is
// taken from the top right corner, hence the negated right and top: insets of 24, 56, 24, 16 give
// a minimum of (24, 16) and a maximum of (-24, -56).
void OnlineMatch3UiController::StretchRectInParent(RtlUi::RectTransform* rect, float left, float top, float right,
                                                   float bottom) {
    if (!rect) return;
    rect->SetAnchors({0, 0}, {1, 1});
    rect->SetPivot({0.5f, 0.5f});
    rect->SetOffsetMin({left, bottom});
    rect->SetOffsetMax({-right, -top});
}

// A strip along the top edge, inset 24 at both sides, from 8 to 52 below the edge and so 44 high.
// PinHelpBodyLabel starts at 56, which leaves a gap of 4; change the two together.
void OnlineMatch3UiController::PinHelpTitleLabel(RtlUi::RectTransform* rect) {
    if (!rect) return;
    rect->SetAnchors({0, 1}, {1, 1});
    rect->SetPivot({0.5f, 1});
    rect->SetOffsetMin({24, -52});
    rect->SetOffsetMax({-24, -8});
}

// Fills the parent below the title strip: 24 in from the sides, 16 up from the bottom and 56 down
// from the top.
void OnlineMatch3UiController::PinHelpBodyLabel(RtlUi::RectTransform* rect) {
    if (!rect) return;
    rect->SetAnchors({0, 0}, {1, 1});
    rect->SetPivot({0.5f, 0.5f});
    rect->SetOffsetMin({24, 16});
    rect->SetOffsetMax({-24, -56});
}

void OnlineMatch3UiController::ApplyTextOutline(RtlUi::TextLabel* label) {
    if (!label) return;
    // An outline already on the object is reused, so repeated calls do not stack several of them.
    auto* outline = label->GetComponent<RtlUi::Outline>();
    if (!outline) outline = &label->sceneObject().AddComponent<RtlUi::Outline>();
    outline->effectColor = {0, 0, 0, 0.9f};
    outline->effectDistance = {2, -2};
}

// ---- right-to-left labels ----

void OnlineMatch3UiController::StyleRtlLabel(RtlUi::TextLabel* label, float fontSize, Platform::Color color) {
    // Without the right-to-left font nothing is styled, size and colour included, and the label
    // stays as it was.
    if (!label || rtlUiFont.empty()) return;
    label->SetFont(rtlUiFont);
    label->SetFontSize(fontSize);
    label->SetBold(true);
    label->SetAlignment(RtlUi::HorizontalAlign::Center, RtlUi::VerticalAlign::Middle);
    // A label whose alpha is 0.01 or less would give an invisible twin, so it gets the opaque
    // title colour instead.
    label->SetColor(color.a <= 0.01f ? RtlLayoutTitleColor : color);
    label->raycastTarget = false;
    label->SetWrap(true);
    label->SetOverflow(RtlUi::TextOverflow::Overflow);
}

// Returns the right-to-left label to use in place of a plain one. In order of preference that is
// the label already known, an authored sibling named after the plain one, or a new object. It
// returns null when there is neither a known label nor a plain one, so callers must check the
// result.
RtlUi::TextLabel* OnlineMatch3UiController::UpgradeLabelToRtl(RtlUi::TextLabel* legacy, RtlUi::TextLabel* existing,
                                                               float fontSize) {
    // A known label is restyled in white where it stands. The plain label is neither read nor
    // hidden on this path, and the rect is not touched.
    if (existing) {
        StyleRtlLabel(existing, fontSize, RtlLayoutTitleColor);
        return existing;
    }
    if (!legacy) return nullptr;
    Platform::SceneObject& plain = legacy->sceneObject();
    Platform::SceneObject* parent = plain.parent();
    const std::string name = plain.name() + "_RTL";
    Platform::SceneObject* twin = nullptr;
    if (parent)
        for (std::size_t i = 0; i < parent->childCount() && !twin; ++i) {
            Platform::SceneObject& c = parent->GetChild(i);
            auto* label = c.GetComponent<RtlUi::TextLabel>();
            // Both name and direction must match: for "Status" this finds a right-to-left
            // "Status_RTL" under the same parent. The loop stops at the first hit, so a later
            // duplicate is ignored.
            if (c.name() == name && label && IsRtlLabel(*label)) twin = &c;
        }
    // Read before the new object joins the parent, so that the twin can take the plain label's
    // place among its siblings.
    const std::size_t index = plain.GetSiblingIndex();
    RtlSetActive(&plain, false);
    RtlUi::TextLabel* rtl = nullptr;
    if (twin) {
        rtl = twin->GetComponent<RtlUi::TextLabel>();
    } else {
        twin = &Platform::SceneObject::Create(name, parent);
        twin->SetLayer(plain.layer());
        if (parent) twin->SetSiblingIndex(index);
        rtl = &twin->AddComponent<RtlUi::TextLabel>();
        rtl->SetDirection(Platform::TextDirection::RightToLeft);
        // Text is copied just for a newly made twin; an authored one keeps its own wording.
        rtl->SetText(legacy->text());
        RtlSwitchesOf(*twin);
    }
    // Applies to authored twins too: their own rect is replaced by the plain label's and then
    // widened to the minimum size.
    if (auto* from = plain.GetComponent<RtlUi::RectTransform>()) {
        RtlUi::RectTransform& to = RtlRectOf(*twin);
        CopyRectTransform(*from, to);
        EnlargeLabelRect(to);
    }
    // The plain label's colour carries over here, unlike for a known label, which turns white.
    StyleRtlLabel(rtl, fontSize, legacy->color());
    return rtl;
}

// The object is made without a parent; the caller has to attach it and then pin its rect. Unlike
// the labels from StyleRtlLabel it is aligned top right and cuts off text that does not fit.
RtlUi::TextLabel& OnlineMatch3UiController::CreateRtlHelpLabel(std::string name, float fontSize, bool bold) {
    Platform::SceneObject& o = Platform::SceneObject::Create(std::move(name));
    if (auto* game = inGamePanel.Get()) o.SetLayer(game->layer());
    RtlRectOf(o);
    auto& label = o.AddComponent<RtlUi::TextLabel>();
    label.SetDirection(Platform::TextDirection::RightToLeft);
    // A missing font does not stop the label from being made; it just keeps the font it starts
    // with.
    if (!rtlUiFont.empty()) label.SetFont(rtlUiFont);
    label.SetFontSize(fontSize);
    label.SetBold(bold);
    label.SetColor(RtlLayoutSubtitleColor);
    label.SetAlignment(RtlUi::HorizontalAlign::Right, RtlUi::VerticalAlign::Top);
    label.SetWrap(true);
    label.SetOverflow(RtlUi::TextOverflow::Truncate);
    label.raycastTarget = false;
    auto& switches = RtlSwitchesOf(o);
    switches.persianShaping = true;
    switches.preserveNumbers = true;
    return label;
}

// Labels come back in hierarchy order, which matters because ResolveMatchmakingRtlFallbacks hands
// them out by position. Those under the authored screen are left out, as that screen looks after
// its own.
std::vector<RtlUi::TextLabel*> OnlineMatch3UiController::CollectLegacyMatchmakingRtlLabels(
    Platform::SceneObject* matchmakingPanel, Platform::SceneObject* authoredScreenRoot) {
    std::vector<RtlUi::TextLabel*> out;
    if (!matchmakingPanel) return out;
    RtlWalk(*matchmakingPanel, [&](Platform::SceneObject& o) {
        auto* label = o.GetComponent<RtlUi::TextLabel>();
        if (label && IsRtlLabel(*label) && !RtlIsInside(o, authoredScreenRoot)) out.push_back(label);
    });
    return out;
}

void OnlineMatch3UiController::ResolveMatchmakingRtlFallbacks() {
    Platform::SceneObject* screenRoot = matchmakingScreen ? &matchmakingScreen->sceneObject() : nullptr;
    const auto found = CollectLegacyMatchmakingRtlLabels(matchmakingPanel.Get(), screenRoot);
    // One cursor runs through all three fields, so no label is handed out twice. With labels A, B,
    // C and the status field already holding A, the timer gets B and the players line gets C. When
    // the labels run out, the remaining fields stay null.
    std::size_t next = 0;
    for (auto* field : {&matchmakingStatusRtl, &matchmakingTimerRtl, &matchmakingPlayersRtl}) {
        if (*field) continue;
        // Labels already taken by another field are skipped.
        while (next < found.size() &&
               (found[next] == matchmakingStatusRtl.Get() || found[next] == matchmakingTimerRtl.Get() ||
                found[next] == matchmakingPlayersRtl.Get()))
            ++next;
        if (next < found.size()) *field = found[next++];
    }
    if (!matchFoundStatusRtl)
        if (auto* panel = matchFoundPanel.Get())
            RtlWalk(*panel, [&](Platform::SceneObject& o) {
                auto* label = o.GetComponent<RtlUi::TextLabel>();
                // The walk cannot stop early, so the null test inside the callback is what keeps
                // the first label found and ignores later ones.
                if (!matchFoundStatusRtl && label && IsRtlLabel(*label)) matchFoundStatusRtl = label;
            });
}

void OnlineMatch3UiController::EnsureMatchmakingRtlTexts() {
    // The flag alone does not settle it: if the status label is gone, it is looked up again, and
    // if that fails the flag is cleared and the whole upgrade runs once more. The status label
    // stands for the whole group here.
    if (_matchmakingRtlApplied) {
        if (!matchmakingStatusRtl) {
            ResolveMatchmakingRtlFallbacks();
            WirePanelRefsIfMissing();
        }
        if (matchmakingStatusRtl) return;
        _matchmakingRtlApplied = false;
    }
    if (rtlUiFont.empty()) {
        // Said on every attempt while there is no right-to-left status label.
        Platform::Diag::Warn("OnlineMatch3", RtlFontMissingWarning);
        _matchmakingRtlApplied = true;
        return;
    }
    // The upgrades come before the fallback search, so a field with a plain label gets that
    // label's twin, and just the fields still empty take whatever is found in the panel.
    matchmakingStatusRtl =
        UpgradeLabelToRtl(matchmakingStatusText.Get(), matchmakingStatusRtl.Get(), RtlMatchmakingTitleFontSize);
    matchmakingTimerRtl =
        UpgradeLabelToRtl(matchmakingTimerText.Get(), matchmakingTimerRtl.Get(), RtlMatchmakingSubtitleFontSize);
    matchmakingPlayersRtl =
        UpgradeLabelToRtl(matchmakingPlayersText.Get(), matchmakingPlayersRtl.Get(), RtlMatchmakingDetailFontSize);
    matchFoundStatusRtl =
        UpgradeLabelToRtl(matchFoundStatusText.Get(), matchFoundStatusRtl.Get(), RtlMatchmakingSubtitleFontSize);
    ResolveMatchmakingRtlFallbacks();
    // With these cleared, the closing loop of SetLegacyMatchmakingLabelsVisible reaches the
    // right-to-left labels alone and does not switch a replaced plain label back on.
    matchmakingStatusText = nullptr;
    matchmakingTimerText = nullptr;
    matchmakingPlayersText = nullptr;
    matchFoundStatusText = nullptr;
    _matchmakingRtlApplied = true;
}

void OnlineMatch3UiController::EnsureMatchmakingPanelLayout() {
    if (_matchmakingLayoutApplied) return;
    _matchmakingLayoutApplied = true;
    EnsureFitsMenuCanvas();
    if (auto* panel = matchmakingPanel.Get()) {
        StretchPanelToFullScreen(panel);
        RtlWalk(*panel, [](Platform::SceneObject& o) {
            auto* label = o.GetComponent<RtlUi::TextLabel>();
            // Right-to-left labels are skipped; twins get their size in UpgradeLabelToRtl.
            if (!label || IsRtlLabel(*label)) return;
            RtlUi::RectTransform& r = RtlRectOf(o);
            const Platform::Vector2 size = r.sizeDelta();
            // At least 1160 x 80; larger labels keep their size.
            r.SetSizeDelta({std::max(size.x, 1280.0f - 120.0f), std::max(size.y, 80.0f)});
        });
    }
    for (auto* panel : {lobbyPanel.Get(), matchFoundPanel.Get(), inGamePanel.Get(), matchEndPanel.Get(), errorPanel.Get()})
        StretchPanelToFullScreen(panel);
}

// Switches the panel's own matchmaking lines on or off without touching the authored matchmaking
// screen. The walk over the panel needs that screen to exist; without it just the labels held in
// the fields are switched.
void OnlineMatch3UiController::SetLegacyMatchmakingLabelsVisible(bool visible) {
    auto* screen = matchmakingScreen.Get();
    if (auto* panel = matchmakingPanel.Get(); panel && screen) {
        Platform::SceneObject* screenRoot = &screen->sceneObject();
        RtlWalk(*panel, [&](Platform::SceneObject& o) {
            // A button's caption is not a matchmaking line: the cancel button keeps its text.
            if (o.GetComponent<RtlUi::TextLabel>() && !RtlIsInside(o, screenRoot) &&
                !o.GetComponentInParent<RtlUi::Button>(true))
                RtlSetActive(&o, visible);
        });
    }
    for (auto* label : {matchmakingStatusText.Get(), matchmakingTimerText.Get(), matchmakingPlayersText.Get(),
                        matchmakingStatusRtl.Get(), matchmakingTimerRtl.Get(), matchmakingPlayersRtl.Get()})
        if (label) RtlSetActive(&label->sceneObject(), visible);
}

void OnlineMatch3UiController::EnsureErrorRtlText() {
    // Both conditions are needed: as long as no label could be made, later calls try again
    // although the flag is set.
    if (_errorRtlApplied && errorTextRtl) return;
    errorTextRtl = UpgradeLabelToRtl(errorText.Get(), errorTextRtl.Get(), 26);
    if (auto* rtl = errorTextRtl.Get()) {
        rtl->SetAlignment(RtlUi::HorizontalAlign::Center, RtlUi::VerticalAlign::Middle);
        // Replaces the colour that the upgrade carried over from the plain label.
        rtl->SetColor(RtlLayoutSubtitleColor);
        errorText = nullptr;
    }
    _errorRtlApplied = true;
}

void OnlineMatch3UiController::EnsureInGameRtlTexts() {
    // A missing panel returns before the flag is set, so the work is done on a later call, once
    // the panel is there.
    if (_inGameRtlApplied || !inGamePanel) return;
    if (screenManager && turnStatusRtl) return;
    _inGameRtlApplied = true;
    if (rtlUiFont.empty()) {
        EnsureNotYourTurnCenterLabel();
        return;
    }
    turnStatusRtl = UpgradeLabelToRtl(turnStatusText.Get(), turnStatusRtl.Get(), 32);
    if (auto* rtl = turnStatusRtl.Get()) {
        // Must follow the upgrade, which gives the twin the plain label's rect, widened to at
        // least 1000 x 72; the pin then sets it to 560 x 56.
        PinTurnStatusTopCenter(&RtlRectOf(rtl->sceneObject()));
        rtl->SetAlignment(RtlUi::HorizontalAlign::Center, RtlUi::VerticalAlign::Middle);
        // StyleRtlLabel turned wrapping on. Off again here, the status stays on one line and runs
        // past its box rather than breaking into a second one.
        rtl->SetWrap(false);
        rtl->SetOverflow(RtlUi::TextOverflow::Overflow);
        turnStatusText = nullptr;
    }
    EnsureNotYourTurnCenterLabel();
    hudBaselinesCached = false;
}

// Puts a right-to-left label inside the plain counter's object and stops the plain one from
// drawing. The plain field is kept, so a lost child label can be built again on a later call.
void OnlineMatch3UiController::EnsurePersianTurnCounter() {
    auto* plain = turnCounterText.Get();
    if (_persianTurnCounterBuilt && turnCounterRtl) return;
    if (!plain) return;
    _persianTurnCounterBuilt = true;
    Platform::SceneObject& host = plain->sceneObject();
    Platform::SceneObject* o = host.FindChild("PersianTurnCounter");
    if (!o) {
        o = &host.CreateChild("PersianTurnCounter");
        o->SetLayer(host.layer());
    }
    auto* label = o->GetComponent<RtlUi::TextLabel>();
    if (!label) label = &o->AddComponent<RtlUi::TextLabel>();
    label->SetDirection(Platform::TextDirection::RightToLeft);
    if (!rtlUiFont.empty()) label->SetFont(rtlUiFont);
    label->SetAlignment(RtlUi::HorizontalAlign::Center, RtlUi::VerticalAlign::Middle);
    label->raycastTarget = false;
    // Size, weight and colour are taken from the plain counter once, when this label is built;
    // later changes to the plain one are not followed here.
    label->SetFontSize(plain->fontSize());
    label->SetBold(plain->bold());
    label->SetColor(plain->color());
    // Zero insets make the label cover the counter's rect exactly, so it follows any move or
    // resize of its host.
    StretchRectInParent(&RtlRectOf(*o), 0, 0, 0, 0);
    RtlSwitchesOf(*o);
    // The plain counter keeps its object (and its outline) but draws nothing itself.
    plain->SetEnabled(false);
    turnCounterRtl = label;
}

void OnlineMatch3UiController::EnsurePlayerNameHud() {
    auto* game = inGamePanel.Get();
    // Returns before anything is marked as done, so the cards are built on a later call once both
    // the panel and the font are there.
    if (!game || rtlUiFont.empty()) return;
    struct Slot {
        std::unique_ptr<OnlineMatch3InGamePlayerCornerView>* card;
        const char* name;
        bool left;
        int row;
    };
    // Two cards on each side: the local player and the opponent in row 0, the third and fourth in
    // row 1 beneath the same sides.
    for (const Slot& slot : {Slot{&localPlayerCorner, "LocalPlayerCornerHud", true, 0},
                             Slot{&opponentPlayerCorner, "OpponentPlayerCornerHud", false, 0},
                             Slot{&thirdPlayerCorner, "ThirdPlayerCornerHud", true, 1},
                             Slot{&fourthPlayerCorner, "FourthPlayerCornerHud", false, 1}}) {
        // A card that exists is kept; this test is what makes the per-frame call cheap.
        if (*slot.card) continue;
        *slot.card = std::make_unique<OnlineMatch3InGamePlayerCornerView>();
        (*slot.card)->EnsureBuilt(*game, slot.name, slot.left, rtlUiFont, game->layer(), slot.row);
    }
    // Looked up once: the match display calls this every frame.
    if (_legacyCornerLabelsLooked) return;
    _legacyCornerLabelsLooked = true;
    DisableLegacyCornerLabel(game, "LocalPlayerName", localPlayerNameRtl);
    DisableLegacyCornerLabel(game, "OpponentPlayerName", opponentPlayerNameRtl);
}

// Looks the label up by name unless the field already holds it, then hides its object. A
// left-to-right label under that name is left alone.
void OnlineMatch3UiController::DisableLegacyCornerLabel(Platform::SceneObject* parent, std::string_view objectName,
                                                        Platform::Ref<RtlUi::TextLabel>& cached) {
    if (!cached && parent)
        if (auto* o = FindByName(*parent, objectName))
            if (auto* label = o->GetComponent<RtlUi::TextLabel>(); label && IsRtlLabel(*label)) cached = label;
    if (auto* label = cached.Get()) RtlSetActive(&label->sceneObject(), false);
}

// Fills or hides the card of a further player. Without a session or a card nothing changes; an
// empty player ID hides the card, so an unused seat shows nothing.
void OnlineMatch3UiController::ApplyExtraCorner(OnlineMatch3InGamePlayerCornerView* corner, const std::string& playerId,
                                                Online::OnlineMatch3State& state, int targetScore) {
    auto* session = Controller();
    if (!corner || !session) return;
    if (playerId.empty()) {
        corner->SetVisible(false);
        return;
    }
    corner->SetVisible(true);
    // Score and turn are the displayed values from the session, not the raw ones in the state, so
    // the card agrees with what the board is currently showing.
    corner->Apply(FormatPlayerLabel(playerId, state), session->GetDisplayedScore(playerId), targetScore,
                  session->Names().ResolveHudAvatarForPlayer(playerId, state.LocalPlayerId),
                  playerId == session->DisplayedTurnPlayerId(), OpponentTurnColor, SubtitleColor);
}

}  // namespace Quillmoor::OnlineUi
