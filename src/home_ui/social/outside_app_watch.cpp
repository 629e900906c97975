#include "home_ui/social/outside_app_watch.h"

#include "core/app/app.h"
#include "platform/tasks/frame_scheduler.h"
#include "platform/util/diag.h"

namespace Quillmoor::HomeDesign::Social {

namespace {

// A named coroutine with its state by value: the watch may be gone when the wait ends, which its
// destructor tells through the token.
Platform::Task<void> WaitThen(double seconds, Platform::CancellationToken token, std::function<void()> then) {
    try {
        auto wait = Platform::Delay(seconds, token);
        co_await wait;
    } catch (const std::exception&) {
        co_return;
    }
    if (token.IsCancellationRequested()) co_return;
    then();
}

}  // namespace

OutsideAppWatch::OutsideAppWatch() {
    _unFocus = AppLifeCycle::App::UnFocus().Subscribe([this] { OnFocusLost(); });
    _focus = AppLifeCycle::App::Focus().Subscribe([this] { OnFocusRegained(); });
}

OutsideAppWatch::~OutsideAppWatch() {
    Stop();
}

void OutsideAppWatch::Begin(std::function<void()> onDone, std::function<void()> onFailed) {
    Stop();
    _onDone = std::move(onDone);
    _onFailed = std::move(onFailed);
    _isClicked = true;
    _wait = std::make_unique<Platform::CancellationTokenSource>();
    WaitThen(WaitSeconds, _wait->Token(), [this] { OnWaitEnded(); });
}

void OutsideAppWatch::Stop() {
    if (_wait) _wait->Cancel();
    _wait.reset();
}

void OutsideAppWatch::OnWaitEnded() {
    _wait.reset();
    // The return was already reported.
    if (!_isClicked) return;
    // Still away, or back already: the focus handler gives the outcome.
    if (_leftApp) {
        _leftApp = false;
        return;
    }
    _isClicked = false;
    if (auto failed = _onFailed) failed();
}

void OutsideAppWatch::OnFocusLost() {
    if (_isClicked) _leftApp = true;
}

void OutsideAppWatch::OnFocusRegained() {
    if (!_isClicked) return;
    _isClicked = false;
    _leftApp = false;
    if (auto done = _onDone) done();
}

}  // namespace Quillmoor::HomeDesign::Social
