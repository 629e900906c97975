#pragma once
// SharedEvent<Args...>: an event any thread may subscribe to, unsubscribe from and raise. The
// handler list is replaced as a whole under a short lock, so no handler is lost to a race and a
// raise never holds the lock while handlers run: it calls the list it started with, in
// subscription order (one subscribed during a raise is first called by the next raise).
// Constant-initialised, so a static one is usable before any dynamic initialiser runs.
// Main-thread-only events use Event (platform/util/event.h).

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace Quillmoor::Platform {

template <typename... Args>
class SharedEvent {
public:
    using Handler = std::function<void(Args...)>;

    constexpr SharedEvent() = default;
    SharedEvent(const SharedEvent&) = delete;
    SharedEvent& operator=(const SharedEvent&) = delete;

    // The id Unsubscribe takes (never 0).
    std::uint64_t Subscribe(Handler handler) {
        const std::uint64_t id = ++nextId_;
        std::shared_ptr<const List> old;  // released outside the lock
        std::lock_guard lock(sync_);
        auto next = list_ ? std::make_shared<List>(*list_) : std::make_shared<List>();
        next->push_back({id, std::move(handler)});
        old = std::exchange(list_, std::move(next));
        return id;
    }
    void Unsubscribe(std::uint64_t id) {
        std::shared_ptr<const List> old;
        std::lock_guard lock(sync_);
        auto next = std::make_shared<List>();
        if (list_)
            for (const auto& slot : *list_)
                if (slot.id != id) next->push_back(slot);
        old = std::exchange(list_, std::move(next));
    }
    std::size_t Count() const {
        auto list = Load();
        return list ? list->size() : 0;
    }
    bool HasHandlers() const { return Count() != 0; }
    void Clear() {
        std::shared_ptr<const List> old;
        std::lock_guard lock(sync_);
        old = std::exchange(list_, nullptr);
    }

    void Raise(Args... args) const {
        auto handlers = Load();
        if (!handlers) return;
        for (const auto& slot : *handlers)
            if (slot.handler) slot.handler(args...);
    }

private:
    struct Slot {
        std::uint64_t id;
        Handler handler;
    };
    using List = std::vector<Slot>;

    std::shared_ptr<const List> Load() const {
        std::lock_guard lock(sync_);
        return list_;
    }

    mutable std::mutex sync_;
    std::shared_ptr<const List> list_;
    std::atomic<std::uint64_t> nextId_{0};
};

}  // namespace Quillmoor::Platform
