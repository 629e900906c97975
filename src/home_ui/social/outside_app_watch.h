#pragma once
// OutsideAppWatch: how the game tells that an outside app really opened. After the link is handed
// on, the game must lose focus within 2 s of game time; getting it back then counts as the action
// done. No focus loss within the wait counts as the app not opening. The wait runs as a task of its
// own, so it goes on when the window or component that started it is hidden or closed.
//   Begin(onDone, onFailed): starts a watch (a running one is dropped); onDone runs when focus comes
//   back after leaving, onFailed when the wait ends without the game having left. Each at most once.
//   Stop(): drops the running watch without calling back.
// Focus changes are the app core's Focus and UnFocus events.

#include <functional>

#include "platform/tasks/cancellation.h"
#include "platform/util/event.h"

namespace Quillmoor::HomeDesign::Social {

class OutsideAppWatch {
public:
    static constexpr double WaitSeconds = 2.0;

    OutsideAppWatch();
    ~OutsideAppWatch();
    OutsideAppWatch(const OutsideAppWatch&) = delete;
    OutsideAppWatch& operator=(const OutsideAppWatch&) = delete;

    void Begin(std::function<void()> onDone, std::function<void()> onFailed);
    void Stop();

    bool isClicked() const { return _isClicked; }
    bool leftApp() const { return _leftApp; }
    bool IsWaiting() const { return static_cast<bool>(_wait); }

private:
    void OnFocusLost();
    void OnFocusRegained();
    void OnWaitEnded();

    bool _isClicked = false;
    bool _leftApp = false;
    std::function<void()> _onDone, _onFailed;
    std::unique_ptr<Platform::CancellationTokenSource> _wait;
    Platform::ScopedConnection _focus, _unFocus;
};

}  // namespace Quillmoor::HomeDesign::Social
