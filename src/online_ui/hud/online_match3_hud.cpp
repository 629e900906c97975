// The in-match display: every frame of the countdown, the match and its end the controller redraws
// the turn line, the turn timer, the players' cards, the board dimmer, the touch shield and the
// lost-connection box from the match state. Texts are written only when they change, so an
// unchanged frame shapes nothing.

#include <algorithm>
#include <cmath>
#include <string>

#include "online/names/online_match3_player_display_names.h"
#include "online/names/online_match3_rtl_label.h"
#include "online/online_match3_controller.h"
#include "online/online_match3_state.h"
#include "online/presentation/online_match3_camera_rig.h"
#include "online/presentation/online_match3_level_board.h"
#include "online/replay/online_turn_presenter.h"
#include "online_ui/controller/online_match3_ui_controller.h"
#include "online_ui/hud/online_hud_texts.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace Quillmoor::OnlineUi {

namespace {

namespace HudUi = Platform::UI;
using HudState = Online::OnlineMatch3State;

constexpr std::string_view HudPlaying = "playing";
constexpr std::string_view HudFinished = "finished";
constexpr std::string_view HudBotIdPrefix = "__bot_";
constexpr std::string_view HudBotLabelPrefix = "Bot ";
constexpr Platform::Color HudAmber{1, 0.85f, 0.2f, 1};
constexpr Platform::Color HudShieldTint{0.02f, 0.025f, 0.04f, 1};
constexpr Platform::Color HudReconnectBoxColor{0.035f, 0.045f, 0.075f, 0.96f};

// substr cuts the count to the text's length, so a text shorter than the prefix compares unequal
// instead of reading past its end.
bool HudStartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Strips ASCII white space at both ends and keeps inner spaces. A blank text gives an empty
// string, which callers use to move on to their next choice of name.
std::string HudTrim(std::string_view text) {
    const auto begin = text.find_first_not_of(" \t\r\n\f\v");
    if (begin == std::string_view::npos) return {};
    const auto end = text.find_last_not_of(" \t\r\n\f\v");
    return std::string(text.substr(begin, end - begin + 1));
}

// Replaces the first {0} and then the first {1}; a pattern without a slot comes back unchanged.
// Because {1} is searched after {0} is filled, the first value must not itself contain "{1}".
std::string HudFill(std::string_view pattern, std::string_view first, std::string_view second = {}) {
    std::string out(pattern);
    if (auto at = out.find("{0}"); at != std::string::npos) out.replace(at, 3, first);
    if (auto at = out.find("{1}"); at != std::string::npos) out.replace(at, 3, second);
    return out;
}

std::string HudDigits(int value) { return Online::OnlineMatch3RtlLabel::PersianDigits(std::to_string(value)); }

// Seconds left until a real-time deadline, taken up to the next whole second, never below 0.
int HudSecondsLeft(double deadline) {
    const double left = std::max(0.0, deadline - Platform::Time::realtimeSinceStartup());
    // 4.2 seconds left give 5, 0.3 give 1, and a passed deadline gives 0. The cap comes before the
    // cast because converting a double too large for int is undefined.
    return static_cast<int>(std::min(std::ceil(left), 1.0e6));
}

// Compares the object's own switch first, so refreshing an unchanged state makes no SetActive
// call.
void HudSetActive(Platform::SceneObject& o, bool active) {
    if (o.activeSelf() != active) o.SetActive(active);
}

void HudSetColor(HudUi::Graphic& g, Platform::Color c) {
    if (!(g.color() == c)) g.SetColor(c);
}

// The right-to-left label wins when both are set. The baseline, the text and the pulse all pick
// their label here, so they act on the same one.
HudUi::TextLabel* HudStatusLabel(OnlineMatch3UiController& ui) {
    if (auto* rtl = ui.turnStatusRtl.Get()) return rtl;
    return ui.turnStatusText.Get();
}

}  // namespace

// ---- the frame ----

void OnlineMatch3UiController::RefreshInGameHud(HudState& state) {
    // The reason is consumed here. Left in the state, it would push the end of the 2.5-second
    // notice forward on every refresh and the notice would not go away.
    if (state.LastTurnReason == "timeout") {
        state.LastTurnReason.clear();
        timesUpUntil = Platform::Time::time() + 2.5;
    }
    if (auto* label = levelNameText.Get()) HudSetActive(label->sceneObject(), false);
    // The order matters: the baselines must be read before the banner and timer rescale their
    // labels, and the turn change must be noticed before both, since they read the flash time it
    // sets.
    CacheHudBaselines();
    DetectTurnChange(state);
    RefreshTurnBanner(state);
    RefreshTurnTimer(state);
    RefreshTurnHelpPanel();
    RefreshPlayerNameHud(state);
    if (auto* label = scoresText.Get()) HudSetActive(label->sceneObject(), false);
    if (auto* label = connectionText.Get()) {
        auto* session = Controller();
        auto* network = session ? session->NetworkClient() : nullptr;
        // With no session or no network client the label also reads as reconnecting; only a
        // confirmed connection empties it.
        label->SetText(network && network->IsConnected() ? std::string() : std::string(HudTexts::Reconnecting));
    }
}

// Records the labels' own scale and font size once, before any pulse changes them. Reading them
// again later could take a swollen scale as the resting one, and the pulses would then build on
// each other.
void OnlineMatch3UiController::CacheHudBaselines() {
    if (hudBaselinesCached) return;
    hudBaselinesCached = true;
    if (auto* status = HudStatusLabel(*this)) turnStatusBaseScale = status->sceneObject().localScale();
    if (auto* counter = turnCounterText.Get()) {
        turnCounterBaseFontSize = static_cast<int>(counter->fontSize());
        turnCounterBaseScale = counter->sceneObject().localScale();
    }
}

// Follows the player whose turn is displayed, while the state's current player only has to be set.
// The displayed one can differ from it, and the flash has to match what the cards and the banner
// show.
void OnlineMatch3UiController::DetectTurnChange(HudState& state) {
    auto* session = Controller();
    if (!session || state.GamePhase != HudPlaying || state.CurrentPlayerId.empty()) return;
    const std::string shown = session->DisplayedTurnPlayerId();
    // The first player seen is only remembered, so the opening turn starts no flash; a later
    // change opens a 1.6-second window that the banner and the timer read.
    if (!_lastHudTurnPlayerId.empty() && _lastHudTurnPlayerId != shown)
        _turnChangeFlashUntil = static_cast<float>(Platform::Time::time() + 1.6);
    _lastHudTurnPlayerId = shown;
}

// ---- the turn line ----

void OnlineMatch3UiController::RefreshTurnBanner(HudState& state) {
    HudUi::TextLabel* label = HudStatusLabel(*this);
    auto* session = Controller();
    if (!label || !session) return;
    if (auto* rect = label->sceneObject().GetComponent<HudUi::RectTransform>()) PinTurnStatusTopCenter(rect);
    if (turnStatusRtl) label->SetAlignment(HudUi::HorizontalAlign::Center, HudUi::VerticalAlign::Middle);

    // The branches below are ranked and the first match wins: match end, lost connection, time-up
    // notice, pending forfeit, running move, and last the local player's own turn. Moving a branch
    // changes which text shows when several conditions hold.
    const double now = Platform::Time::time();
    const bool presenting = session->IsTurnPresentationActive();
    const bool allowed = session->CanAcceptLocalInput();
    std::string text;
    Platform::Color color = OpponentTurnColor;
    bool pulses = false;
    // A finished match is announced only after the last move's presentation has ended; until then
    // the branches below keep choosing the text.
    if (state.GamePhase == HudFinished && !presenting) {
        text = HudTexts::MatchOver;
        color = TitleColor;
    } else if (state.LocalConnectionLost || state.WaitingForReconnect) {
        const int left = HudSecondsLeft(state.ReconnectDeadline);
        // At 0 seconds the pause has no countdown left to show, so the text changes to waiting for
        // the server.
        text = left >= 1 ? HudFill(HudTexts::Paused, HudDigits(left)) : std::string(HudTexts::WaitingForServer);
        color = UrgentTimerColor;
    } else if (now < timesUpUntil) {
        text = HudTexts::TimeUp;
        color = UrgentTimerColor;
        pulses = true;
    } else if (!allowed && session->ForfeitRequested()) {
        text = HudTexts::ForfeitWait;
    } else if (!allowed && presenting) {
        auto* presenter = session->GetComponent<Online::OnlineTurnPresenter>();
        // A missing presenter and an empty title both end in the generic text, so the line is not
        // blank while a move is shown.
        text = presenter ? presenter->GetTurnPresentationTitle() : std::string();
        if (text.empty()) text = HudTexts::MoveRunning;
    } else if (!allowed && state.ServerWindowOpen()) {
        text = session->ShouldShowNotYourTurnMessage() ? HudTexts::OpponentsTurn : HudTexts::MoveRunning;
    } else if (!allowed) {
        // Input is refused although no move is presented and the server's window is closed, so the
        // text names whose turn is displayed and says that the move is still finishing.
        text = session->DisplayedTurnPlayerId() == state.LocalPlayerId ? HudTexts::YoursAwaitingMove
                                                                       : HudTexts::OpponentsAwaitingMove;
    } else if (state.TurnCountdownDisplay <= 0) {
        // Input is still allowed here but the local countdown has reached 0, so the player reads
        // that time is up instead of an invitation to move.
        text = HudTexts::TimeUp;
        color = UrgentTimerColor;
        pulses = true;
    } else {
        text = HudTexts::YourTurn;
        color = YourTurnColor;
        pulses = true;
    }
    SetTurnStatusDisplay(text, color, true);
    Platform::Vector3 scale = turnStatusBaseScale;
    // The absolute sine swells the label between 1 and 1.22 times its base scale, with a beat
    // every pi / 14, about 0.22 seconds, or some seven beats in the 1.6-second window. Outside the
    // window the base scale is written back, so no swell is left behind.
    if (pulses && now < _turnChangeFlashUntil)
        scale = turnStatusBaseScale * (1 + 0.22f * std::abs(std::sin(14 * static_cast<float>(now))));
    label->sceneObject().SetLocalScale(scale);
}

// Hiding returns before the text and colour are touched, so the label keeps its last content. When
// visible, the text is compared first because setting it again would shape the same line anew.
void OnlineMatch3UiController::SetTurnStatusDisplay(std::string_view text, Platform::Color color, bool visible) {
    HudUi::TextLabel* label = HudStatusLabel(*this);
    if (!label) return;
    HudSetActive(label->sceneObject(), visible);
    if (!visible) return;
    if (label->text() != text) label->SetText(std::string(text));
    HudSetColor(*label, color);
}

// ---- the timer ----

void OnlineMatch3UiController::RefreshTurnTimer(HudState& state) {
    // Works out text, colour, size and scale as locals starting from the resting values, then
    // writes them together at the end. A branch that leaves one alone therefore resets it, and
    // nothing from the last ten seconds carries over to the next turn.
    HudUi::TextLabel* counter = turnCounterText.Get();
    auto* session = Controller();
    if (!counter || !session) return;
    EnsurePersianTurnCounter();
    const double now = Platform::Time::time();
    std::string text;
    Platform::Color color = SubtitleColor;
    float size = static_cast<float>(turnCounterBaseFontSize);
    Platform::Vector3 scale = turnCounterBaseScale;
    if (state.GamePhase != HudPlaying) {
        // the defaults above
    } else if (!session->CanAcceptLocalInput()) {
        color = IsBotPlayer(state.CurrentPlayerId, state) ? BotTurnColor : OpponentTurnColor;
        // Forgets the last second, so the first number of the next own turn counts as new and
        // starts its pop even if it equals the last one shown.
        lastCountdownSecond = -1;
        size += 4;
        if (now < _turnChangeFlashUntil)
            scale = turnCounterBaseScale * (1 + 0.15f * std::abs(std::sin(14 * static_cast<float>(now))));
    } else {
        // Rounds up like the pause countdown, so 0 appears only when no time is left: 0.4 shows 1.
        // Negative values are raised to 0 first, and the cap keeps the cast in range.
        const int s = static_cast<int>(std::min(std::ceil(std::max(0.0f, state.TurnCountdownDisplay)), 1.0e6f));
        text = HudDigits(s);
        const double unscaled = Platform::Time::unscaledTime();
        // The start of each second's pop is kept in unscaled time, so a slowed or stopped game
        // clock does not freeze the animation halfway.
        if (s != lastCountdownSecond) {
            lastCountdownSecond = s;
            countdownTickAt = unscaled;
        }
        if (s <= 8) {
            // Blends from amber to the urgent colour over the last eight seconds: u is 0 at 8, 0.5
            // at 4 and 1 at 0.
            const float u = std::clamp((8 - s) * 0.125f, 0.0f, 1.0f);
            color = {HudAmber.r + u * (UrgentTimerColor.r - HudAmber.r), HudAmber.g + u * (UrgentTimerColor.g - HudAmber.g),
                     HudAmber.b + u * (UrgentTimerColor.b - HudAmber.b), 1};
            size = 34;
            // p runs from 0 to 1 in the 0.65 seconds after a tick and e eases it out by a cube: p
            // = 0.5 gives e = 0.875, so most of the shrinking happens early.
            const float p = static_cast<float>((unscaled - countdownTickAt) / 0.65);
            const float e = p < 0 ? 0 : 1 - std::pow(1 - std::clamp(p, 0.0f, 1.0f), 3.0f);
            // The pop starts larger as time runs out: 1.65 at 8 seconds, 1.75 at 4, 1.85 at 0. The
            // scale then falls from that peak to exactly the base at e = 1, and stays there until
            // the next tick.
            const float peak = 1.65f + 0.2f * (8 - s) * 0.125f;
            scale = turnCounterBaseScale * (peak + (1 - peak) * e);
        } else {
            color = NormalTimerColor;
        }
    }
    if (counter->text() != text) counter->SetText(std::move(text));
    HudSetColor(*counter, color);
    counter->SetFontSize(size);
    counter->sceneObject().SetLocalScale(scale);
}

void OnlineMatch3UiController::RefreshTurnHelpPanel() {
    if (!Controller()) return;
    if (auto* panel = turnHelpPanel.Get()) HudSetActive(*panel, false);
}

// ---- the cards ----

void OnlineMatch3UiController::RefreshPlayerNameHud(HudState& state) {
    auto* session = Controller();
    if (!inGamePanel || state.PlayerOrder.empty()) return;
    EnsurePlayerNameHud();
    if (!localPlayerCorner || !opponentPlayerCorner || !session) return;
    // Holds pointers into PlayerOrder, valid only while that list is unchanged, so they are used
    // within this call. List order decides the cards: the first other player gets the opponent
    // card, the next two the extra corners.
    std::vector<const std::string*> others;
    for (const std::string& id : state.PlayerOrder)
        if (id != state.LocalPlayerId) others.push_back(&id);
    // Static so that references to it stay valid. An empty id stands for an empty seat: it gets
    // the generic name and is not highlighted.
    static const std::string none;
    const std::string& opponent = others.empty() ? none : *others[0];
    // The extra corners are filled for matches set to four or more players, or once more than
    // three ids are listed. Three ids in a match set to three leave both extra corners with the
    // empty id.
    const bool four = state.TargetPlayerCount >= 4 || state.PlayerOrder.size() > 3;
    // The state's target score wins and the level's is the fallback. If neither is positive, 0
    // goes to the cards, which then show the score alone.
    int target = state.TargetScore >= 1 ? state.TargetScore : 0;
    if (target < 1)
        if (const Online::Json* level = session->LastLevelConfig())
            if (auto t = Online::JsonRead::Int(*level, "targetScore"); t && *t > 0) target = *t;
    const std::string shown = session->DisplayedTurnPlayerId();
    // The check for an empty id matters because the displayed turn may be empty too; without it an
    // empty seat would match and light up as the active player.
    auto apply = [&](OnlineMatch3InGamePlayerCornerView& card, const std::string& id, Platform::Color active) {
        card.Apply(FormatPlayerLabel(id, state), session->GetDisplayedScore(id), target,
                   session->Names().ResolveHudAvatarForPlayer(id, state.LocalPlayerId), !id.empty() && id == shown,
                   active, SubtitleColor);
    };
    apply(*localPlayerCorner, state.LocalPlayerId, YourTurnColor);
    apply(*opponentPlayerCorner, opponent, OpponentTurnColor);
    ApplyExtraCorner(thirdPlayerCorner.get(), four && others.size() > 1 ? *others[1] : none, state, target);
    ApplyExtraCorner(fourthPlayerCorner.get(), four && others.size() > 2 ? *others[2] : none, state, target);
}

// Tries the local display name, then the match's label, then a generic word, so the result is not
// empty. A blank local name falls through to the label.
std::string OnlineMatch3UiController::FormatPlayerLabel(const std::string& playerId, const HudState& state) const {
    if (playerId.empty()) return std::string(HudTexts::UnnamedPlayer);
    if (playerId == state.LocalPlayerId) {
        if (auto local = Online::OnlineMatch3PlayerDisplayNames::ResolveLocalDisplayName()) {
            std::string name = HudTrim(*local);
            if (!name.empty()) return name;
        }
    }
    if (auto it = state.PlayerLabels.find(playerId); it != state.PlayerLabels.end()) {
        std::string label = HudTrim(it->second);
        // Labels that carry a bot marker or look like the raw user id are replaced by the generic
        // word, so neither appears on a card.
        if (!label.empty() && !HudStartsWith(label, HudBotIdPrefix) && !HudStartsWith(label, HudBotLabelPrefix) &&
            !Online::OnlineMatch3PlayerDisplayNames::LooksLikeUserId(label, playerId))
            return label;
    }
    return std::string(HudTexts::UnnamedPlayer);
}

// An id with the bot prefix settles it; otherwise the stored label is tested. The label prefix
// includes its space, so "Bot 3" counts as a bot and "Botan" does not. Here the label is not
// trimmed first, unlike in FormatPlayerLabel.
bool OnlineMatch3UiController::IsBotPlayer(const std::string& playerId, const HudState& state) const {
    if (playerId.empty()) return false;
    if (HudStartsWith(playerId, HudBotIdPrefix)) return true;
    auto it = state.PlayerLabels.find(playerId);
    if (it == state.PlayerLabels.end() || it->second.empty()) return false;
    return HudStartsWith(it->second, HudBotIdPrefix) || HudStartsWith(it->second, HudBotLabelPrefix);
}

// ---- the board dimmer and the shield ----

void OnlineMatch3UiController::RefreshBoardTurnOverlay(HudState& state) {
    auto* overlay = boardTurnOverlay.Get();
    auto* session = Controller();
    if (!overlay || !session) return;
    Platform::Camera* camera = Online::OnlineMatch3CameraRig::ActiveCamera();
    if (!camera) Online::OnlineMatch3CameraRig::TryResolveMatch3Camera(camera);
    auto* level = session->GetComponent<Online::OnlineMatch3LevelBoard>();
    if (!camera || !level || !level->BoardView()) return;
    // The overlay is tied to the camera it was built with, so a different active camera needs
    // another EnsureBuilt, not just the first one.
    if (!overlay->Built() || _hudOverlayCamera.Get() != camera) {
        overlay->EnsureBuilt(camera, rtlUiFont);
        _hudOverlayCamera = camera;
    }
    overlay->BindBoard(level->BoardView());
    // The mask is copied in: only when it or the board size changed.
    const Online::Json* mask = level->PlayableMask();
    // The pointer alone cannot tell a new level whose mask lies at the same address, so the load
    // count is compared as well, and the size because the mask is laid out over it.
    if (mask != _hudMaskSource || level->BoardLoads() != _hudMaskLoads || session->BoardWidth() != _hudMaskWidth || session->BoardHeight() != _hudMaskHeight) {
        overlay->ConfigureMask(mask, session->BoardWidth(), session->BoardHeight());
        _hudMaskSource = mask;
        _hudMaskLoads = level->BoardLoads();
        _hudMaskWidth = session->BoardWidth();
        _hudMaskHeight = session->BoardHeight();
    }
    RefreshNotYourTurnCenterLabel();
    // The dimmer also covers moments in the playing phase when input is refused for another
    // reason, such as the player's own move still running.
    const bool show = session->ShouldShowNotYourTurnMessage() ||
                      (state.GamePhase == HudPlaying && !session->CanAcceptLocalInput());
    if (overlay->Visible() != show) overlay->SetVisible(show);
}

// One image does two jobs with separate timing: its tint fades toward a target, while its touch
// blocking follows the input permission at once.
void OnlineMatch3UiController::RefreshInputShield() {
    HudUi::Image* shield = inputShield.Get();
    auto* session = Controller();
    if (!shield || !session) return;
    const auto& state = session->State();
    const bool allowed = session->CanAcceptLocalInput();
    const float target =
        state.UiPhase == OnlineMatch3UiPhase::InGame && session->ShouldShowNotYourTurnMessage() ? opponentTurnDimAlpha : 0;
    // A full fade takes 0.2 seconds whatever the frame rate: with a dim alpha of 0.5, a
    // 0.02-second frame moves 0.05, so ten frames do it. The 0.01 floor keeps the step above 0
    // when the dim alpha is 0; otherwise a tint still showing could not fade out.
    const float step = Platform::Time::unscaledDeltaTime() * std::max(opponentTurnDimAlpha, 0.01f) / 0.2f;
    float alpha = shield->alpha();
    // The step is limited by the target in both directions, so the alpha lands on it and does not
    // swing around it.
    alpha = alpha < target ? std::min(target, alpha + step) : std::max(target, alpha - step);
    HudSetColor(*shield, {HudShieldTint.r, HudShieldTint.g, HudShieldTint.b, alpha});
    Platform::SceneObject& o = shield->sceneObject();
    // The object stays active while any tint is left, so the fade can finish, and also while input
    // is refused, since an inactive object catches no touches even though the shield may be fully
    // transparent.
    HudSetActive(o, alpha > 0 || !allowed);
    shield->raycastTarget = !allowed;

    // Searches the child trees at most once, even if nothing is found, because this runs on every
    // refresh.
    if (!quickChat && !_hudQuickChatLooked) {
        _hudQuickChatLooked = true;
        if (auto* game = inGamePanel.Get()) quickChat = game->GetComponentInChildren<Online::OnlineQuickChatView>(true);
        if (!quickChat) quickChat = session->sceneObject().GetComponentInChildren<Online::OnlineQuickChatView>(true);
    }
    // Raised from bottom to top: the shield first, then the forfeit button and the chat, so those
    // two end up above the shield and can still be pressed.
    RaiseInGameLayer(&o);
    if (auto* forfeit = forfeitButton.Get()) RaiseInGameLayer(&forfeit->sceneObject());
    auto* chat = quickChat.Get();
    if (!chat) return;
    // Under the same parent, sibling order is enough to put the chat over the shield, and no
    // canvas is touched.
    if (chat->sceneObject().parent() == o.parent()) {
        RaiseInGameLayer(&chat->sceneObject());
        return;
    }
    // The chat sits on a canvas of its own: while the match screen shows, it sorts just above
    // the shield's canvas, so its buttons stay usable over the shield.
    auto* shieldCanvas = o.GetComponentInParent<HudUi::Canvas>(true);
    auto* chatCanvas = chat->GetComponent<HudUi::Canvas>();
    const bool lift = shieldCanvas && inGamePanel && inGamePanel->activeInHierarchy();
    // Without a canvas and with nothing to lift above, the chat is left alone; a canvas is added
    // only when it is first needed.
    if (!chatCanvas && !lift) return;
    if (!chatCanvas) chatCanvas = &chat->sceneObject().AddComponent<HudUi::Canvas>();
    // When the match screen is hidden the order returns to 0 and the override is switched off, so
    // the chat does not keep its raised place on other screens.
    const int order = lift ? shieldCanvas->EffectiveSortingOrder() + 1 : 0;
    if (chatCanvas->overrideSorting() != lift) chatCanvas->SetOverrideSorting(lift);
    if (chatCanvas->sortingOrder() != order) chatCanvas->SetSortingOrder(order);
}

// Moves an object to the top of its siblings only if something lies above it that does not belong
// there. Moving it unconditionally would make the layers trade places on every refresh, even when
// the order is already right.
void OnlineMatch3UiController::RaiseInGameLayer(Platform::SceneObject* o) {
    Platform::SceneObject* parent = o ? o->parent() : nullptr;
    if (!parent) return;
    auto objectOf = [](auto& ref) -> Platform::SceneObject* {
        auto* c = ref.Get();
        return c ? &c->sceneObject() : nullptr;
    };
    auto* status = turnStatusRtl ? objectOf(turnStatusRtl) : objectOf(turnStatusText);
    // The intended order from bottom to top. An entry may be null; it simply matches no child.
    Platform::SceneObject* const stack[] = {status,           objectOf(notYourTurnCenterRtl), objectOf(inputShield),
                                  objectOf(forfeitButton), objectOf(quickChat),     reconnectOverlay.Get()};
    // An object outside the stack keeps the end index, so the search for permitted layers finds
    // none and any sibling above sends it to the top.
    std::size_t at = std::size(stack);
    for (std::size_t i = 0; i < std::size(stack); ++i)
        if (stack[i] == o) at = i;
    const std::size_t index = o->GetSiblingIndex();
    // For example, the shield with only the forfeit button and the chat above it stays put. If a
    // card lies above it, the shield goes last, and the callers then raise the button and the chat
    // over it again.
    for (std::size_t i = index + 1; i < parent->childCount(); ++i) {
        Platform::SceneObject* above = &parent->GetChild(i);
        bool allowed = false;
        for (std::size_t k = at + 1; k < std::size(stack); ++k) allowed = allowed || stack[k] == above;
        if (!allowed) {
            o->SetAsLastSibling();
            return;
        }
    }
}

// ---- the lost-connection box ----

void OnlineMatch3UiController::RefreshReconnectOverlay(HudState& state) {
    Platform::SceneObject* game = inGamePanel.Get();
    const bool paused = state.LocalConnectionLost || state.WaitingForReconnect;
    const bool phase = state.UiPhase == OnlineMatch3UiPhase::Countdown || state.UiPhase == OnlineMatch3UiPhase::InGame;
    // The box shows only for a pause during the countdown or the match. Forgetting the shown
    // second makes the next pause write its text even if it starts at the same number.
    if (!paused || state.GamePhase == HudFinished || !phase || !game) {
        if (auto* box = reconnectOverlay.Get()) HudSetActive(*box, false);
        reconnectShownSecond = -1;
        return;
    }
    // Built on first need as a centred 600 by 210 box under the match panel, then kept and only
    // switched on and off.
    if (!reconnectOverlay) {
        Platform::SceneObject& box = game->CreateChild("ReconnectOverlay");
        box.SetLayer(game->layer());
        HudUi::RectTransform& r = HudUi::EnsureRectTransform(box);
        r.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        r.SetPivot({0.5f, 0.5f});
        r.SetAnchoredPosition({0, 0});
        r.SetSizeDelta({600, 210});
        box.AddComponent<HudUi::Image>().SetColor(HudReconnectBoxColor);
        HudUi::TextLabel& label = CreateRtlHelpLabel("ReconnectMessage", 30, true);
        label.sceneObject().SetParent(&box, false);
        StretchRectInParent(&HudUi::EnsureRectTransform(label.sceneObject()), 24, 20, 24, 20);
        label.SetAlignment(HudUi::HorizontalAlign::Center, HudUi::VerticalAlign::Middle);
        label.SetAutoSize(true);
        label.SetAutoSizeRange(22, 30);
        reconnectOverlay = &box;
        reconnectLabel = &label;
        // The new label has no message yet, so no second may count as already shown.
        reconnectShownSecond = -1;
    }
    Platform::SceneObject& box = *reconnectOverlay.Get();
    HudSetActive(box, true);
    RaiseInGameLayer(&box);
    const int s = HudSecondsLeft(state.ReconnectDeadline);
    // The text depends on the whole second and on whose connection was lost, so between changes
    // the work ends here and nothing is shaped. The box was already activated and raised above, as
    // that must hold on every refresh.
    if (s == reconnectShownSecond && state.LocalConnectionLost == reconnectShownLocal) return;
    reconnectShownSecond = s;
    reconnectShownLocal = state.LocalConnectionLost;
    std::string text;
    // The local loss takes precedence when both flags are set, since this player must reconnect
    // before news about the opponent matters.
    if (state.LocalConnectionLost)
        text = s >= 1 ? HudFill(HudTexts::LocalLost, HudDigits(s)) : std::string(HudTexts::LocalLostDeadline);
    else
        text = s >= 1 ? HudFill(HudTexts::OpponentLost, HudDigits(s),
                                state.TargetPlayerCount == 2 ? HudTexts::OpponentLostYouWin : HudTexts::OpponentLostRemoved)
                      : std::string(HudTexts::OpponentLostDeadline);
    if (auto* label = reconnectLabel.Get(); label && label->text() != text) {
        label->SetText(std::move(text));
        // Through the label's own switches, so its per-frame check does not shape it again.
        if (auto* rtl = label->sceneObject().GetComponent<Online::OnlineMatch3RtlLabel>())
            rtl->RefreshNow();
        else
            Online::OnlineMatch3RtlLabel::Refresh(label);
    }
}

}  // namespace Quillmoor::OnlineUi
