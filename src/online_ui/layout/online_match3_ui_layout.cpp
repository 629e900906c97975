// The online screens' run-time layout: the controller finds its panels and labels by name, takes
// its own overlay canvas, styles the built-in panels and builds what the match display needs.
// Every step checks its flag or its object first, so a later call repeats nothing.

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>

#include "online/names/online_match3_rtl_label.h"
#include "online_ui/controller/online_match3_screen_manager.h"
#include "online_ui/controller/online_match3_ui_controller.h"
#include "online_ui/layout/online_match3_polish.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/outline.h"
#include "platform/ui/rect_transform.h"
#include "platform/util/diag.h"

namespace Quillmoor::OnlineUi {

using namespace Platform;
using namespace Platform::UI;

namespace {
constexpr std::string_view LogCategory = "OnlineMatch3";
const Color PanelBg{0.06f, 0.08f, 0.12f, 0.94f};
const Color PrimaryBtn{0.18f, 0.52f, 0.92f, 1};
const Color SecondaryBtn{0.22f, 0.26f, 0.34f, 1};
const Color TitleColor{1, 1, 1, 1};
const Color SubtitleColor{0.78f, 0.84f, 0.92f, 1};
const Color UrgentTimerColor{1, 0.22f, 0.18f, 1};

// Alpha is scaled with the colour and nothing is clamped: PrimaryBtn at 0.88 gives about {0.158,
// 0.458, 0.810, 0.88}.
Color Scaled(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a * k}; }

// Callers can rely on getting a rect, because one is added when the object has none.
RectTransform& Rect(SceneObject& o) {
    if (auto* r = o.GetComponent<RectTransform>()) return *r;
    return o.AddComponent<RectTransform>();
}

void Stretch(SceneObject& o) {
    RectTransform& r = Rect(o);
    r.Stretch();
    r.SetPivot({0.5f, 0.5f});
}

bool ContainsIgnoringCase(std::string_view text, std::string_view part) {
    auto lower = [](std::string_view s) {
        std::string out(s);
        // The cast to unsigned char matters: std::tolower is undefined for negative values, which
        // bytes of non-ASCII names can be where char is signed.
        for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return out;
    };
    return lower(text).find(lower(part)) != std::string::npos;
}

// Depth first under root (root included, hidden ones too).
template <typename Fn>
bool Walk(SceneObject& root, Fn&& fn) {
    // A true from fn ends the whole walk, not just this branch; false goes on into the children.
    // Callers that want to visit everything therefore return false throughout.
    if (fn(root)) return true;
    for (std::size_t i = 0; i < root.childCount(); ++i)
        if (Walk(root.GetChild(i), fn)) return true;
    return false;
}

// Right-to-left labels count as absent here, so the searches below never hand one to a field meant
// for plain text, nor overwrite its text or font through StyleButton.
TextLabel* LayoutPlainLabelOf(SceneObject& o) {
    auto* label = o.GetComponent<TextLabel>();
    return label && !OnlineMatch3UiController::IsRtlLabel(*label) ? label : nullptr;
}

TextLabel* FirstLabel(SceneObject* root) {
    if (!root) return nullptr;
    TextLabel* found = nullptr;
    // found is reassigned at every object visited, so it ends as null when the walk runs out
    // without a match.
    Walk(*root, [&](SceneObject& o) { return (found = LayoutPlainLabelOf(o)) != nullptr; });
    return found;
}

TextLabel* LabelNamed(SceneObject* root, std::string_view part) {
    if (!root) return nullptr;
    TextLabel* found = nullptr;
    Walk(*root, [&](SceneObject& o) {
        // The name and the label must be on the same object. A matching name without a plain label
        // does not stop the search, so a container called "ScoresRow" is passed over and the walk
        // goes on into its children.
        if (!ContainsIgnoringCase(o.name(), part)) return false;
        return (found = LayoutPlainLabelOf(o)) != nullptr;
    });
    return found;
}

// The plain UI font: the engine's default family.
constexpr std::string_view LayoutPlainUiFont = "";

void Style(TextLabel* label, float size, bool bold, Color color, bool centre) {
    if (!label) return;
    label->SetFont(std::string(LayoutPlainUiFont));
    label->SetFontSize(size);
    label->SetBold(bold);
    label->SetColor(color);
    // With centre false the label keeps whatever alignment it had, which is how the left-aligned
    // or separately aligned texts survive restyling.
    if (centre) label->SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
}

void StyleButton(Button* button, bool primary, std::string_view text) {
    if (!button) return;
    auto* image = button->sceneObject().GetComponent<UI::Image>();
    const Color base = primary ? PrimaryBtn : SecondaryBtn;
    if (image) {
        image->SetColor(base);
        // A target graphic that is already assigned is kept; the image only fills an empty slot.
        if (!button->targetGraphic()) button->SetTargetGraphic(image);
    }
    // Only primary buttons get their state colours replaced. Secondary ones change their base
    // image colour and keep the state colours they came with.
    if (primary) {
        button->colors.highlightedColor = Scaled(PrimaryBtn, 1.08f);
        button->colors.pressedColor = Scaled(PrimaryBtn, 0.88f);
        button->colors.disabledColor = {0.3f, 0.3f, 0.3f, 0.6f};
    }
    if (TextLabel* label = FirstLabel(&button->sceneObject())) {
        if (!text.empty()) label->SetText(std::string(text));
        Style(label, primary ? 26.0f : 22.0f, primary, TitleColor, true);
    }
    // The check keeps a second call from stacking two press motions that would both drive the same
    // scale.
    if (!button->GetComponent<OnlineMatch3ButtonPolish>()) button->sceneObject().AddComponent<OnlineMatch3ButtonPolish>();
}

// Keeps the first direct child of that name and destroys the later ones. They are gathered first
// and destroyed after the loop, because removing a child during the index walk would shift the
// rest and skip some.
void KeepFirstChildNamed(SceneObject& parent, std::string_view name) {
    bool seen = false;
    std::vector<SceneObject*> extra;
    for (std::size_t i = 0; i < parent.childCount(); ++i)
        if (SceneObject& c = parent.GetChild(i); c.name() == name) {
            if (seen) extra.push_back(&c);
            seen = true;
        }
    for (auto* c : extra) DestroyImmediate(*c);
}

// Looks at direct children only, unlike FindByName, which searches the whole subtree. A same-named
// object deeper down is not found here.
SceneObject* ChildNamed(SceneObject& parent, std::string_view name) {
    for (std::size_t i = 0; i < parent.childCount(); ++i)
        if (parent.GetChild(i).name() == name) return &parent.GetChild(i);
    return nullptr;
}
}  // namespace

// The match is exact, case included, and the first hit in depth-first order wins. The root itself
// can be the result.
SceneObject* OnlineMatch3UiController::FindByName(SceneObject& root, std::string_view name) {
    SceneObject* found = nullptr;
    Walk(root, [&](SceneObject& o) {
        if (o.name() != name) return false;
        found = &o;
        return true;
    });
    return found;
}

void OnlineMatch3UiController::WirePanelRefsIfMissing() {
    SceneObject& self = sceneObject();
    const std::array<std::pair<Ref<SceneObject>*, std::string_view>, 6> panels{{{&lobbyPanel, "LobbyPanel"},
                                                                                {&matchmakingPanel, "MatchmakingPanel"},
                                                                                {&matchFoundPanel, "MatchFoundPanel"},
                                                                                {&inGamePanel, "InGamePanel"},
                                                                                {&matchEndPanel, "MatchEndPanel"},
                                                                                {&errorPanel, "ErrorPanel"}}};
    // Only empty references are looked up, so a panel assigned beforehand stays even if another
    // object carries the expected name.
    for (auto& [ref, name] : panels)
        if (!*ref) *ref = FindByName(self, name);
    if (auto* mm = matchmakingPanel.Get(); mm && !matchmakingScreen)
        matchmakingScreen = mm->GetComponentInChildren<OnlineMatchmakingScreenView>(true);
    // The panel's loose labels are told apart by order alone: first status, second timer, third
    // player count. Reordering them in the hierarchy changes which field gets which label.
    if (auto* mm = matchmakingPanel.Get()) {
        SceneObject* screenObject = matchmakingScreen ? &matchmakingScreen->sceneObject() : nullptr;
        std::vector<TextLabel*> labels;
        Walk(*mm, [&](SceneObject& o) {
            if (&o == screenObject) return false;
            bool insideScreen = false;
            // Returning false for the screen object skips only that object, and the walk still
            // enters its children. This climb through the parents is what leaves out labels nested
            // inside the screen; without a screen object it does not run.
            for (SceneObject* p = &o; p && screenObject; p = p->parent()) insideScreen = insideScreen || p == screenObject;
            // Captions inside buttons are left out, otherwise the cancel button's text could be
            // taken for the status or timer line and shift the ones after it.
            if (auto* l = LayoutPlainLabelOf(o); l && !insideScreen && !o.GetComponentInParent<Button>(true))
                labels.push_back(l);
            return false;
        });
        // The indexes are fixed and do not move up for fields already set. With a status text
        // assigned and two labels found, the timer still takes labels[1], not labels[0].
        if (!matchmakingStatusText && labels.size() > 0) matchmakingStatusText = labels[0];
        if (!matchmakingTimerText && labels.size() > 1) matchmakingTimerText = labels[1];
        if (!matchmakingPlayersText && labels.size() > 2) matchmakingPlayersText = labels[2];
    }
    if (!matchFoundStatusText) matchFoundStatusText = FirstLabel(matchFoundPanel.Get());
    if (!matchEndTitleText) matchEndTitleText = FirstLabel(matchEndPanel.Get());
    if (!errorText) errorText = FirstLabel(errorPanel.Get());
    SceneObject* game = inGamePanel.Get();
    if (!game) return;
    // Names are tried before positions, so the placement rules below only fill what is still
    // empty.
    if (!turnStatusText) turnStatusText = LabelNamed(game, "TurnStatus");
    if (!turnCounterText) turnCounterText = LabelNamed(game, "TurnCounter");
    if (!scoresText) scoresText = LabelNamed(game, "Scores");
    if (!levelNameText) levelNameText = LabelNamed(game, "LevelName");
    // Unnamed labels by where they sit.
    for (std::size_t i = 0; i < game->childCount(); ++i) {
        SceneObject& c = game->GetChild(i);
        auto* label = LayoutPlainLabelOf(c);
        auto* r = c.GetComponent<RectTransform>();
        if (!label || !r) continue;
        const Vector2 min = r->anchorMin(), max = r->anchorMax(), pivot = r->pivot();
        // Labels anchored at the top centre are split by width: 960 wide becomes the turn status,
        // 240 the turn counter. A width from 400 up to 700 fits neither and is left alone.
        if (std::abs(min.x - 0.5f) <= 0.01f && std::abs(max.x - 0.5f) <= 0.01f && min.y > 0.9f) {
            const float width = r->sizeDelta().x;
            if (width >= 700) {
                if (!turnStatusText) turnStatusText = label;
            } else if (width < 400) {
                if (!turnCounterText) turnCounterText = label;
            }
        } else if (min.x < 0.01f && max.x < 0.01f && pivot.x < 0.01f) {
            // Labels anchored and pivoted at the left edge are split by height: at y = -16 it is
            // the level name, at y = -60 the scores. Exactly -40 counts as scores.
            if (r->anchoredPosition().y > -40) {
                if (!levelNameText) levelNameText = label;
            } else if (!scoresText) {
                scoresText = label;
            }
        } else if (min.x > 0.99f && max.x > 0.99f) {
            // Among right-anchored labels the first one in child order becomes the connection
            // text.
            if (!connectionText) connectionText = label;
        }
    }
}

void OnlineMatch3UiController::EnsureFitsMenuCanvas() {
    if (_menuCanvasLayoutApplied) return;
    // The flag is set before the work, so this runs once per controller even if the base step were
    // to call back into it.
    _menuCanvasLayoutApplied = true;
    OnlineMatch3UiControllerBase::EnsureFitsMenuCanvas();
    SceneObject& o = sceneObject();
    auto* raycaster = o.GetComponent<GraphicRaycaster>();
    if (!raycaster) raycaster = &o.AddComponent<GraphicRaycaster>();
    raycaster->SetEnabled(true);
    RectTransform& r = Rect(o);
    // Centre pivot, no offset and unit scale are set after the base step, so they override
    // whatever it or the authored object left behind.
    r.SetPivot({0.5f, 0.5f});
    r.SetAnchoredPosition({0, 0});
    o.SetLocalScale({1, 1, 1});
}

void OnlineMatch3UiController::ApplyVisualPolish() {
    // With a screen manager present the built-in panels are left unstyled. The flag stays unset in
    // that case, as the return comes before it.
    if (screenManager || _visualPolishApplied) return;
    _visualPolishApplied = true;
    for (auto* panel : {lobbyPanel.Get(), matchmakingPanel.Get(), matchFoundPanel.Get(), matchEndPanel.Get(),
                        errorPanel.Get()}) {
        if (!panel) continue;
        if (auto* image = panel->GetComponent<UI::Image>()) image->SetColor(PanelBg);
        // The fade component is added once per panel. The in-game panel is not in this list, so it
        // neither fades nor gets the panel background.
        if (!panel->GetComponent<OnlineMatch3PanelPolish>()) panel->AddComponent<OnlineMatch3PanelPolish>();
    }
    StyleButton(twoPlayersButton.Get(), true, "2 PLAYERS");
    StyleButton(fourPlayersButton.Get(), true, "4 PLAYERS");
    StyleButton(playAgainButton.Get(), true, "PLAY AGAIN");
    StyleButton(errorTryAgainButton.Get(), true, "TRY AGAIN");
    StyleButton(lobbyBackButton.Get(), false, "BACK");
    StyleButton(cancelMatchmakingButton.Get(), false, "لغو");
    StyleButton(matchEndBackButton.Get(), false, "BACK");
    StyleButton(errorBackButton.Get(), false, "BACK");
    Style(matchmakingStatusText.Get(), 36, true, TitleColor, true);
    Style(matchmakingTimerText.Get(), 26, false, SubtitleColor, true);
    Style(matchFoundStatusText.Get(), 28, true, TitleColor, true);
    Style(matchEndTitleText.Get(), 40, true, TitleColor, true);
    Style(errorText.Get(), 26, false, SubtitleColor, false);
    EnsureErrorRtlText();
    Style(matchEndScoresText.Get(), 24, false, SubtitleColor, false);
    Style(turnStatusText.Get(), 34, false, SubtitleColor, false);
    Style(turnCounterText.Get(), 28, false, SubtitleColor, false);
    Style(scoresText.Get(), 22, false, SubtitleColor, false);
    Style(levelNameText.Get(), 20, false, SubtitleColor, false);
    // Must come after Style has set the counter to 28, since this size is kept as the base. Read
    // earlier, it would hold the authored size instead.
    if (auto* counter = turnCounterText.Get()) turnCounterBaseFontSize = static_cast<int>(counter->fontSize());
    // Both labels were styled above as neither bold nor centred; this loop has the last word, so
    // it must stay after those calls.
    for (auto* label : {turnCounterText.Get(), turnStatusText.Get()})
        if (label) {
            label->SetBold(true);
            label->SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
        }
}

void OnlineMatch3UiController::EnsureInGameHudLayout() {
    SceneObject* game = inGamePanel.Get();
    if (_inGameHudLayoutApplied || !game) return;
    // Set only once the panel is known to exist. A call made before the panel is wired returns
    // without using up the single run.
    _inGameHudLayoutApplied = true;
    if (screenManager) {
        EnsurePlayerNameHud();
        return;
    }
    // Duplicates go before any lookup below, so the references taken afterwards point at the copy
    // that survives.
    for (std::string_view name :
         {"TurnHudBanner", "TurnHelpPanel", "PlayerStrip", "LocalPlayerCornerHud", "OpponentPlayerCornerHud"})
        KeepFirstChildNamed(*game, name);
    // The panel's own image covers the match area, so it is made invisible and also stops taking
    // pointer hits; alpha alone would not say anything about hits.
    if (auto* image = game->GetComponent<UI::Image>()) {
        image->SetAlpha(0);
        image->raycastTarget = false;
    }
    if (auto* banner = ChildNamed(*game, "TurnHudBanner")) {
        banner->SetActive(false);
        turnHudBanner = banner;
    }
    EnsureTurnHelpPanel();
    EnsureNotYourTurnCenterLabel();
    EnsurePlayerNameHud();
    // These two are switched off rather than destroyed, so their references stay usable and the
    // outline pass below can still reach them.
    for (auto* label : {levelNameText.Get(), scoresText.Get()})
        if (label) label->sceneObject().SetActive(false);
    PinToTopRight(connectionText.Get(), -8, -16, 28, 360);
    if (auto* counter = turnCounterText.Get()) {
        SceneObject& o = counter->sceneObject();
        // Anchors are measured against the parent, so the counter has to sit directly under the
        // in-game panel for the placement below to mean the top centre of the match screen.
        if (o.parent() != game) o.SetParent(game, false);
        RectTransform& r = Rect(o);
        r.SetAnchors({0.5f, 1}, {0.5f, 1});
        r.SetPivot({0.5f, 1});
        // The pivot is at the top edge, so the 36 high box spans from 4 to 40 below the panel's
        // top.
        r.SetAnchoredPosition({0, -4});
        r.SetSizeDelta({240, 36});
        counter->SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
    }
    if (auto* status = turnStatusText.Get()) {
        PinTurnStatusTopCenter(&Rect(status->sceneObject()));
        status->SetWrap(false);
        status->SetOverflow(TextOverflow::Truncate);
        status->SetAlignment(HorizontalAlign::Center, VerticalAlign::Top);
    }
    for (auto* label : {turnCounterText.Get(), levelNameText.Get(), scoresText.Get(), turnStatusText.Get()})
        ApplyTextOutline(label);
    // The labels have just been moved and resized, so baselines cached earlier no longer describe
    // them.
    hudBaselinesCached = false;
}

void OnlineMatch3UiController::EnsureTurnHelpPanel() {
    SceneObject* game = inGamePanel.Get();
    if (!game) return;
    SceneObject* panel = ChildNamed(*game, "TurnHelpPanel");
    if (panel) {
        // In a panel that already exists, a child is accepted only if it carries a right-to-left
        // label. A missing one is not created, and its field stays empty, which is why the steps
        // below check each field.
        auto rtlChild = [&](std::string_view name) -> TextLabel* {
            SceneObject* o = ChildNamed(*panel, name);
            auto* label = o ? o->GetComponent<TextLabel>() : nullptr;
            return label && IsRtlLabel(*label) ? label : nullptr;
        };
        if (!turnHelpTitle) turnHelpTitle = rtlChild("TurnHelpTitle");
        if (!turnHelpBody) turnHelpBody = rtlChild("TurnHelpBody");
    } else {
        panel = &game->CreateChild("TurnHelpPanel");
        panel->SetLayer(game->layer());
        auto& image = panel->AddComponent<UI::Image>();
        image.SetColor({0.04f, 0.06f, 0.10f, 0.88f});
        image.raycastTarget = false;
        TextLabel& title = CreateRtlHelpLabel("TurnHelpTitle", 36, true);
        // The label is made first and then moved under the help panel, without keeping its world
        // placement; its rect is pinned further down, relative to the new parent.
        title.sceneObject().SetParent(panel, false);
        TextLabel& body = CreateRtlHelpLabel("TurnHelpBody", 28, false);
        body.sceneObject().SetParent(panel, false);
        turnHelpTitle = &title;
        turnHelpBody = &body;
    }
    // Placement applies to found and built panels alike. The anchors span 4% to 96% of the width
    // and the size adds 0, so a 1000 wide parent gives a 920 wide strip, 200 high and 40 above the
    // bottom edge.
    RectTransform& r = Rect(*panel);
    r.SetAnchorMin({0.04f, 0});
    r.SetAnchorMax({0.96f, 0});
    r.SetPivot({0.5f, 0});
    r.SetAnchoredPosition({0, 40});
    r.SetSizeDelta({0, 200});
    if (auto* title = turnHelpTitle.Get()) {
        PinHelpTitleLabel(&Rect(title->sceneObject()));
        title->SetAlignment(HorizontalAlign::Center, VerticalAlign::Top);
    }
    if (auto* body = turnHelpBody.Get()) {
        PinHelpBodyLabel(&Rect(body->sceneObject()));
        body->SetAlignment(HorizontalAlign::Right, VerticalAlign::Top);
    }
    // Each call leaves the panel hidden, so calling this while the help is on screen would close
    // it.
    panel->SetActive(false);
    turnHelpPanel = panel;
}

void OnlineMatch3UiController::EnsureNotYourTurnCenterLabel() {
    SceneObject* game = inGamePanel.Get();
    if (screenManager || !game) return;
    SceneObject* o = ChildNamed(*game, "NotYourTurnCenterLabel");
    if (!o) {
        o = &game->CreateChild("NotYourTurnCenterLabel");
        o->SetLayer(game->layer());
    }
    auto* label = o->GetComponent<TextLabel>();
    if (!label) label = &o->AddComponent<TextLabel>();
    // The first non-empty font wins: the configured one, then the turn status label's, then the
    // countdown's. If all are empty the label keeps the font it has.
    std::string font = rtlUiFont;
    if (font.empty() && turnStatusRtl) font = turnStatusRtl->font();
    if (font.empty() && countdownText) font = countdownText->font();
    if (!font.empty()) label->SetFont(font);
    label->SetDirection(TextDirection::RightToLeft);
    label->SetText(std::string(NotYourTurnMessage));
    label->SetFontSize(54);
    label->SetBold(true);
    label->SetColor(UrgentTimerColor);
    label->SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
    label->SetWrap(false);
    label->raycastTarget = false;
    // The companion component is reused when present, so repeated calls do not add a second one to
    // the same label.
    auto* rtl = o->GetComponent<Online::OnlineMatch3RtlLabel>();
    if (!rtl) rtl = &o->AddComponent<Online::OnlineMatch3RtlLabel>();
    rtl->persianShaping = true;
    rtl->preserveNumbers = true;
    RectTransform& r = Rect(*o);
    r.SetAnchorMin({0.5f, 0.5f});
    r.SetAnchorMax({0.5f, 0.5f});
    r.SetPivot({0.5f, 0.5f});
    r.SetAnchoredPosition({0, -32});
    r.SetSizeDelta({960, 120});
    // Built hidden. RefreshNotYourTurnCenterLabel is what turns it on.
    o->SetActive(false);
    notYourTurnCenterRtl = label;
}

void OnlineMatch3UiController::RefreshNotYourTurnCenterLabel() {
    auto* session = Controller();
    if (!session) return;
    // Built on first need. With a screen manager, or before the in-game panel exists, the build
    // returns without making a label, and the null check below ends the call.
    if (!notYourTurnCenterRtl) EnsureNotYourTurnCenterLabel();
    auto* label = notYourTurnCenterRtl.Get();
    if (!label) return;
    const bool show = session->ShouldShowNotYourTurnMessage();
    SceneObject& o = label->sceneObject();
    // The active state is written only when it changes, so frequent calls do not switch the object
    // on and off needlessly.
    if (o.activeSelf() != show) o.SetActive(show);
    // Text, colour and layer order matter only while the message shows, so a hidden label costs
    // nothing more.
    if (!show) return;
    if (label->text() != NotYourTurnMessage) label->SetText(std::string(NotYourTurnMessage));
    label->SetColor(UrgentTimerColor);
    RaiseInGameLayer(&o);
}

void OnlineMatch3UiController::EnsureCountdownOverlay() {
    // Both conditions are needed: if the panel reference is empty again, the flag alone must not
    // block a rebuild.
    if (_countdownBuilt && countdownPanel) return;
    _countdownBuilt = true;
    SceneObject& self = sceneObject();
    SceneObject* cover = ChildNamed(self, "CountdownOverlay");
    // An overlay that already exists is used as it stands, with no restyling and no hiding. Only a
    // newly built one is switched off at the end.
    if (!cover) {
        cover = &self.CreateChild("CountdownOverlay");
        cover->SetLayer(self.layer());
        Stretch(*cover);
        cover->AddComponent<UI::Image>().SetColor({0.02f, 0.04f, 0.08f, 0.82f});
        SceneObject& text = cover->CreateChild("CountdownText");
        text.SetLayer(self.layer());
        Stretch(text);
        auto& label = text.AddComponent<TextLabel>();
        if (!rtlUiFont.empty()) label.SetFont(rtlUiFont);
        label.SetDirection(TextDirection::RightToLeft);
        label.SetFontSize(96);
        label.SetColor(TitleColor);
        label.SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
        label.raycastTarget = false;
        text.AddComponent<Online::OnlineMatch3RtlLabel>();
        cover->SetActive(false);
    }
    countdownPanel = cover;
    // Looked up by name so that found and built overlays are wired the same way. Without a child
    // of that name, countdownText keeps its earlier value.
    if (auto* text = ChildNamed(*cover, "CountdownText")) countdownText = text->GetComponent<TextLabel>();
}

void OnlineMatch3UiController::EnsureMatchControls() {
    SceneObject* game = inGamePanel.Get();
    if (!game) return;
    const int layer = sceneObject().layer();
    if (!inputShield) {
        SceneObject& shield = game->CreateChild("InputShield");
        shield.SetLayer(layer);
        inputShield = &shield.AddComponent<UI::Image>();
    }
    // Runs for an assigned shield as well as a new one: it is stretched over the whole panel and
    // made fully transparent, so it has no visible trace.
    if (auto* shield = inputShield.Get()) {
        Stretch(shield->sceneObject());
        shield->SetAlpha(0);
    }
    if (!forfeitButton) {
        SceneObject& o = game->CreateChild("ForfeitButton");
        o.SetLayer(layer);
        RectTransform& r = Rect(o);
        // Anchors and pivot all sit at the bottom left corner, so the 200 by 56 button covers x 24
        // to 224 and y 24 to 80 of the panel.
        r.SetAnchorMin({0, 0});
        r.SetAnchorMax({0, 0});
        r.SetPivot({0, 0});
        r.SetAnchoredPosition({24, 24});
        r.SetSizeDelta({200, 56});
        auto& image = o.AddComponent<UI::Image>();
        image.SetColor({0.32f, 0.08f, 0.13f, 0.95f});
        auto& button = o.AddComponent<Button>();
        button.SetTargetGraphic(&image);
        TextLabel& label = CreateRtlHelpLabel("Label", 24, true);
        label.sceneObject().SetParent(&o, false);
        Stretch(label.sceneObject());
        label.SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
        forfeitButton = &button;
        forfeitLabel = &label;
    }
    // Dropping the old connection first keeps a single subscription however often this runs.
    // Otherwise a second call would make one click run OnForfeit twice.
    _forfeitClick.Disconnect();
    if (auto* b = forfeitButton.Get()) _forfeitClick = b->onClick.Subscribe([this] { OnForfeit(); });
    if (auto* label = forfeitLabel.Get()) label->SetText(std::string(ForfeitText));
}

void OnlineMatch3UiController::EnsureBoardTurnOverlayHost() {
    auto* session = Controller();
    if (boardTurnOverlay || !session) return;
    // The host goes under the session's object, not under this UI, so it follows that object's
    // lifetime and transform. Without a session nothing is made, and a later call can still build
    // it.
    SceneObject& host = session->sceneObject().CreateChild("BoardTurnOverlayHost");
    boardTurnOverlay = &host.AddComponent<Online::OnlineMatch3BoardTurnOverlay>();
}

// Lets touches pass through the match panel's decoration to what lies behind it. Only graphics
// present at the time of the call are changed, so parts added later need another call.
void OnlineMatch3UiController::EnsureInGamePanelPassthrough() {
    SceneObject* game = inGamePanel.Get();
    if (!game) return;
    SceneObject* shield = inputShield ? &inputShield->sceneObject() : nullptr;
    for (auto* graphic : game->GetComponentsInChildren<Graphic>(true)) {
        SceneObject& o = graphic->sceneObject();
        // The shield and anything belonging to a button keep their raycast setting. If they lost
        // it, the shield could not catch input and the forfeit button could not be pressed.
        if (&o == shield || o.GetComponentInParent<Button>(true)) continue;
        graphic->raycastTarget = false;
    }
}

}  // namespace Quillmoor::OnlineUi
