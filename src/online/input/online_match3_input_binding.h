#pragma once
// OnlineMatch3InputBinding: connects the session's input gate to the board a match is shown on.
// Bind configures the gate with the mirror and the session's input rule, gives it the level
// board's presentation board and mask on every attach (after each snapshot, presentation and
// input opening), and lets the turn presenter play the optimistic swap. Leaving (destroy or
// Unbind) detaches the gate and clears the booster routing bridge, so an offline board plays by
// touch again.

#include "platform/scene/component.h"
#include "platform/scene/ref.h"

namespace Quillmoor::Online {

class OnlineMatch3Controller;
class OnlineMatch3LevelBoard;
class OnlineTurnPresenter;

class OnlineMatch3InputBinding : public Platform::Component {
public:
    static constexpr float DefaultBoosterDoubleTapWindowSeconds = 0.45f;

    // The level board and the presenter may be left out (no board; no optimistic swap).
    void Bind(OnlineMatch3Controller& controller, OnlineMatch3LevelBoard* level, OnlineTurnPresenter* presenter);
    void Unbind();
    // Attaches the gate to the current board now.
    void Attach();

    float boosterDoubleTapWindowSeconds = DefaultBoosterDoubleTapWindowSeconds;

protected:
    void OnDestroy() override { Unbind(); }

private:
    Platform::Ref<OnlineMatch3Controller> _controller;
    Platform::Ref<OnlineMatch3LevelBoard> _level;
    Platform::Ref<OnlineTurnPresenter> _presenter;
};

}  // namespace Quillmoor::Online
