// The matchmaking run of the online screens: from a lobby button (or an accepted challenge) to a
// joined match handed to the match session. Each step after a wait checks that its run is still
// the current one (the generation it raised at its start) and otherwise stops without touching
// the screens; failures end on the error screen, a cancelled search and a declined price quietly.
#include <algorithm>
#include <array>
#include <exception>
#include <memory>
#include <string>

#include "online/economy/online_match3_entry_fee.h"
#include "online/names/online_match3_bot_name_catalog.h"
#include "online/names/online_match3_match_names.h"
#include "online/names/online_match3_player_display_names.h"
#include "online/names/online_match3_rtl_label.h"
#include "online/names/online_plain_text.h"
#include "online/network/online_match3_network_client.h"
#include "online/online_log.h"
#include "online/online_match3_controller.h"
#include "online/online_match3_state.h"
#include "online_ui/arenas/online_visual_board_catalog.h"
#include "online_ui/controller/online_match3_ui_controller.h"
#include "online_ui/matchmaking/online_matchmaking_texts.h"
#include "online_ui/overlay/online_match3_overlay.h"
#include "platform/scene/prototypes.h"
#include "platform/scene/scene_object.h"
#include "platform/tasks/frame_scheduler.h"
#include "platform/util/diag.h"

namespace Quillmoor::OnlineUi {

namespace {

namespace Texts = MatchmakingTexts;
using FlowPhase = Online::OnlineMatch3UiPhase;

constexpr int kFlowVisualBoardPolls = 15;
constexpr double kFlowVisualBoardPollSeconds = 0.1;
constexpr double kFlowPlainFoundHoldSeconds = 1.2;
const Platform::Color kFlowSubtitleColor{0.78f, 0.84f, 0.92f, 1};

// "{0}", "{1}", "{2}" replaced in order.
std::string FlowFormat(std::string_view pattern, std::initializer_list<std::string> values) {
    // Each value gets its own pass over the whole text, so a mark that occurs twice is replaced
    // twice. The search resumes after the inserted value, which keeps a value holding its own mark
    // from looping. A later pass does see earlier values: "{1}" inside the first value would be
    // filled by the second. With values 7 and "..", "{0}s{1}" becomes "7s..".
    std::string out(pattern);
    int index = 0;
    for (const std::string& value : values) {
        const std::string mark = "{" + std::to_string(index++) + "}";
        for (std::size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + value.size()))
            out.replace(at, mark.size(), value);
    }
    return out;
}

// Empty text counts as blank, since all_of is true for an empty range. Besides the space, only the
// control codes 9 to 13 (tab to carriage return) count, so a name made of other invisible Unicode
// characters is not blank.
bool FlowBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

std::string FlowErrorText(const std::exception_ptr& error) { return Platform::Diag::MessageOf(error); }

// The stored exception is rethrown here because its type can only be tested in a handler. No
// exception, and one of another type, both give false, and nothing escapes to the caller.
bool FlowCancelled(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const Platform::TaskCanceled&) {
        return true;
    } catch (...) {
    }
    return false;
}

// A missing label is accepted, so callers need not check which labels a scene has. Unchanged text
// is not set again.
void FlowSetLabel(Platform::UI::TextLabel* label, std::string text) {
    if (label && label->text() != text) label->SetText(std::move(text));
}

// The right-to-left twin when there is one (its digits turn Persian), else the plain label.
Platform::UI::TextLabel* FlowWriteLabel(Platform::UI::TextLabel* rtl, Platform::UI::TextLabel* plain, std::string text) {
    // The comparison uses the converted text because a refreshed label is expected to hold Persian
    // digits: comparing the raw text would find a difference at each call that contains a digit.
    // The label that was chosen is returned, so a caller can colour or show it; null means that
    // neither exists.
    if (rtl) {
        if (rtl->text() != Online::OnlineMatch3RtlLabel::PersianDigits(text)) {
            rtl->SetText(std::move(text));
            Online::OnlineMatch3RtlLabel::Refresh(rtl);
        }
        return rtl;
    }
    FlowSetLabel(plain, std::move(text));
    return plain;
}

}  // namespace

// ---- starting and stopping ----

void OnlineMatch3UiController::StartMatchmaking(int playerCount, std::optional<std::string> invitationId) {
    // _matchmakingActive is raised only once the search display starts, so _startRequested covers
    // the earlier waits (connection, resume, price question). Without it a second press during
    // those would start a second run. An unfinished session reset also refuses the start.
    if (_startRequested || !_controller || _matchmakingActive || !_sessionResetTask.IsCompleted()) return;
    _startRequested = true;
    SetButtonsInteractable(false);
    _matchmakingRun = StartMatchmakingBody(Platform::Ref<OnlineMatch3UiController>(this), playerCount, std::move(invitationId));
}

// This wrapper catches whatever the run throws, so each ending of the run passes through the same
// tail, which frees the start flag and the buttons. That is why the early exits in
// StartMatchmakingCoreAsync can simply return.
Platform::Task<void> OnlineMatch3UiController::StartMatchmakingBody(Platform::Ref<OnlineMatch3UiController> self,
                                                                    int playerCount,
                                                                    std::optional<std::string> invitationId) {
    std::exception_ptr failure;
    int attempt = -1;
    try {
        // The run raises the generation before its first wait: that value is the run's own.
        auto run = StartMatchmakingCoreAsync(self, playerCount, std::move(invitationId));
        if (self) attempt = self->_uiSessionGeneration;
        co_await run;
    } catch (...) {
        failure = std::current_exception();
    }
    // The controller may have been destroyed during the wait; the reference is then empty and
    // there is no member left to restore.
    if (!self) co_return;
    // An overtaken run's failure is dropped.
    if (failure && !FlowCancelled(failure) && self->RunIsCurrent(attempt))
        self->ShowError(ToFriendlyError(FlowErrorText(failure)));
    self->_startRequested = false;
    self->SetButtonsInteractable(true);
}

void OnlineMatch3UiController::StartInvitedMatch(std::string invitationId, std::string displayName,
                                                 std::string peerUserId) {
    // The same tests stand in StartMatchmaking, but they must also come first here: otherwise an
    // invitation refused there would already have replaced the name and peer id that a running
    // search uses.
    if (_startRequested || _matchmakingActive) return;
    _invitedName = FlowBlank(displayName) ? std::string(Texts::YourFriend) : std::move(displayName);
    _invitedPeerId = std::move(peerUserId);
    // An invited match is for two players. The invitation id must not be empty: the run treats an
    // empty one as an ordinary search and clears the name and peer id stored just above.
    StartMatchmaking(2, std::move(invitationId));
}

Platform::Task<void> OnlineMatch3UiController::CancelMatchmaking() {
    return CancelMatchmakingBody(Platform::Ref<OnlineMatch3UiController>(this));
}

// The order is to abandon the run locally, then cancel the search in the service, then go back to
// the lobby. The shared pointer is taken first, so the service lives through its own cancel call
// even if the controller lets go of it or is destroyed meanwhile.
Platform::Task<void> OnlineMatch3UiController::CancelMatchmakingBody(Platform::Ref<OnlineMatch3UiController> self) {
    std::shared_ptr<OnlineMatch3MatchmakingService> service = self->_matchmaking;
    self->AbandonFromNavigation();
    if (service) {
        auto cancel = service->CancelMatchmakerAsync();
        co_await cancel;
    }
    if (!self) co_return;
    auto back = self->ReturnToLobby();
    co_await back;
}

// ---- one run ----

Platform::Task<void> OnlineMatch3UiController::StartMatchmakingCoreAsync(Platform::Ref<OnlineMatch3UiController> self,
                                                                         int playerCount,
                                                                         std::optional<std::string> invitationId) {
    // An invitation id that is present but empty counts as none. The flag also decides at the end
    // of the run whether the match found transition is shown.
    const bool invited = invitationId && !invitationId->empty();
    self->CleanupRewardPresentation();
    if (!invited) {
        self->_invitedName.reset();
        self->_invitedPeerId.clear();
    }
    // Raising the number overtakes a run still waiting with an older one. It must stay ahead of
    // the first co_await, because StartMatchmakingBody reads the number as soon as the call
    // returns; a wait placed before it would give the wrapper the former run's number.
    const int attempt = ++self->_uiSessionGeneration;
    self->_lastPlayerCount = playerCount;
    self->_lastMatchmakingResult.reset();
    // The lambda refers to self in the coroutine's own frame, so it sees the reference become
    // empty during a wait, while the number is copied and stays that of this run.
    auto current = [&self, attempt] { return self && self->RunIsCurrent(attempt); };

    // A copy, so that replacing the controller's steps during a wait does not change a run under
    // way. A step that is set replaces the real call; an empty one falls back to it.
    const MatchmakingSteps steps = self->matchmakingSteps;
    auto ready = steps.ensureReady ? steps.ensureReady() : OnlineMatch3OverlayEntry::EnsureNakamaReadyAsync();
    const bool isReady = co_await ready;
    if (!isReady) {
        if (current()) self->ShowError(Texts::ServerNotReady);
        co_return;
    }
    if (!current()) co_return;
    const Online::OnlineMatch3Hub hub = self->matchmakingHub;
    // An unset hub function is treated like one that returns nothing: both lead to the missing
    // session error rather than to a call through an empty function.
    auto client = hub.client ? hub.client() : nullptr;
    auto session = hub.session ? hub.session() : std::nullopt;
    if (!client || !session) {
        self->ShowError(Texts::NoSession);
        co_return;
    }

    // The raw pointer is used only up to the next wait. Later uses read _controller again, since
    // the object can go away while the run is suspended.
    auto* session0 = self->_controller.Get();
    if (!session0) co_return;
    auto resume = steps.resume ? steps.resume() : session0->TryResumeFromServerAsync();
    const bool resumed = co_await resume;
    // A resumed match takes the place of the search, so the run ends here, before the arena check,
    // the entry price and the payment.
    if (resumed) {
        if (current())
            if (auto* shell = self->_menuShell.Get()) shell->HideMenuChromeForGameplay();
        co_return;
    }
    if (!current()) co_return;

    auto catalog = steps.arenas ? steps.arenas() : OnlineVisualBoardCatalog::LoadAsync(false);
    const Json boards = co_await catalog;
    if (!current()) co_return;
    // One enabled board is enough to go on. A catalogue without a "boards" array, with an empty
    // one or with entries that are not objects leaves this false, and the run ends before a price
    // is asked.
    bool anyOpen = false;
    if (const auto it = boards.find("boards"); it != boards.end() && it->is_array())
        for (const auto& board : *it)
            if (board.is_object() && board.value("enabled", false) == true) anyOpen = true;
    if (!anyOpen) {
        self->ShowError(Texts::NoArenaOpen);
        co_return;
    }

    auto statusTask = steps.entryStatus ? steps.entryStatus() : Online::OnlineMatch3EntryFee::GetEntryStatusAsync(hub);
    const Json status = co_await statusTask;
    if (!current()) co_return;
    // A missing or non-numeric field reads as 0, and a fraction is cut off: 12.9 gives 12. A
    // status without a gem cost therefore asks no price question.
    auto readInt = [&status](const char* key) -> std::int64_t {
        const auto it = status.find(key);
        if (it == status.end() || !it->is_number()) return 0;
        return it->is_number_float() ? static_cast<std::int64_t>(it->get<double>()) : it->get<std::int64_t>();
    };
    const int gemCost = static_cast<int>(readInt("gemCost"));
    const auto canEnter = status.find("canEnter");
    // Entry needs an explicit boolean true. A missing field, or a value of another type such as 1
    // or "true", is treated as a refusal.
    if (canEnter == status.end() || !canEnter->is_boolean() || !canEnter->get<bool>()) {
        // Both times come from the same status reply, so the device clock plays no part. A window
        // already over is held at 0, and the seconds are rounded up to minutes: 61 seconds left
        // gives (61 + 59) / 60 = 2, and 0 stays 0.
        const std::int64_t left = std::max<std::int64_t>(0, readInt("windowEndsAt") - readInt("serverTime"));
        self->ShowError(FlowFormat(Texts::EntryRefused, {std::to_string(gemCost), std::to_string(readInt("coinCost")),
                                                         std::to_string((left + 59) / 60)}));
        co_return;
    }
    // A cost of 0 or less passes without a question. A declined price returns without an error
    // screen, and the wrapper turns the buttons back on.
    if (gemCost >= 1) {
        auto question = self->ConfirmEntryPriceAsync(gemCost);
        const bool accepted = co_await question;
        if (!accepted) co_return;
    }
    if (!current()) co_return;
    // Set only after the question was accepted or found unnecessary, and before the payment
    // further down. A declined or overtaken run leaves the former value in place.
    Online::OnlineMatch3EntryFee::ApprovedGemCost = gemCost;
    self->SetButtonsInteractable(false);
    if (auto* controller = self->_controller.Get()) {
        auto leave = controller->LeaveActiveMatchForRematchAsync();
        co_await leave;
    }
    if (!current()) co_return;
    // Read again because leaving the former match was a wait. From here to the search itself
    // nothing suspends, so this pointer stays usable for the whole display setup.
    auto* controller = self->_controller.Get();
    if (!controller || !self->_matchmaking) co_return;

    // The search display.
    self->_matchmakingActive = true;
    // The counters restart before the display is drawn, so no figures of an earlier search show.
    // The count of humans starts at 1 for the local player.
    self->_matchmakingElapsed = 0;
    self->_matchmakingHumans = 1;
    self->_matchmakingTarget = playerCount;
    self->_loadingDotFrame = 0;
    self->_loadingDotTimer = 0;
    controller->State().TargetPlayerCount = playerCount;
    controller->State().UiPhase = FlowPhase::Matchmaking;
    self->ShowPhase(FlowPhase::Matchmaking);
    // The lobby buttons stay off until the search ends, but its own cancel button must work.
    if (auto* cancel = self->cancelMatchmakingButton.Get()) cancel->SetInteractable(true);
    if (auto* shell = self->_menuShell.Get()) shell->HideMenuChromeForGameplay();
    self->BeginMatchmakingPresentation(playerCount);
    self->UpdateMatchmakingDisplay(0, 1, playerCount);
    // The old source is cancelled before it is replaced; otherwise a search still holding its
    // token could no longer be stopped through this field. The run keeps its own token, so a later
    // replacement does not change what it tests.
    if (self->_matchmakingCts) self->_matchmakingCts->Cancel();
    self->_matchmakingCts.emplace();
    const Platform::CancellationToken token = self->_matchmakingCts->Token();

    // Held in the coroutine's frame, so the service outlives the search even if the controller
    // drops it during the wait.
    std::shared_ptr<OnlineMatch3MatchmakingService> service = self->_matchmaking;
    MatchmakingResult result;
    std::exception_ptr searchFailure;
    try {
        auto search = steps.search ? steps.search(client, session, playerCount, token, invitationId)
                                   : service->FindMatchAsync(client, session, playerCount, token, invitationId,
                                                             self->_invitedPeerId);
        result = co_await search;
    } catch (...) {
        // The failure is stored and dealt with below because C++ does not allow co_await inside a
        // handler, and the cancelled case has to wait for the return to the lobby.
        searchFailure = std::current_exception();
    }
    // An overtaken run must leave the flag and the buttons alone, since they may by now belong to
    // a newer search. This comes before the failure is examined, so each outcome of the current
    // run has ended its search.
    if (current()) {
        self->_matchmakingActive = false;
        self->SetButtonsInteractable(true);
    }
    // A cancelled search returns to the lobby only while its run is current; an overtaken one
    // leaves the screens to whatever replaced it.
    if (searchFailure && FlowCancelled(searchFailure)) {
        if (current()) {
            auto back = self->ReturnToLobby();
            co_await back;
        }
        co_return;
    }
    // Other failures go up to StartMatchmakingBody, which turns them into the error screen.
    if (searchFailure) std::rethrow_exception(searchFailure);
    if (token.IsCancellationRequested() || !current()) co_return;

    if (result.Outcome == MatchmakingOutcome::Failed) {
        // Cancellation can also arrive as a failed result with this fixed text instead of an
        // exception. It ends the run without an error screen.
        if (result.Error == OnlineMatch3MatchmakingService::CancelledText) co_return;
        if (auto* shell = self->_menuShell.Get()) shell->ShowMenuChrome();
        self->ShowError(ToFriendlyError(result.Error));
        co_return;
    }

    // The entry fee; a match already paid for is answered from the paid record.
    auto pay = Online::OnlineMatch3EntryFee::TryPayEntryAsync(result.MatchId, hub);
    const auto paid = co_await pay;
    // The payment was a wait, so the run is tested again before its result is used: the token, the
    // controller's existence and the generation must all still hold.
    if (token.IsCancellationRequested() || !self || self->_uiSessionGeneration != attempt) co_return;
    if (!paid.paid) {
        if (auto* shell = self->_menuShell.Get()) shell->ShowMenuChrome();
        // The match was found but not paid for, so it is left before the error is shown. Leaving
        // is another wait, hence the new test of self after it.
        if (auto* c = self->_controller.Get()) {
            auto leave = c->LeaveActiveMatchForRematchAsync();
            co_await leave;
        }
        if (self) self->ShowError(paid.error);
        co_return;
    }

    // Names and avatars: enrichment fills the map in place, so it lives on the heap.
    std::shared_ptr<Online::PlayerMap<std::string>> names;
    std::shared_ptr<Online::PlayerMap<std::int32_t>> avatarIds;
    if (result.PlayerDisplayNames) {
        // The copy is shared from here on: enrichment changes it, the result gets the changed
        // names back, and the controller's names receive the same pointer. Without names in the
        // result, both this map and the avatar map stay null.
        names = std::make_shared<Online::PlayerMap<std::string>>(*result.PlayerDisplayNames);
        auto enrich = Online::OnlineMatch3PlayerDisplayNames::EnrichFromNakamaAsync(names.get());
        const Online::OnlineAvatarIdMap ids = co_await enrich;
        avatarIds = std::make_shared<Online::PlayerMap<std::int32_t>>();
        for (const auto& [id, avatar] : ids) (*avatarIds)[id] = avatar;
        result.PlayerDisplayNames = *names;
    }
    if (token.IsCancellationRequested() || !self || self->_uiSessionGeneration != attempt) co_return;
    controller = self->_controller.Get();
    if (!controller) co_return;
    // Both maps are handed over before the reveal, which asks the same Names() object for each
    // player's picture.
    controller->Names().SetPendingDisplayNames(names);
    controller->Names().SetPendingHumanAvatarIds(avatarIds);

    self->_lastMatchmakingResult = result;
    self->ApplyMatchmakingArenaToState(result);
    self->_lastMatchFoundSummary = self->BuildMatchFoundSummary(result);

    auto reveal = RevealMatchFoundOpponentsAsync(self, result, token);
    co_await reveal;
    if (token.IsCancellationRequested() || !current()) co_return;
    // An invited match goes straight from the reveal to the game. The others first pass the match
    // found transition, which has waits of its own and so needs another test afterwards.
    if (!invited) {
        auto transition = ShowMatchFoundTransitionAsync(self, result, token);
        co_await transition;
        if (token.IsCancellationRequested() || !current()) co_return;
    }
    // The last handover: the controller is read once more after the waits, and from
    // BeginMatchAfterJoin on the match belongs to it.
    controller = self->_controller.Get();
    if (!controller) co_return;
    Online::OnlineLog::Info("Matchmaking " + std::string(result.Outcome == MatchmakingOutcome::SoloWithBots ? "bots" : "humans") +
                            " match " + result.MatchId);
    controller->BeginMatchAfterJoin(result.MatchId);
}

// ---- the entry price question ----

Platform::Task<bool> OnlineMatch3UiController::ConfirmEntryPriceAsync(int gems) {
    return ConfirmEntryPriceBody(Platform::Ref<OnlineMatch3UiController>(this), gems);
}

Platform::Task<bool> OnlineMatch3UiController::ConfirmEntryPriceBody(Platform::Ref<OnlineMatch3UiController> self, int gems) {
    // A question still open is answered with no first. Otherwise its completion source would be
    // replaced below and the run waiting on it would not get an answer.
    self->FinishEntryConfirmation(false);
    // The view is looked for in three steps: the assigned one, then one among the children,
    // inactive ones included, then a new one made from a prototype. The result is kept, so later
    // questions reuse it.
    if (!self->entryConfirmationView)
        self->entryConfirmationView = self->sceneObject().GetComponentInChildren<Online::OnlineEntryConfirmationView>(true);
    if (!self->entryConfirmationView) {
        const std::string prototype = self->entryConfirmationPrefab.empty()
                                          ? std::string(Online::OnlineEntryConfirmationView::PrototypeName)
                                          : self->entryConfirmationPrefab;
        if (Platform::Prototypes::Has(prototype)) {
            auto& made = Platform::Instantiate(prototype, &self->sceneObject());
            self->entryConfirmationView = made.GetComponentInChildren<Online::OnlineEntryConfirmationView>(true);
        }
    }
    auto* view = self->entryConfirmationView.Get();
    // Without a view the price cannot be agreed to, so the run fails here rather than going on to
    // the search; the exception reaches the wrapper's error screen.
    if (!view) throw std::runtime_error(std::string(Texts::NoPriceQuestion));
    auto pending = std::make_shared<Platform::TaskCompletionSource<bool>>();
    self->_entryConfirmation = pending;
    Platform::Ref<OnlineMatch3UiController> owner = self;
    // The callback owns its share of the pending answer, so it can complete it even after the
    // controller has gone. It clears the field only if this question is still the open one, so a
    // late answer to an old question does not remove a newer one.
    view->Show(gems, [owner, pending](bool yes) {
        if (owner && owner->_entryConfirmation == pending) owner->_entryConfirmation.reset();
        pending->TrySetResult(yes);
    });
    auto answer = pending->GetTask();
    const bool yes = co_await answer;
    co_return yes;
}

void OnlineMatch3UiController::FinishEntryConfirmation(bool accepted) {
    // The field is emptied before the view is cancelled, so a callback raised by Cancel finds no
    // question of its own to clear. With no question open, only the view is told.
    auto pending = std::exchange(_entryConfirmation, nullptr);
    if (auto* view = entryConfirmationView.Get()) view->Cancel();
    if (pending) pending->TrySetResult(accepted);
}

// ---- the search display ----

void OnlineMatch3UiController::OnMatchmakingProgress(float elapsed, int humansFound, int target) {
    // Only the figures are stored here; drawing them is left to UpdateMatchmakingDisplay, which
    // takes them as arguments.
    _matchmakingElapsed = elapsed;
    _matchmakingHumans = humansFound;
    _matchmakingTarget = target;
}

void OnlineMatch3UiController::BeginMatchmakingPresentation(int playerCount) {
    if (auto* label = forfeitLabel.Get()) label->SetText(std::string(ForfeitText));
    auto* screen = matchmakingScreen.Get();
    // Without the search screen the plain labels stay visible, and UpdateMatchmakingDisplay writes
    // to them instead.
    if (!screen) return;
    std::string localName = Online::OnlineMatch3PlayerDisplayNames::ResolveLocalDisplayName().value_or("");
    if (FlowBlank(localName)) localName = std::string(Texts::You);
    auto catalog = Online::OnlineMatch3BotNameCatalog::LoadDefault();
    const auto localAvatar = Online::OnlineMatch3MatchNames::GetLocalPlayerAvatarSprite(catalog.get());
    if (catalog) {
        // Profiles without a picture are skipped, and the fallback picture, if there is one, comes
        // last. Without a catalogue the reel keeps what it had.
        std::vector<Online::AvatarSprite> pictures;
        for (const auto& profile : catalog->profiles)
            if (profile.avatar) pictures.push_back(profile.avatar);
        if (catalog->FallbackAvatar()) pictures.push_back(catalog->FallbackAvatar());
        screen->ConfigureReelSprites(pictures);
    }
    // The id marks this search on the screen. The reveal compares it after its wait, so that it
    // does not add players to a later search.
    _matchmakingUiSessionId = screen->BeginSearch(playerCount, localName, localAvatar, _invitedName);
    for (auto* label : {matchmakingStatusText.Get(), matchmakingTimerText.Get(), matchmakingPlayersText.Get(),
                        matchmakingStatusRtl.Get(), matchmakingTimerRtl.Get(), matchmakingPlayersRtl.Get()})
        if (label) label->sceneObject().SetActive(false);
}

void OnlineMatch3UiController::UpdateMatchmakingDisplay(float elapsed, int humansFound, int target) {
    if (auto* screen = matchmakingScreen.Get()) {
        screen->UpdateSearchProgress(elapsed, humansFound, target);
        return;
    }
    // In the last half second before the search's time limit the texts change from searching to
    // preparing, and the seconds counter gives way to a request to wait.
    const bool late = elapsed >= OnlineMatch3MatchmakingService::ActiveMatchmakingTimeoutSeconds - 0.5f;
    // Frame 0 gives one dot and frame 2 gives three. The frame must not be negative, because the
    // sum is converted to an unsigned length.
    const std::string dots(static_cast<std::size_t>(_loadingDotFrame + 1), '.');
    SetMatchmakingStatus(std::string(late ? Texts::PreparingGame : Texts::Searching));
    SetMatchmakingTimer(late ? std::string(Texts::PleaseWait) + dots
                             : FlowFormat(Texts::SearchTimer, {std::to_string(static_cast<int>(elapsed)), dots}),
                        kFlowSubtitleColor);
    SetMatchmakingPlayers(FlowFormat(Texts::PlayersCount, {std::to_string(humansFound), std::to_string(target)}));
}

void OnlineMatch3UiController::SetMatchmakingStatus(std::string text) {
    FlowWriteLabel(matchmakingStatusRtl.Get(), matchmakingStatusText.Get(), std::move(text));
}

void OnlineMatch3UiController::SetMatchmakingTimer(std::string text, Platform::Color color) {
    if (auto* label = FlowWriteLabel(matchmakingTimerRtl.Get(), matchmakingTimerText.Get(), std::move(text)))
        label->SetColor(color);
}

void OnlineMatch3UiController::SetMatchmakingPlayers(std::string text) {
    // Unlike the status and timer setters, this one also switches its label on.
    if (auto* label = FlowWriteLabel(matchmakingPlayersRtl.Get(), matchmakingPlayersText.Get(), std::move(text)))
        label->sceneObject().SetActive(true);
}

void OnlineMatch3UiController::SetMatchFoundStatus(std::string text) {
    FlowWriteLabel(matchFoundStatusRtl.Get(), matchFoundStatusText.Get(), std::move(text));
}

// ---- what was found ----

void OnlineMatch3UiController::ApplyMatchmakingArenaToState(const MatchmakingResult& result) {
    auto* controller = _controller.Get();
    if (!controller) return;
    auto& state = controller->State();
    // Only filled fields are copied: an empty text or a number below 1 means the search did not
    // supply it, and the value already in the state stays.
    if (!result.LevelId.empty()) state.LevelId = result.LevelId;
    if (!result.ArenaId.empty()) state.ArenaId = result.ArenaId;
    if (result.ArenaDisplayNumber > 0) state.ArenaDisplayNumber = result.ArenaDisplayNumber;
    if (!result.ArenaDisplayName.empty()) state.ArenaDisplayName = result.ArenaDisplayName;
}

std::string OnlineMatch3UiController::AppendArenaLine(const std::string& body, const std::optional<std::string>& arenaLine) {
    // The line break is added only between two non-empty parts, so neither a missing body nor a
    // missing arena line leaves an empty row.
    if (!arenaLine || arenaLine->empty()) return body;
    if (body.empty()) return *arenaLine;
    return body + "\n" + *arenaLine;
}

std::string OnlineMatch3UiController::BuildMatchFoundSummary(const MatchmakingResult& result) const {
    const auto arenaLine = OnlineMatch3MatchmakingService::FormatArenaDisplayLine(result);
    if (!result.PlayerDisplayNames || result.PlayerDisplayNames->empty())
        return AppendArenaLine(std::string(Texts::OpponentFound), arenaLine);
    // Without a local id the comparison below excludes no player with a non-empty id, so the local
    // player's own name is listed too.
    const std::string localId = matchmakingHub.localUserId ? matchmakingHub.localUserId() : std::string();
    std::string body(result.Outcome == MatchmakingOutcome::SoloWithBots ? Texts::PreparingMatch : Texts::ConnectedWith);
    for (const auto& [id, name] : *result.PlayerDisplayNames)
        if (id != localId) body += "\n• " + Online::OnlinePlainText::Guard(name);
    return AppendArenaLine(body, arenaLine);
}

std::string OnlineMatch3UiController::FormatLevelName(std::string_view levelId) {
    // The search moves on by 6, the length of "Level ", and the remaining underscores become
    // spaces: "Match3Level_12_b" gives "Level 12 b". A name without the prefix only has its
    // underscores replaced.
    std::string out(levelId);
    constexpr std::string_view prefix = "Match3Level_";
    for (std::size_t at = out.find(prefix); at != std::string::npos; at = out.find(prefix, at + 6)) out.replace(at, prefix.size(), "Level ");
    std::replace(out.begin(), out.end(), '_', ' ');
    return out;
}

// The result and the token are taken by value because the coroutine suspends and must not depend
// on the caller's variables.
Platform::Task<void> OnlineMatch3UiController::RevealMatchFoundOpponentsAsync(Platform::Ref<OnlineMatch3UiController> self,
                                                                              MatchmakingResult result,
                                                                              Platform::CancellationToken token) {
    self->_revealedPlayers.clear();
    auto* controller = self->_controller.Get();
    auto* screen = self->matchmakingScreen.Get();
    const std::string localId = self->matchmakingHub.localUserId ? self->matchmakingHub.localUserId() : std::string();
    std::string opponentName;
    Online::AvatarSprite opponentAvatar;
    bool haveOpponent = false;
    std::vector<std::pair<std::string, Online::AvatarSprite>> extras;  // name, picture
    if (result.PlayerDisplayNames)
        for (const auto& [id, name] : *result.PlayerDisplayNames) {
            if (!localId.empty() && id == localId) continue;
            Online::AvatarSprite avatar = controller ? controller->Names().ResolveHudAvatarForPlayer(id, localId) : nullptr;
            // The first other player in the map's order becomes the opponent on the main card; the
            // rest keep that order as extras.
            if (!haveOpponent) {
                haveOpponent = true;
                opponentName = name;
                opponentAvatar = avatar;
            } else {
                extras.emplace_back(name, avatar);
            }
        }
    if (result.Outcome == MatchmakingOutcome::SoloWithBots && controller) {
        // A bot fills the opponent's place only when the result gave no usable name. It is chosen
        // from the match id and a slot name, so the same match asks for the same profile again.
        if (FlowBlank(opponentName)) {
            const auto bot = controller->Names().ResolveDeterministicBotProfile(result.MatchId, "bot_slot_0");
            opponentName = bot.DisplayName;
            opponentAvatar = bot.Avatar;
        }
        // Only a four-player search has more cards than the opponent's.
        for (int k = static_cast<int>(extras.size()) + 1; self->_lastPlayerCount > 2 && k < self->_lastPlayerCount; ++k) {
            // Bots fill the places the extras leave open. In a four-player search without extras k
            // runs 1, 2, 3, which makes four with the local player counted and the opponent from
            // slot 0 being one of the others; with one extra it runs 2, 3.
            const auto bot = controller->Names().ResolveDeterministicBotProfile(result.MatchId, "bot_slot_" + std::to_string(k));
            extras.emplace_back(bot.DisplayName, bot.Avatar);
        }
    }
    // The list is completed before the screen is tested, so it holds the players even when there
    // is no screen to reveal them on.
    self->_revealedPlayers.push_back(FlowBlank(opponentName) ? std::string(Texts::OpponentPlaceholder) : opponentName);
    for (const auto& extra : extras) self->_revealedPlayers.push_back(extra.first);
    if (!screen) co_return;
    const int session = self->_matchmakingUiSessionId;
    auto reveal = screen->PlayConfirmedOpponentRevealAsync(
        session, FlowBlank(opponentName) ? std::string(Texts::OpponentPlaceholder) : opponentName, opponentAvatar,
        result.Outcome == MatchmakingOutcome::SoloWithBots, token);
    co_await reveal;
    if (!self || token.IsCancellationRequested() || extras.empty()) co_return;
    // The screen is read again after the reveal, and its session must still be the one this reveal
    // began with. Otherwise the extra names could land on the cards of another search.
    screen = self->matchmakingScreen.Get();
    if (!screen || screen->ActiveSessionId() != session) co_return;
    // The screen shows the first two on the third and fourth cards.
    std::vector<OnlineMatchmakingRevealSlot> slots;
    for (const auto& [name, avatar] : extras) slots.push_back({name, avatar});
    screen->RevealExtraPlayers(slots);
}

Platform::Task<void> OnlineMatch3UiController::ShowMatchFoundTransitionAsync(Platform::Ref<OnlineMatch3UiController> self,
                                                                             MatchmakingResult result,
                                                                             Platform::CancellationToken token) {
    // Any missing link, or a network client of another type, gives an empty name. The poll below
    // takes that as not yet known and uses up its full time.
    auto visualBoard = [&self]() -> std::string {
        auto* controller = self ? self->_controller.Get() : nullptr;
        auto* network = controller ? dynamic_cast<Online::OnlineMatch3NetworkClient*>(controller->NetworkClient()) : nullptr;
        return network ? network->LastVisualBoardName : std::string();
    };
    for (int i = 0; i < kFlowVisualBoardPolls && self && FlowBlank(visualBoard()); ++i) {
        auto wait = Platform::DelayRealtime(kFlowVisualBoardPollSeconds, token);
        co_await wait;
    }
    if (!self) co_return;
    // This changes the coroutine's own copy; the result stored earlier in _lastMatchmakingResult
    // does not receive the board name.
    result.VisualBoardName = visualBoard();
    self->_lastMatchFoundSummary = self->BuildMatchFoundSummary(result);
    if (auto* controller = self->_controller.Get()) controller->State().UiPhase = FlowPhase::MatchFound;
    self->ShowPhase(FlowPhase::MatchFound);
    const bool bots = result.Outcome == MatchmakingOutcome::SoloWithBots;
    const std::string detail(bots ? Texts::PreparingGame : Texts::EnteringGame);
    const std::string summary =
        self->_lastMatchFoundSummary.empty() ? std::string(Texts::OpponentFound) : self->_lastMatchFoundSummary;
    const auto arenaLine = OnlineMatch3MatchmakingService::FormatArenaDisplayLine(result);
    auto* screen = self->matchmakingScreen.Get();
    // With a panel, the text holds the title, the arena line and the detail, but not the player
    // names; the summary with the names is for the plain labels below.
    if (auto* panel = screen ? screen->matchFoundPanel.Get() : nullptr) {
        std::string text(Texts::OpponentFound);
        if (arenaLine) text += "\n" + *arenaLine;
        text += "\n" + detail;
        panel->Show(text);
        auto hold = panel->WaitHoldAsync(token);
        co_await hold;
        // The panel belongs to the screen, so after the wait it is touched only if that same
        // screen is still the controller's.
        if (self && screen == self->matchmakingScreen.Get()) panel->Hide();
        co_return;
    }
    self->SetMatchFoundStatus(summary + "\n\n" + detail);
    // If the scene has no match found label at all, the summary goes to the search's status label
    // and the arena line replaces the player count.
    if (!self->matchFoundStatusText && !self->matchFoundStatusRtl) {
        self->SetMatchmakingStatus(summary + "\n" + detail);
        if (arenaLine) FlowWriteLabel(self->matchmakingPlayersRtl.Get(), self->matchmakingPlayersText.Get(), *arenaLine);
    }
    auto hold = Platform::DelayRealtime(kFlowPlainFoundHoldSeconds, token);
    std::exception_ptr holdFailure;
    try {
        co_await hold;
    } catch (...) {
        holdFailure = std::current_exception();
    }
    // A cancelled hold ends the transition normally; the run checks its token next.
    if (holdFailure && !FlowCancelled(holdFailure)) std::rethrow_exception(holdFailure);
}

}  // namespace Quillmoor::OnlineUi
