#pragma once
// OnlineTurnPresenter: shows the session's queued turn results one after another. It fills the
// controller's presentation hand-offs: each result waits its pacing (none for the local player's
// own), waits out a running optimistic swap, is replayed by the board applier while the mover's
// score counts up with the operations, and holds the server's scores for a moment. A replay that
// runs past its time-out is abandoned and the board rebuilt from the result's snapshot; on the
// local player's turn a presentation past its time-out is force-finished. It also answers the
// head-up display's turn texts.
//
// It advances once per frame (Update) and must live on a scene object while the match runs.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "online/online_json.h"
#include "online/replay/online_match3_board_applier.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/util/event.h"

namespace Quillmoor::Online {

class OnlineMatch3Controller;

class OnlineTurnPresenter : public Platform::Component {
public:
    static constexpr float OptimisticSwapTimeoutSeconds = 3.0f;
    static constexpr float ShuffleNoticeAfterSeconds = 0.5f;

    OnlineTurnPresenter();
    ~OnlineTurnPresenter() override;

    // Fills the controller's turn-result, rebuild, abort, revert and stop hand-offs.
    void Bind(OnlineMatch3Controller& controller);
    OnlineMatch3BoardApplier& Applier() { return _applier; }

    // 25 s + 8 s for every operation and every swap an operation holds; 25 s for no payload.
    static float GetPresentationTimeoutUnscaled(const Json* payload);

    bool IsPresenting() const { return _current != nullptr; }
    bool IsShuffleNoticeOn() const;
    std::string GetTurnPresentationTitle() const;
    std::string GetTurnPresentationExplanation() const;

    void Update() override;
    void OnDestroy() override;

private:
    enum class Phase { Pause, FirstFrame, OptimisticWait, Applying, ScoreHold };
    struct Presentation {
        std::shared_ptr<const Json> payload;
        std::function<void()> done;
        Phase phase = Phase::FirstFrame;
        bool reshuffle = false;
        double phaseStartedReal = 0;
        float optimisticWait = 0;
        float applyWait = 0;
        float timeout = 0;
        bool applyDone = false;
        std::string scorePlayer;
        std::int32_t initialScore = 0;
        std::vector<std::int32_t> scoreSteps;
    };

    void Present(const Json& payload, std::function<void()> done);
    void Stop();
    void Advance();
    void StartReplay(Presentation& p);
    void EndReplay(Presentation& p);
    void Finish();
    void CheckWatchdog();
    OnlineMatch3Controller* Controller() const { return _controller.Get(); }

    OnlineMatch3BoardApplier _applier;
    Platform::Ref<OnlineMatch3Controller> _controller;
    std::shared_ptr<int> _life = std::make_shared<int>(0);
    std::unique_ptr<Presentation> _current;
    double _presentationStartedUnscaled = 0;
    double _shuffleNoticeUntil = -std::numeric_limits<double>::infinity();
    Platform::ScopedConnection _applyCompletedConnection;
    Platform::ScopedConnection _scoreConnection;
    Platform::ScopedConnection _shuffleConnection;
};

}  // namespace Quillmoor::Online
