#pragma once
// Event<Args...>: multicast callbacks with connection handles.
//
// Raising works on a snapshot of the handlers, so a handler may subscribe or unsubscribe
// (itself or others) while the event runs: a handler removed during a raise is not called
// afterwards, a handler added during a raise is first called by the next raise.
//
// An owner that alone may raise its event keeps the Event private and hands out its Sink():
// others subscribe through the sink and ask the owner's named function to raise.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Quillmoor::Platform {

class Connection;

namespace detail {
struct SlotBase {
    bool alive = true;
    SlotBase() { live.fetch_add(1, std::memory_order_relaxed); }
    SlotBase(const SlotBase&) = delete;
    SlotBase& operator=(const SlotBase&) = delete;
    virtual ~SlotBase() { live.fetch_sub(1, std::memory_order_relaxed); }
    static inline std::atomic<std::int64_t> live{0};
};
struct EventCore {
    virtual ~EventCore() = default;
    virtual void Disconnect(std::uint64_t id) = 0;
};
}  // namespace detail

// A handle to one subscription. Copyable; disconnecting any copy ends the subscription.
class Connection {
public:
    Connection() = default;
    Connection(std::weak_ptr<detail::EventCore> core, std::uint64_t id) : core_(std::move(core)), id_(id) {}

    void Disconnect() {
        if (auto core = core_.lock()) core->Disconnect(id_);
        core_.reset();
        id_ = 0;
    }
    bool Connected() const { return id_ != 0 && !core_.expired(); }
    std::uint64_t Id() const { return id_; }

private:
    std::weak_ptr<detail::EventCore> core_;
    std::uint64_t id_ = 0;
};

// Disconnects when destroyed, so an object that goes away detaches itself.
class ScopedConnection {
public:
    ScopedConnection() = default;
    ScopedConnection(Connection c) : c_(std::move(c)) {}  // NOLINT: implicit by design
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;
    ScopedConnection(ScopedConnection&& o) noexcept : c_(std::exchange(o.c_, Connection{})) {}
    ScopedConnection& operator=(ScopedConnection&& o) noexcept {
        if (this != &o) {
            c_.Disconnect();
            c_ = std::exchange(o.c_, Connection{});
        }
        return *this;
    }
    ScopedConnection& operator=(Connection c) {
        c_.Disconnect();
        c_ = std::move(c);
        return *this;
    }
    ~ScopedConnection() { c_.Disconnect(); }

    void Disconnect() { c_.Disconnect(); }
    bool Connected() const { return c_.Connected(); }
    Connection Release() { return std::exchange(c_, Connection{}); }

private:
    Connection c_;
};

// Keeps many subscriptions and drops them all at once (a window or controller leaving).
class ConnectionBag {
public:
    ConnectionBag() = default;
    ConnectionBag(const ConnectionBag&) = delete;
    ConnectionBag& operator=(const ConnectionBag&) = delete;
    ~ConnectionBag() { DisconnectAll(); }
    void Add(Connection c) { items_.push_back(std::move(c)); }
    ConnectionBag& operator+=(Connection c) {
        Add(std::move(c));
        return *this;
    }
    void DisconnectAll() {
        for (auto& c : items_) c.Disconnect();
        items_.clear();
    }
    std::size_t Size() const { return items_.size(); }

private:
    std::vector<Connection> items_;
};

template <typename... Args>
class EventSink;

// Subscriptions of every event still held (for leak checks in tests).
inline std::int64_t LiveSubscriptionCount() { return detail::SlotBase::live.load(std::memory_order_relaxed); }

template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    // The core is made on the first subscription: most events of a short-lived object (a board
    // piece) are never listened to.
    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    Event(Event&&) noexcept = default;
    Event& operator=(Event&&) noexcept = default;

    Connection Subscribe(Handler handler) {
        if (!core_) core_ = std::make_shared<Core>();
        auto slot = std::make_shared<Slot>();
        slot->handler = std::move(handler);
        slot->id = ++core_->nextId;
        core_->slots.push_back(slot);
        return Connection(core_, slot->id);
    }
    Connection operator+=(Handler handler) { return Subscribe(std::move(handler)); }

    void Unsubscribe(Connection& c) { c.Disconnect(); }

    void Raise(Args... args) const {
        if (!core_ || core_->slots.empty()) return;
        auto keep = core_;  // the owner may be destroyed by a handler
        // The snapshot sits on the stack while it is small, so raising allocates nothing.
        constexpr std::size_t kInline = 4;
        const std::size_t count = keep->slots.size();
        if (count <= kInline) {
            std::shared_ptr<Slot> snapshot[kInline];
            std::copy(keep->slots.begin(), keep->slots.end(), snapshot);
            for (std::size_t i = 0; i < count; ++i)
                if (snapshot[i]->alive) snapshot[i]->handler(args...);
            return;
        }
        auto snapshot = keep->slots;
        for (auto& slot : snapshot) {
            if (slot->alive) slot->handler(args...);
        }
    }
    void operator()(Args... args) const { Raise(std::forward<Args>(args)...); }

    std::size_t Count() const { return core_ ? core_->slots.size() : 0; }
    bool Empty() const { return Count() == 0; }
    // The subscribe-only view of this event.
    EventSink<Args...> Sink() { return EventSink<Args...>(*this); }
    void Clear() {
        if (!core_) return;
        for (auto& s : core_->slots) s->alive = false;
        core_->slots.clear();
    }

private:
    struct Slot : detail::SlotBase {
        Handler handler;
        std::uint64_t id = 0;
    };
    struct Core : detail::EventCore {
        std::vector<std::shared_ptr<Slot>> slots;
        std::uint64_t nextId = 0;
        void Disconnect(std::uint64_t id) override {
            auto it = std::find_if(slots.begin(), slots.end(), [id](auto& s) { return s->id == id; });
            if (it != slots.end()) {
                (*it)->alive = false;
                slots.erase(it);
            }
        }
    };
    std::shared_ptr<Core> core_;
};

// Subscribe-only view of an Event: whoever holds it can listen but never raise. A small value
// that points at its event, so it lives no longer than the event does.
template <typename... Args>
class EventSink {
public:
    using Handler = typename Event<Args...>::Handler;

    explicit EventSink(Event<Args...>& event) : event_(&event) {}

    Connection Subscribe(Handler handler) const { return event_->Subscribe(std::move(handler)); }
    Connection operator+=(Handler handler) const { return Subscribe(std::move(handler)); }
    void Unsubscribe(Connection& c) const { c.Disconnect(); }
    std::size_t Count() const { return event_->Count(); }
    bool Empty() const { return event_->Empty(); }

private:
    Event<Args...>* event_;
};

// A callback for someone who calls it later (an animation, a timer) that must not reach its
// owner once the owner left or started over: it runs `handler` only while its connection,
// kept in `scope`, lasts. scope.DisconnectAll() drops every callback handed out so far, and
// the bag's destructor does the same when the owner goes. Name the callback's parameters
// when it has any: Guarded<Cell*>(scope, ...).
template <typename... Args, typename Handler>
std::function<void(Args...)> Guarded(ConnectionBag& scope, Handler&& handler) {
    auto event = std::make_shared<Event<Args...>>();
    scope.Add(event->Subscribe(std::forward<Handler>(handler)));
    return [event](Args... args) { event->Raise(args...); };
}

}  // namespace Quillmoor::Platform
