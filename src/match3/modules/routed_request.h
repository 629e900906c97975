#pragma once
// A block's input request (a swap or a press): an event whose listener list is made on first
// use, plus the one cell the block hands its input to. Every block has two and most never get a
// listener, so a block costs no event of its own; the cell counts as a listener while it holds
// the block, as its subscription did.

#include "platform/util/event.h"

#include <cstddef>
#include <memory>
#include <utility>

namespace Quillmoor::Match3::Cells::Modules {

template <typename... Args>
class RoutedRequest {
public:
    using Handler = typename Platform::Event<Args...>::Handler;
    using Forward = void (*)(void* target, Args...);

    RoutedRequest() = default;
    RoutedRequest(const RoutedRequest&) = delete;
    RoutedRequest& operator=(const RoutedRequest&) = delete;

    Platform::Connection Subscribe(Handler handler) { return Listeners().Subscribe(std::move(handler)); }
    Platform::Connection operator+=(Handler handler) { return Subscribe(std::move(handler)); }
    void Unsubscribe(Platform::Connection& c) { c.Disconnect(); }

    // The listeners first, then the cell that held the block when the request was raised.
    void Raise(Args... args) const {
        void* target = _target;
        const Forward forward = _forward;
        if (_event) _event->Raise(args...);
        if (target) forward(target, args...);
    }
    void operator()(Args... args) const { Raise(args...); }

    std::size_t Count() const { return (_event ? _event->Count() : 0) + (_target ? 1 : 0); }
    bool Empty() const { return Count() == 0; }
    void Clear() {
        if (_event) _event->Clear();
        _target = nullptr;
    }

    // The cell's side: where the request goes (nullptr: nowhere).
    void RouteTo(void* target, Forward forward) {
        _target = target;
        _forward = forward;
    }

private:
    Platform::Event<Args...>& Listeners() {
        if (!_event) _event = std::make_unique<Platform::Event<Args...>>();
        return *_event;
    }

    std::unique_ptr<Platform::Event<Args...>> _event;
    void* _target = nullptr;
    Forward _forward = nullptr;
};

}  // namespace Quillmoor::Match3::Cells::Modules
