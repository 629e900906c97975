/*
 * Drives the on-screen replay of a turn result as a state machine that moves forward with Update.
 * Bind gives the controller callbacks into this object. Present stores the payload, and Advance
 * takes it through an optional pause, the wait for a local swap animation, the replay by the
 * applier and a hold on the final scores, until Finish calls the completion. Events from the
 * applier feed the state: one marks the replay as done, another moves the mover's displayed score.
 * Time limits bound the swap wait and the replay, and a watchdog covers the local player's turn.
 */
#include "online/replay/online_turn_presenter.h"

#include <algorithm>

#include "online/online_log.h"
#include "online/online_match3_controller.h"
#include "online/online_match3_timings.h"
#include "online/presentation/online_presentation_board.h"
#include "online/replay/online_score_presentation.h"
#include "online/replay/online_turn_texts.h"
#include "platform/time/time.h"

namespace Quillmoor::Online {

namespace {
// The pause and the score hold are measured with this clock, the shuffle notice and the watchdog
// with the one below. A start time must be compared with the clock it was taken from.
double RealNow() { return Platform::Time::realtimeSinceStartup(); }
double UnscaledNow() { return Platform::Time::unscaledTime(); }
// Searching backwards from position 0 can match only at the very start, so this is a prefix test.
bool IsBotId(const std::string& id) { return id.rfind(OnlineTurnTexts::BotIdPrefix, 0) == 0; }
}  // namespace

OnlineTurnPresenter::OnlineTurnPresenter() {
    std::weak_ptr<int> life = _life;
    // While a shuffle is shown the notice has no end; when it stops, the notice stays for
    // ShuffleNoticeAfterSeconds more. The weak pointer turns the callback into a no-op once the
    // destructor has reset _life.
    _shuffleConnection = _applier.ShufflePresentationChanged.Subscribe([this, life](bool active) {
        if (life.expired()) return;
        _shuffleNoticeUntil =
            active ? std::numeric_limits<double>::infinity() : UnscaledNow() + ShuffleNoticeAfterSeconds;
    });
}

OnlineTurnPresenter::~OnlineTurnPresenter() { _life.reset(); }

void OnlineTurnPresenter::Bind(OnlineMatch3Controller& controller) {
    _controller = &controller;
    std::weak_ptr<int> life = _life;
    auto& h = controller.Handoffs();
    h.presentTurn = [this, life](const Json& payload, std::function<void()> done) {
        // The completion is called even when the presenter is gone, so a caller waiting for the
        // end of the turn is not left hanging. revertOptimisticSwap below keeps the same rule.
        if (!life.expired())
            Present(payload, std::move(done));
        else if (done)
            done();
    };
    h.stopPresentation = [this, life] {
        if (!life.expired()) Stop();
    };
    h.rebuildFromSnapshot = [this, life](const Json& board) {
        if (!life.expired()) _applier.RebuildFromSnapshot(board);
    };
    h.abortPendingPresentation = [this, life] {
        if (!life.expired()) _applier.AbortPendingPresentation();
    };
    h.isOptimisticSwapInProgress = [this, life] {
        return !life.expired() && (_applier.IsOptimisticSwapInProgress || _applier.IsOptimisticSwapVisualActive());
    };
    h.revertOptimisticSwap = [this, life](std::function<void()> done) {
        if (!life.expired())
            _applier.RevertOptimisticSwap(std::move(done));
        else if (done)
            done();
    };
}

// The time allowed grows with the work: each operation counts as one unit and each entry of its
// "swaps" array as one more. Three operations, one of them with four swaps, make 7 units on top of
// the base. Without a payload only the base applies.
float OnlineTurnPresenter::GetPresentationTimeoutUnscaled(const Json* payload) {
    const auto& t = OnlineMatch3Timings::Active();
    if (!payload) return t.PresentationBaseSeconds;
    std::size_t units = 0;
    if (const Json* operations = JsonRead::Array(*payload, "operations")) {
        units += operations->size();
        for (const Json& op : *operations)
            if (const Json* swaps = JsonRead::Array(op, "swaps")) units += swaps->size();
    }
    return t.PresentationBaseSeconds + t.PresentationPerOperationSeconds * static_cast<float>(units);
}

// ---- one presentation ----

void OnlineTurnPresenter::Present(const Json& payload, std::function<void()> done) {
    // Whatever is still being presented is dropped first, and its completion is not called.
    Stop();
    auto* controller = Controller();
    auto p = std::make_unique<Presentation>();
    // The payload is copied because the replay runs over many frames, after the caller's reference
    // may have ended. The applier later shares this same copy.
    p->payload = std::make_shared<const Json>(payload);
    p->done = std::move(done);
    p->reshuffle = JsonRead::String(payload, "type") == "board_reshuffled";
    const std::string mover = JsonRead::String(payload, "playerId").value_or("");
    const bool local = controller && !mover.empty() && mover == controller->State().LocalPlayerId;
    if (p->reshuffle) _shuffleNoticeUntil = std::numeric_limits<double>::infinity();
    // Only the local player's own move skips the pause. A missing controller or an empty player id
    // counts as not local, and a reshuffle pauses whoever caused it.
    p->phase = p->reshuffle || !local ? Phase::Pause : Phase::FirstFrame;
    p->phaseStartedReal = RealNow();
    _presentationStartedUnscaled = UnscaledNow();
    _current = std::move(p);
}

// The event handlers hold a raw pointer to the current Presentation, so both connections must be
// cut before it is freed. The applier itself is not told to abort here; a caller who wants that
// uses AbortPendingPresentation.
void OnlineTurnPresenter::Stop() {
    _scoreConnection.Disconnect();
    _applyCompletedConnection.Disconnect();
    _current.reset();
}

void OnlineTurnPresenter::Update() {
    // Runs first because forcing the turn to finish can come back through the stopPresentation
    // callback and clear _current, which is therefore tested only afterwards.
    CheckWatchdog();
    if (_current) Advance();
}

void OnlineTurnPresenter::OnDestroy() {
    // The callbacks given out in Bind capture this object, so they are taken back from the
    // controller here, after the running presentation has been dropped.
    Stop();
    if (auto* controller = Controller()) {
        auto& h = controller->Handoffs();
        h.presentTurn = nullptr;
        h.stopPresentation = nullptr;
        h.rebuildFromSnapshot = nullptr;
        h.abortPendingPresentation = nullptr;
        h.isOptimisticSwapInProgress = nullptr;
        h.revertOptimisticSwap = nullptr;
    }
}

void OnlineTurnPresenter::Advance() {
    Presentation& p = *_current;
    const auto& timings = OnlineMatch3Timings::Active();
    const float dt = Platform::Time::unscaledDeltaTime();
    switch (p.phase) {
        case Phase::Pause:
            if (RealNow() - p.phaseStartedReal < timings.QueuePacingSeconds) return;
            p.phase = Phase::FirstFrame;
            return;  // the presentation itself starts a frame later
        case Phase::FirstFrame:
            p.phase = Phase::OptimisticWait;
            [[fallthrough]];
        case Phase::OptimisticWait:
            // The replay must not start while the local swap still moves the same cells. The wait
            // adds up frame times and gives up at OptimisticSwapTimeoutSeconds, when the swap
            // animation is aborted and the replay goes ahead.
            if (_applier.IsOptimisticSwapInProgress || _applier.IsOptimisticSwapVisualActive()) {
                if (p.optimisticWait < OptimisticSwapTimeoutSeconds) {
                    p.optimisticWait += dt;
                    return;
                }
                OnlineLog::Warn("Optimistic swap timed out; aborting presentation.");
                _applier.AbortPendingPresentation();
            }
            // A replay whose views complete at once can be over when this returns; falling through
            // lets the same frame notice it.
            StartReplay(p);
            if (_current.get() != &p) return;  // a listener stopped it
            [[fallthrough]];
        case Phase::Applying: {
            auto* board = _applier.Board();
            auto* view = board ? board->OnlineView() : nullptr;
            // The applier being done is not enough: effects that the view still plays also hold
            // the turn open, until the timeout runs out.
            const bool pending = !p.applyDone || (view && view->HasPendingOnlineVisualEffects());
            if (pending && p.applyWait < p.timeout) {
                p.applyWait += dt;
                return;
            }
            EndReplay(p);
            if (_current.get() != &p) return;
            const Json* scores = JsonRead::Object(*p.payload, "scores");
            auto* controller = Controller();
            // Without final scores there is nothing to hold on screen, so the turn ends at once.
            if (!scores || !controller) {
                Finish();
                return;
            }
            if (auto map = JsonRead::IntMap(*p.payload, "scores")) controller->ShowDisplayedScores(std::move(*map));
            p.phase = Phase::ScoreHold;
            p.phaseStartedReal = RealNow();
            return;
        }
        case Phase::ScoreHold:
            if (RealNow() - p.phaseStartedReal < timings.ScoreHoldSeconds) return;
            Finish();
            return;
    }
}

void OnlineTurnPresenter::StartReplay(Presentation& p) {
    p.phase = Phase::Applying;
    p.applyDone = false;
    Presentation* self = &p;
    // Subscribed before ApplyTurnResult is called, since a completion raised inside that call
    // would otherwise be missed and the turn would wait for its timeout.
    _applyCompletedConnection = _applier.ApplyCompleted.Subscribe([self] { self->applyDone = true; });

    auto* controller = Controller();
    const Json& payload = *p.payload;
    p.scorePlayer = JsonRead::String(payload, "playerId").value_or("");
    p.initialScore = controller ? controller->GetDisplayedScore(p.scorePlayer) : 0;
    std::int32_t newScore = p.initialScore;
    if (const Json* scores = JsonRead::Object(payload, "scores"))
        newScore = JsonRead::Int(*scores, p.scorePlayer).value_or(p.initialScore);
    // The subtraction is done in 64 bits and cut off at zero. If the server's score is below the
    // displayed one, no step is shown during the replay and the final score map corrects the
    // number afterwards.
    const std::int64_t gain = std::max<std::int64_t>(0, static_cast<std::int64_t>(newScore) - p.initialScore);
    p.scoreSteps = OnlineScorePresentation::BuildSteps(
        JsonRead::Array(payload, "operations"),
        static_cast<std::int32_t>(std::min<std::int64_t>(gain, std::numeric_limits<std::int32_t>::max())));
    _scoreConnection = _applier.OperationCompleted.Subscribe([this, self](std::int32_t index) {
        auto* c = Controller();
        if (!c || !c->HasDisplayedScores() || self->scorePlayer.empty() || index < 0 ||
            static_cast<std::size_t>(index) >= self->scoreSteps.size())
            return;
        // Steps are cumulative, so they are added to the score from before the replay, not to the
        // one on display. Starting at 120, steps of 30 and 80 show 150 and then 200. A step of 0
        // leaves the display alone.
        const std::int32_t step = self->scoreSteps[static_cast<std::size_t>(index)];
        if (step > 0) c->SetDisplayedScore(self->scorePlayer, self->initialScore + step);
    });

    p.timeout = GetPresentationTimeoutUnscaled(&payload);
    p.applyWait = 0;
    // Comes last because operations may complete inside this call, and their handlers read the
    // steps and the initial score set above.
    _applier.ApplyTurnResult(p.payload, true);
}

void OnlineTurnPresenter::EndReplay(Presentation& p) {
    _applyCompletedConnection.Disconnect();
    auto* board = _applier.Board();
    auto* view = board ? board->OnlineView() : nullptr;
    // Still pending here means that the timeout was reached. The abort comes before the rebuild,
    // so that delayed steps of the old replay cannot change the board after it has been set from
    // the snapshot.
    if (!p.applyDone || (view && view->HasPendingOnlineVisualEffects())) {
        OnlineLog::Warn("Turn presentation timed out; syncing board from snapshot.");
        _applier.AbortPendingPresentation();
        if (const Json* snapshot = JsonRead::Object(*p.payload, "board")) _applier.RebuildFromSnapshot(*snapshot);
    }
    // The replay replaced cell modules: the gate takes the board again.
    if (auto* controller = Controller(); controller && board && controller->Handoffs().attachGate)
        controller->Handoffs().attachGate();
    _scoreConnection.Disconnect();
}

void OnlineTurnPresenter::Finish() {
    // The presentation is moved out of the member first. If the completion calls Present, the Stop
    // in there finds _current empty and does not destroy the object whose completion is still
    // running.
    auto p = std::move(_current);
    // Set before the completion is called: a reshuffle started from in there makes the notice
    // endless again, and setting the end time later would cut it short.
    if (p->reshuffle) _shuffleNoticeUntil = UnscaledNow() + ShuffleNoticeAfterSeconds;
    // The next result may start from inside this call.
    if (p->done) p->done();
}

// ---- watchdog ----

void OnlineTurnPresenter::CheckWatchdog() {
    auto* controller = Controller();
    // Applies only while a presentation is active on the local player's turn. The time counts from
    // Present, so the pause and the swap wait use it up too, unlike the replay's own timeout,
    // which starts with the replay.
    if (!controller || !controller->IsTurnPresentationActive() || !controller->State().IsLocalPlayerTurn()) return;
    const double elapsed = UnscaledNow() - _presentationStartedUnscaled;
    if (elapsed < GetPresentationTimeoutUnscaled(controller->LastTurnResultPayload())) return;
    OnlineLog::Warn("Turn presentation watchdog — forcing unlock.");
    controller->ForceFinishTurnPresentation();
}

// ---- head-up texts ----

bool OnlineTurnPresenter::IsShuffleNoticeOn() const { return UnscaledNow() < _shuffleNoticeUntil; }

// The order of the tests is the priority: a command awaiting its answer wins over everything, then
// no presentation gives an empty text, then the shuffle notice hides the mover. An unknown mover
// is titled as the opponent.
std::string OnlineTurnPresenter::GetTurnPresentationTitle() const {
    auto* c = Controller();
    if (!c) return {};
    if (!c->State().PendingCommandId.empty()) return std::string(OnlineTurnTexts::WaitingForServerTitle);
    if (!c->IsTurnPresentationActive()) return {};
    if (IsShuffleNoticeOn()) return std::string(OnlineTurnTexts::ReshuffleTitle);
    const std::string& mover = c->ActivePresentationMoverId();
    if (IsBotId(mover)) return std::string(OnlineTurnTexts::OpponentMoveTitle);
    if (!mover.empty() && mover == c->State().LocalPlayerId) return std::string(OnlineTurnTexts::LocalMoveTitle);
    return std::string(OnlineTurnTexts::OpponentMoveTitle);
}

std::string OnlineTurnPresenter::GetTurnPresentationExplanation() const {
    auto* c = Controller();
    if (!c) return {};
    if (!c->State().PendingCommandId.empty()) return std::string(OnlineTurnTexts::WaitingForServerExplanation);
    if (!c->IsTurnPresentationActive()) return {};
    if (IsShuffleNoticeOn()) return std::string(OnlineTurnTexts::ReshuffleExplanation);
    const std::string& mover = c->ActivePresentationMoverId();
    if (IsBotId(mover)) return std::string(OnlineTurnTexts::BotMoveExplanation);
    const std::string& local = c->State().LocalPlayerId;
    // An empty local id must not match an empty mover id, so it is tested first and gives the
    // syncing text.
    if (local.empty() || mover != local) return std::string(OnlineTurnTexts::SyncingExplanation);
    return std::string(OnlineTurnTexts::LocalMoveExplanation);
}

}  // namespace Quillmoor::Online
