/*
 * Keeps one slot that is either free or held, and queues the callers that find it held. A wait
 * ends at once on a free slot; otherwise it ends when Release reaches its waiter, its token
 * cancels or the gate is destroyed. The state sits behind a shared pointer, so cancel callbacks
 * and holders can tell whether the gate still exists.
 */
#include "economy/coins/wallet_publish_gate.h"

namespace Quillmoor::Economy {

struct GateWaiter {
    Platform::TaskCompletionSource<void> done;
    Platform::CancellationRegistration registration;
    bool finished = false;
};

struct GateState {
    bool held = false;
    std::deque<std::shared_ptr<GateWaiter>> waiters;

    void Release() {
        while (!waiters.empty()) {
            auto next = waiters.front();
            waiters.pop_front();
            if (next->finished) continue;
            // Marked before the registration and the result are dealt with, so a cancellation that
            // arrives meanwhile finds the waiter settled and does nothing.
            next->finished = true;
            next->registration.Dispose();
            next->done.TrySetResult();  // the slot passes on: still held
            return;
        }
        held = false;
    }
};

WalletPublishGate::WalletPublishGate() : state_(std::make_shared<GateState>()) {}

WalletPublishGate::~WalletPublishGate() {
    // Nobody can hand over the slot after this, so each pending wait ends as cancelled instead of
    // hanging.
    for (auto& w : state_->waiters) {
        if (w->finished) continue;
        w->finished = true;
        w->registration.Dispose();
        w->done.TrySetCanceled();
    }
    state_->waiters.clear();
}

Platform::Task<void> WalletPublishGate::WaitAsync(Platform::CancellationToken cancel) {
    if (cancel.IsCancellationRequested()) return Platform::Task<void>::FromCanceled();
    if (!state_->held) {
        state_->held = true;
        return Platform::CompletedTask();
    }
    auto waiter = std::make_shared<GateWaiter>();
    state_->waiters.push_back(waiter);
    // The waiter owns the registration; a strong pointer in its callback could keep the waiter
    // alive in a cycle.
    std::weak_ptr<GateWaiter> weak = waiter;
    std::weak_ptr<GateState> gate = state_;
    waiter->registration = cancel.Register([weak, gate] {
        auto w = weak.lock();
        if (!w || w->finished) return;
        w->finished = true;
        if (auto g = gate.lock()) std::erase(g->waiters, w);
        w->done.TrySetCanceled();
    });
    return waiter->done.GetTask();
}

void WalletPublishGate::Release() {
    if (state_->held) state_->Release();
}

bool WalletPublishGate::IsHeld() const { return state_->held; }

std::size_t WalletPublishGate::WaiterCount() const { return state_->waiters.size(); }

WalletPublishGate::Holder::Holder(WalletPublishGate& gate) : state_(gate.state_) {}

WalletPublishGate::Holder::~Holder() {
    if (auto s = state_.lock(); s && s->held) s->Release();
}

}  // namespace Quillmoor::Economy
