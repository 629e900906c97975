#pragma once
// A one-slot gate whose waits honour a cancellation token: a cancelled wait ends with
// TaskCanceled and takes nothing. Release hands the slot to the longest live waiter. Main thread.

#include <deque>
#include <memory>

#include "platform/tasks/cancellation.h"
#include "platform/tasks/task.h"

namespace Quillmoor::Economy {

struct GateState;

class WalletPublishGate {
public:
    WalletPublishGate();
    ~WalletPublishGate();
    WalletPublishGate(const WalletPublishGate&) = delete;
    WalletPublishGate& operator=(const WalletPublishGate&) = delete;

    // Ends once the caller holds the slot.
    Platform::Task<void> WaitAsync(Platform::CancellationToken cancel = {});
    void Release();
    bool IsHeld() const;
    std::size_t WaiterCount() const;

    // Releases the slot when destroyed, unless the gate is gone by then.
    class Holder {
    public:
        explicit Holder(WalletPublishGate& gate);
        ~Holder();
        Holder(const Holder&) = delete;
        Holder& operator=(const Holder&) = delete;

    private:
        std::weak_ptr<GateState> state_;
    };

private:
    friend class Holder;
    std::shared_ptr<GateState> state_;
};

}  // namespace Quillmoor::Economy
