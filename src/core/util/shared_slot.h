#pragma once
// A shared pointer that many threads read and a few replace: readers take a snapshot under a
// short lock of its own, so a reader never sees a half-replaced value.

#include <memory>
#include <mutex>

namespace Quillmoor::Core::Util {

template <typename T>
class SharedSlot {
public:
    SharedSlot() = default;
    explicit SharedSlot(std::shared_ptr<const T> value) : value_(std::move(value)) {}

    std::shared_ptr<const T> Load() const {
        std::lock_guard lock(sync_);
        return value_;
    }
    void Store(std::shared_ptr<const T> value) {
        std::lock_guard lock(sync_);
        value_.swap(value);
        // the old value is released outside the lock, when `value` goes out of scope
    }
    // Replaces the value with change(current) in one step.
    template <typename F>
    void Update(F&& change) {
        std::lock_guard lock(sync_);
        value_ = change(value_);
    }

private:
    mutable std::mutex sync_;
    std::shared_ptr<const T> value_;
};

}  // namespace Quillmoor::Core::Util
