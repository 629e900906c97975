#include "legacy_net/event_dispatcher.h"

#include <algorithm>

namespace Quillmoor::Networking {

namespace {
std::vector<FrameEventDispatcher*>& LiveFrameDispatchers() {
    static std::vector<FrameEventDispatcher*> live;
    return live;
}
}  // namespace

FrameEventDispatcher::FrameEventDispatcher() { LiveFrameDispatchers().push_back(this); }

FrameEventDispatcher::~FrameEventDispatcher() {
    auto& live = LiveFrameDispatchers();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void FrameEventDispatcher::TickAll() {
    auto snapshot = LiveFrameDispatchers();
    for (auto* d : snapshot) {
        auto& live = LiveFrameDispatchers();
        if (std::find(live.begin(), live.end(), d) != live.end()) d->Tick();
    }
}

RepeatingTimer::RepeatingTimer(std::chrono::milliseconds period, std::function<void()> tick)
    : period_(period), tick_(std::move(tick)) {}

RepeatingTimer::~RepeatingTimer() {
    Stop();
    if (thread_.joinable()) {
        if (thread_.get_id() == std::this_thread::get_id())
            thread_.detach();
        else
            thread_.join();
    }
}

void RepeatingTimer::Start(bool tickAtOnce) {
    if (running_.exchange(true)) return;
    if (thread_.joinable()) thread_.join();
    {
        std::lock_guard lock(mutex_);
        stop_ = false;
    }
    thread_ = std::thread([this, tickAtOnce] { Loop(tickAtOnce); });
}

void RepeatingTimer::Stop() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
    running_ = false;
}

void RepeatingTimer::Loop(bool tickAtOnce) {
    if (tickAtOnce) tick_();
    std::unique_lock lock(mutex_);
    while (!stop_) {
        if (wake_.wait_for(lock, period_, [this] { return stop_; })) break;
        lock.unlock();
        tick_();
        lock.lock();
    }
}

// Its own subscription list: handlers are added and removed from other threads while the
// timer thread raises.
struct NetEventDispatcher::Shared : Platform::detail::EventCore {
    std::recursive_mutex mutex;
    std::vector<std::pair<std::uint64_t, std::function<void()>>> handlers;
    std::uint64_t nextId = 0;

    void Disconnect(std::uint64_t id) override {
        std::lock_guard lock(mutex);
        handlers.erase(std::remove_if(handlers.begin(), handlers.end(), [id](auto& h) { return h.first == id; }),
                       handlers.end());
    }
};

NetEventDispatcher::NetEventDispatcher() : shared_(std::make_shared<Shared>()) {
    _timer = std::make_unique<RepeatingTimer>(std::chrono::milliseconds(10), [this] { Tick(); });
    _timer->Start(true);
}

NetEventDispatcher::~NetEventDispatcher() { _timer->Stop(); }

Platform::Connection NetEventDispatcher::AddDispatch(std::function<void()> handler) {
    std::lock_guard lock(shared_->mutex);
    auto id = ++shared_->nextId;
    shared_->handlers.emplace_back(id, std::move(handler));
    return Platform::Connection(shared_, id);
}

void NetEventDispatcher::Tick() {
    // Held while raising, so a handler removed on another thread is never called afterwards.
    std::lock_guard lock(shared_->mutex);
    auto snapshot = shared_->handlers;
    for (auto& [id, handler] : snapshot) {
        bool stillThere = std::any_of(shared_->handlers.begin(), shared_->handlers.end(),
                                      [id = id](auto& h) { return h.first == id; });
        if (stillThere) handler();
    }
}

}  // namespace Quillmoor::Networking
