// The end screen of the online UI controller: the title, the scores counting up over a second,
// the reward settlement (once per match, again every 5 s while the server cannot be reached) and
// the win window, opened once per match even across restarts.

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "core/audio/audio_player.h"
#include "match3_view/windows/match3_win.h"
#include "online/names/online_match3_player_display_names.h"
#include "online/names/online_match3_rtl_label.h"
#include "online/names/online_plain_text.h"
#include "online/names/online_text_elements.h"
#include "online/online_match3_state.h"
#include "online_ui/controller/online_match3_ui_controller.h"
#include "online_ui/match_end/online_match_end_texts.h"
#include "platform/prefs/player_prefs.h"
#include "platform/render/particle_system.h"
#include "platform/scene/prototypes.h"
#include "platform/scene/scene_object.h"
#include "platform/tasks/frame_scheduler.h"
#include "platform/tasks/when_all.h"
#include "platform/time/time.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/util/diag.h"
#include "profile/profile_module.h"
#include "server/cloud/server_data_sender.h"

namespace Quillmoor::OnlineUi {

namespace {

namespace MT = MatchEndTexts;
using Settlement = Online::OnlineMatch3RewardSettler::Settlement;

constexpr std::string_view MatchEndLogCategory = "OnlineMatch3";
// Also the divisor of the progress: 0.25 s after the start a score of 8 shows as 2.
constexpr double MatchEndCountSeconds = 1.0;
constexpr double MatchEndRetrySeconds = 5.0;
// Longer than the client's own request bound: a request that never ends counts as no answer.
constexpr double MatchEndSettleGiveUpSeconds = 15.0;

// Fills the first "{0}" and leaves any further ones; a format without the mark comes back
// unchanged.
std::string MatchEndReplace(std::string_view format, std::string_view value) {
    std::string out(format);
    if (const auto at = out.find("{0}"); at != std::string::npos) out.replace(at, 3, value);
    return out;
}

// Halves go to the even neighbour, as the score count-up is specified to show them.
long long MatchEndRoundHalfEven(double value) {
    const double floor = std::floor(value);
    const double rest = value - floor;
    long long whole = static_cast<long long>(floor);
    // 2.5 stays 2 because 2 is even, while 3.5 becomes 4. The rest is taken from the floor, so it
    // lies between 0 and 1 for negative values as well.
    if (rest > 0.5 || (rest == 0.5 && whole % 2 != 0)) ++whole;
    return whole;
}

// The space after "Bot" matters: "Bot 2" is matched, but a player called "Bottom" is not.
bool MatchEndIsBotLabel(std::string_view label) { return label.starts_with("__bot_") || label.starts_with("Bot "); }

// Turns a caught exception into text for the log. Rethrowing is the way to reach its type;
// anything not derived from std::exception gets a fixed wording, so nothing escapes from here.
std::string MatchEndDescribe(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

// Looks at direct children alone and returns the first match, or null.
Platform::SceneObject* MatchEndChild(Platform::SceneObject& parent, std::string_view name) {
    for (std::size_t i = 0; i < parent.childCount(); ++i)
        if (parent.GetChild(i).name() == name) return &parent.GetChild(i);
    return nullptr;
}

// Re-shapes once: through the label's own switches when it has them, so their after-frame
// check does not shape the same text again.
void MatchEndRefreshRtl(Platform::UI::TextLabel* label) {
    if (auto* switches = label->sceneObject().GetComponent<Online::OnlineMatch3RtlLabel>())
        switches->RefreshNow();
    else
        Online::OnlineMatch3RtlLabel::Refresh(label);
}

}  // namespace

// ---- labels ----

std::string OnlineMatch3UiController::EndScreenPlayerLabel(const std::string& playerId,
                                                           const Online::OnlineMatch3State& state) {
    namespace TE = Online::TextElements;
    using Names = Online::OnlineMatch3PlayerDisplayNames;
    // The name is sought in steps: for the local player the locally stored name, then the label in
    // the match state, then the generic word. Bot labels and labels that look like a user ID are
    // passed over, so "__bot_3" ends up as the generic word.
    std::string label;
    if (!playerId.empty()) {
        if (playerId == state.LocalPlayerId)
            if (const auto local = Names::ResolveLocalDisplayName(); local && !TE::IsBlank(*local))
                label = std::string(TE::Trim(*local));
        if (label.empty())
            if (const auto it = state.PlayerLabels.find(playerId); it != state.PlayerLabels.end()) {
                const std::string_view trimmed = TE::Trim(it->second);
                if (!trimmed.empty() && !MatchEndIsBotLabel(trimmed) && !Names::LooksLikeUserId(trimmed, playerId))
                    label = std::string(trimmed);
            }
    }
    if (label.empty()) return std::string(MT::Player);
    // Names come from other players: guarded so they cannot restyle or reorder the screen, and
    // cut like every other name slot.
    const std::string guarded = Online::OnlinePlainText::Guard(label);
    // Guarding can leave nothing visible of a name, hence the second blank test after the one
    // above.
    if (TE::IsBlank(guarded)) return std::string(MT::Player);
    return Names::FormatForDisplay(guarded);
}

std::string OnlineMatch3UiController::BuildScoresText(const Online::OnlineMatch3State& state, float progress) {
    if (state.PlayerOrder.empty()) return {};
    // Clamped so that a late frame cannot show more than the final score.
    const double p = std::clamp(static_cast<double>(progress), 0.0, 1.0);
    std::string text;
    for (const auto& id : state.PlayerOrder) {
        const auto it = state.Scores.find(id);
        // A score below zero is not one the game gives: it shows as none.
        const std::int64_t score = it == state.Scores.end() ? 0 : std::max<std::int64_t>(0, it->second);
        text += EndScreenPlayerLabel(id, state);
        text += "  ";
        // Halfway through the count a score of 7 shows as 4 (3.5 rounded to even) and a score of 5
        // as 2. At full progress the factor is exactly 1 and the real score appears.
        text += std::to_string(MatchEndRoundHalfEven(static_cast<double>(score) * p));
        text += '\n';
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    // The trailing line break is gone by now, so RefreshMatchEnd can put its own blank line before
    // the reward status.
    return text;
}

// ---- the labels of the end screen ----

void OnlineMatch3UiController::EnsureMatchEndTexts() {
    // Set before the panel is looked up: the search and the building happen on the first call and
    // are not repeated every frame.
    if (_matchEndTextsBuilt) return;
    _matchEndTextsBuilt = true;
    Platform::SceneObject* panel = matchEndPanel.Get();
    if (!panel) return;
    // An assigned label comes first, then an authored child by name, and a new one is made last,
    // so an authored layout is not doubled.
    if (!matchEndScoresText) {
        if (auto* named = MatchEndChild(*panel, "ScoresText")) matchEndScoresText = named->GetComponent<Platform::UI::TextLabel>();
    }
    if (!matchEndScoresText) {
        auto& o = panel->CreateChild("ScoresText");
        auto& rect = o.AddComponent<Platform::UI::RectTransform>();
        rect.SetAnchorMin({0.5f, 0.5f});
        rect.SetAnchorMax({0.5f, 0.5f});
        rect.SetPivot({0.5f, 0.5f});
        rect.SetAnchoredPosition({0, 130});
        rect.SetSizeDelta({1000, 240});
        auto& label = o.AddComponent<Platform::UI::TextLabel>();
        label.SetFontSize(26);
        label.SetColor({0.78f, 0.84f, 0.92f, 1});
        label.SetAlignment(Platform::UI::HorizontalAlign::Center, Platform::UI::VerticalAlign::Middle);
        label.raycastTarget = false;
        matchEndScoresText = &label;
    }
    // Player names: no rich text on the scores, whatever the guard missed.
    if (auto* scores = matchEndScoresText.Get()) scores->SetRichText(false);
    // The plain fields are kept after the upgrade, unlike the matchmaking ones; RefreshMatchEnd
    // goes on writing to both versions of the title and the scores.
    if (!matchEndTitleRtl) matchEndTitleRtl = UpgradeLabelToRtl(matchEndTitleText.Get(), nullptr, 40);
    if (!matchEndScoresRtl) matchEndScoresRtl = UpgradeLabelToRtl(matchEndScoresText.Get(), nullptr, 26);
    // The twin is a label of its own and does not take over the rich text setting made above, so
    // it has to be switched off here as well.
    if (auto* scores = matchEndScoresRtl.Get()) scores->SetRichText(false);
    Online::OnlineMatch3RtlLabel::PrepareHierarchy(*panel);
}

// ---- every frame of the end screen ----

void OnlineMatch3UiController::RefreshMatchEnd(Online::OnlineMatch3State& state) {
    // Runs every frame, but does nothing until the match is finished and the last turn has played
    // out on the board, so the end screen does not cover the final moves.
    if (state.GamePhase != Online::ServerStrings::Finished) return;
    if (auto* session = _controller.Get(); !session || session->IsTurnPresentationActive()) return;
    EnsureMatchEndTexts();
    // Fills in a missing winner from the scores; a declared draw is left as it is.
    if (!state.IsDraw && state.WinnerId.empty())
        state.WinnerId = Online::OnlineMatch3State::InferWinnerFromScores(&state.Scores, &state.PlayerOrder);
    state.UiPhase = OnlineMatch3UiPhase::MatchEnd;
    ShowPhase(OnlineMatch3UiPhase::MatchEnd);

    const std::string key = ResolveEndTitle();
    // Whatever is neither the win nor the lose title is treated as a draw, for the colour here as
    // for the Persian title below.
    const bool won = key == WinTitle, lost = key == LoseTitle;
    const Platform::Color colour = won ? MT::WinColor : lost ? MT::LoseColor : MT::DrawColor;
    if (auto* title = matchEndTitleText.Get()) {
        if (title->text() != key) title->SetText(key);
        if (!(title->color() == colour)) title->SetColor(colour);
    }

    const double now = Platform::Time::realtimeSinceStartup();
    // A new match ID restarts everything tied to one match: the count-up, the status line and the
    // retry time. Zero as retry time lets the first settlement request go out in this same frame.
    if (resultScoreMatchId != state.MatchId) {
        resultScoreMatchId = state.MatchId;
        resultScoreStartedAt = now;
        rewardRetryAt = 0;
        rewardStatus = std::string(MT::Settling);
    }
    const double progress = std::clamp((now - resultScoreStartedAt) / MatchEndCountSeconds, 0.0, 1.0);
    const std::string scores = Online::OnlineMatch3RtlLabel::PersianDigits(
        BuildScoresText(state, static_cast<float>(progress)) + "\n\n" + rewardStatus);
    // Compared before being set, so once the count has ended the labels are left alone until the
    // reward status changes.
    for (auto* label : {matchEndScoresText.Get(), matchEndScoresRtl.Get()})
        if (label && label->text() != scores) {
            label->SetText(scores);
            if (label == matchEndScoresRtl.Get()) MatchEndRefreshRtl(label);
        }

    if (auto* title = matchEndTitleRtl.Get()) {
        const std::string_view persian = won ? MT::WinTitleRtl : lost ? MT::LoseTitleRtl : MT::DrawTitleRtl;
        if (title->text() != persian) {
            title->SetText(std::string(persian));
            MatchEndRefreshRtl(title);
        }
        if (!(title->color() == colour)) title->SetColor(colour);
    }

    // Asks when this match is neither settled nor already being asked about and the retry time has
    // come. Without the test on the running request a new one would start every frame.
    if (!state.MatchId.empty() && state.MatchId != rewardsSettledMatchId && state.MatchId != rewardRequestMatchId &&
        now >= rewardRetryAt) {
        // Marked before the call, because the task itself clears the mark when it ends; set
        // afterwards, it could outlast a task that finished at once and block further attempts.
        rewardRequestMatchId = state.MatchId;
        ++_settlementAttempts;
        SettleAndPresentRewardsAsync(state, _uiSessionGeneration);
    }
}

// ---- the settlement ----

Platform::Task<void> OnlineMatch3UiController::SettleAndPresentRewardsAsync(const Online::OnlineMatch3State& state,
                                                                            int generation) {
    // Passes a reference that can be tested instead of a bare this: the controller may be
    // destroyed while the task waits.
    return SettleAndPresentBody(Platform::Ref<OnlineMatch3UiController>(this), state, generation);
}

Platform::Task<void> OnlineMatch3UiController::SettleAndPresentBody(Platform::Ref<OnlineMatch3UiController> self,
                                                                    const Online::OnlineMatch3State& state, int generation) {
    // Copied before the first wait: the session may have moved on to another match by the time the
    // answer arrives, and this is what the answer is compared with.
    const std::string matchId = state.MatchId;
    std::optional<Settlement> settlement;
    std::exception_ptr failure;
    try {
        auto request = self->settleReward ? self->settleReward(state)
                                          : Online::OnlineMatch3RewardSettler::TrySettleAsync(&state, self->matchmakingHub);
        auto giveUp = Platform::DelayRealtime(MatchEndSettleGiveUpSeconds);
        // Whichever ends first wins. Index 0 is the request; if the delay ends first, settlement
        // stays empty and is handled like a lost connection. For a request sent at 100 s that
        // means giving up at 115 s and asking again from 120 s on.
        const std::size_t first = co_await Platform::WhenAny(request, giveUp);
        if (first == 0) settlement = request.Result();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) Platform::Diag::Warn(MatchEndLogCategory, "[OnlineMatch3] Reward settlement: " + MatchEndDescribe(failure));
    // The first use of the controller after the wait, so its existence is tested before anything
    // else is read from it.
    if (!self) co_return;
    // Cleared only if it still names this match, since a newer match may have put its own ID
    // there. This comes before the exits below, so that leaving early does not block a later
    // request.
    if (self->rewardRequestMatchId == matchId) self->rewardRequestMatchId.clear();
    // A hidden controller or a newer UI session drops the answer. The match is not marked as
    // settled on this path, so the end screen can ask again.
    if (!self->isActiveAndEnabled() || generation != self->_uiSessionGeneration) co_return;
    auto* session = self->_controller.Get();
    if (!session || session->State().MatchId != matchId) co_return;
    // An answer about another match settles nothing of this one.
    if (!settlement || settlement->MatchId != matchId) {
        self->rewardStatus = std::string(MT::WaitingForConnection);
        self->rewardRetryAt = Platform::Time::realtimeSinceStartup() + MatchEndRetrySeconds;
        co_return;
    }
    // Stops further requests for this match. It is set before the window is opened, so trouble
    // with the window does not cause a second settlement.
    self->rewardsSettledMatchId = matchId;
    self->_lastSettlement = settlement;
    const int coins = std::max(0, settlement->Coins), gems = std::max(0, settlement->Gems);
    if (coins > 0 || gems > 0) {
        // Coins are shown even at 0 when there are gems; the gems part is added from 1 upwards.
        // With neither, the status just says that the result is recorded.
        self->rewardStatus = MatchEndReplace(MT::RewardCoins, std::to_string(coins));
        if (gems >= 1) self->rewardStatus += MatchEndReplace(MT::RewardGems, std::to_string(gems));
    } else {
        self->rewardStatus = std::string(MT::ResultRecorded);
    }
    if (settlement->Outcome != "win") co_return;
    // The key holds the ID of the last match celebrated for this user, so two accounts on one
    // device do not suppress each other's window. As it lives in the player preferences, it also
    // holds after a restart.
    const std::string key = std::string(MT::CelebrationKeyPrefix) + settlement->UserId;
    if (Platform::PlayerPrefs::GetString(key) == matchId) co_return;
    self->PresentWinWindow(*settlement, key, generation);
}

// Builds the win window from its prototype, fills it, opens it and then records the match under
// the key. A failure is logged and ends the celebration, not the end screen.
void OnlineMatch3UiController::PresentWinWindow(const Settlement& settlement, const std::string& key, int generation) {
    using Match3::View::Drawn::Match3Win;
    // One window at a time: a second win while one still shows replaces nothing.
    if (onlineWinCelebration) return;
    const std::string prototype = winWindowPrefab.empty() ? std::string(Match3Win::PrototypeName) : winWindowPrefab;
    if (!Platform::Prototypes::Has(prototype)) {
        Platform::Diag::Warn(MatchEndLogCategory, std::string(MT::WindowMissing) + prototype);
        return;
    }
    try {
        auto& made = Platform::Instantiate(prototype, &sceneObject());
        auto* window = made.GetComponentInChildren<Match3Win>(true);
        if (!window) throw std::runtime_error("the win window has no Match3Win");
        onlineWinCelebration = window;
        _winWindowObject = &made;
        // The canvas order and the unscaled time are set before Init and Open, so the window is in
        // front and ready to animate from its first frame.
        PrepareRewardCanvas(made);
        window->Init();
        std::string homeLevel;
        if (auto* sender = Server::ServerDataSender::Instance(); sender && sender->ProfileModule)
            if (auto profile = sender->ProfileModule->GetLatestActiveProfile(); profile && profile->State)
                homeLevel = profile->State->LatestLoadedLevel.value_or("");
        // Clamped before the cast: -1 coins would otherwise turn into 4294967295.
        window->SetOnlineData(static_cast<std::uint32_t>(std::max(0, settlement.Coins)),
                              Core::Modules::Audio::AudioPlayer::Instance(), homeLevel);
        Platform::Ref<OnlineMatch3UiController> self(this);
        Platform::Ref<Platform::SceneObject> object(&made);
        // Captures references and not pointers, as the controller or the window may be gone when
        // the window closes. The object is compared before the fields are cleared, so closing an
        // old window does not forget a newer one.
        window->Closed.Subscribe([self, object, generation](Core::Modules::GUI::UiWidget&) {
            if (!self) return;
            if (generation == self->_uiSessionGeneration)
                if (auto* o = object.Get()) Platform::Destroy(o);
            if (self->_winWindowObject.Get() == object.Get()) {
                self->_winWindowObject = nullptr;
                self->onlineWinCelebration = nullptr;
            }
        });
        window->Open();
        // Written after Open, so a window that failed to open is not recorded as shown. The
        // explicit save keeps the mark even if the game ends right afterwards.
        Platform::PlayerPrefs::SetString(key, settlement.MatchId);
        Platform::PlayerPrefs::Save();
        ++_celebrationsOpened;
    } catch (const std::exception& e) {
        CleanupRewardPresentation();
        Platform::Diag::Warn(MatchEndLogCategory, std::string(MT::PresentationFailed) + e.what());
    }
}

// ---- the win window over the online screens ----

void OnlineMatch3UiController::PrepareRewardCanvas(Platform::SceneObject& window) {
    using Platform::UI::Canvas;
    auto* own = window.GetComponent<Canvas>();
    Platform::SceneObject* parent = window.parent();
    auto* above = parent ? parent->GetComponentInParent<Canvas>(true) : nullptr;
    if (own && above) {
        // Finds the highest order among the parent canvas and the canvases under this controller,
        // then goes 10 above it: with 5 on the parent and 7 and 12 below, the window gets 20 plus
        // 2, that is 22. Its own canvas is skipped because the window is already a child here and
        // would otherwise raise itself.
        int order = above->sortingOrder();
        for (auto* c : sceneObject().GetComponentsInChildren<Canvas>(true))
            if (c != own) order = std::max(order, c->sortingOrder());
        // Without the override a nested canvas sorts with its parent, and the order set below
        // would have no effect.
        own->SetOverrideSorting(true);
        own->SetSortingLayerID(above->sortingLayerID());
        own->SetSortingOrder(order + 10);
    }
    window.SetAsLastSibling();
    Online::OnlineMatch3RtlLabel::PrepareHierarchy(window);
    // Particles and transitions run on unscaled time, so the celebration still plays while the
    // game's time scale is zero.
    for (auto* particles : window.GetComponentsInChildren<Platform::ParticleSystem>(true)) particles->useUnscaledTime = true;
    for (auto* transition : window.GetComponentsInChildren<Match3::View::Drawn::Match3WinTransition>(true))
        transition->UseUnscaledTime = true;
}

void OnlineMatch3UiController::CleanupRewardPresentation() {
    FinishEntryConfirmation(false);
    // The copy's own root, which may hold more than the window component's object.
    Platform::SceneObject* object = _winWindowObject.Get();
    // Falls back to the window component's own object when the root of the copy is not known.
    if (!object)
        if (auto* window = onlineWinCelebration.Get()) object = &window->sceneObject();
    if (object) {
        // Hidden first, so the window disappears at once, whenever the destruction takes effect.
        object->SetActive(false);
        Platform::Destroy(object);
    }
    // Both are cleared together; PresentWinWindow refuses to open another window while the
    // celebration field is set.
    _winWindowObject = nullptr;
    onlineWinCelebration = nullptr;
}

}  // namespace Quillmoor::OnlineUi
