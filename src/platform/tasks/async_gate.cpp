#include "platform/tasks/async_gate.h"

namespace Quillmoor::Platform {

AsyncGate::AsyncGate() : self_(std::make_shared<AsyncGate*>(this)) {}
AsyncGate::~AsyncGate() {
    *self_ = nullptr;
    for (auto& w : waiters_) w->Finish(TaskStatus::Canceled);
}

Task<void> AsyncGate::WaitAsync() {
    auto s = std::make_shared<detail::TaskState<void>>();
    if (!held_) {
        held_ = true;
        s->SetValue();
    } else {
        waiters_.push_back(s);
    }
    return Task<void>(s);
}

namespace {
Task<std::shared_ptr<AsyncGate::Permit>> AcquireFrame(Task<void> wait, std::shared_ptr<AsyncGate*> self) {
    co_await wait;
    co_return std::make_shared<AsyncGate::Permit>(std::move(self));
}
}  // namespace

Task<std::shared_ptr<AsyncGate::Permit>> AsyncGate::AcquireAsync() { return AcquireFrame(WaitAsync(), self_); }

void AsyncGate::Release() {
    if (!held_) return;
    while (!waiters_.empty()) {
        auto next = waiters_.front();
        waiters_.pop_front();
        if (next->Done()) continue;
        next->SetValue();  // the permit passes on: held_ stays true
        return;
    }
    held_ = false;
}

AsyncGate::Permit& AsyncGate::Permit::operator=(Permit&& o) noexcept {
    if (this != &o) {
        Release();
        gate_ = std::move(o.gate_);
    }
    return *this;
}

void AsyncGate::Permit::Release() {
    if (gate_ && *gate_) (*gate_)->Release();
    gate_.reset();
}

}  // namespace Quillmoor::Platform
