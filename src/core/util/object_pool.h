#pragma once
// A stack-based pool of reusable objects with creation, hand-out and return callbacks.
// T is a handle: a pointer, a smart pointer or a Ref<> to a scene object. A handle that reads as
// empty (a null pointer, a Ref whose object was destroyed) is gone: Get skips it, Release ignores
// it. Main thread only.

#include <cstdint>
#include <functional>
#include <stack>
#include <stdexcept>
#include <string>
#include <vector>

namespace Quillmoor::Utilities {

// Whether a pooled handle is gone; specialise for handle types that don't read as bool.
template <typename T>
struct PoolItemTraits {
    static bool IsGone(const T& item) { return !static_cast<bool>(item); }
};

template <typename T>
class ObjectPool {
public:
    using Callback = std::function<void(T&)>;

    ObjectPool(std::int32_t capacity, std::function<T()> actionNew, Callback actionOnGet = {},
               Callback actionOnRelease = {}, std::string name = {})
        : Name(std::move(name)), _onGet(std::move(actionOnGet)), _onRelease(std::move(actionOnRelease)),
          _onNew(std::move(actionNew)) {
        if (!_onNew) throw std::invalid_argument("New action can't be null!");
        std::vector<T> storage;
        if (capacity > 0) storage.reserve(static_cast<std::size_t>(capacity));
        _stack = std::stack<T, std::vector<T>>(std::move(storage));
    }

    // Creates objects for later; no callback runs.
    void WarmUp(std::int32_t count) {
        for (std::int32_t i = 0; i < count; ++i) {
            _stack.push(_onNew());
            ++CountAll;
        }
    }

    T Get() {
        while (!_stack.empty()) {
            T item = std::move(_stack.top());
            _stack.pop();
            if (!PoolItemTraits<T>::IsGone(item)) return HandOut(std::move(item));
        }
        T created = _onNew();
        ++CountAll;
        return HandOut(std::move(created));
    }

    // A gone element changes nothing. Releasing twice pools the object twice.
    void Release(T element) {
        if (PoolItemTraits<T>::IsGone(element)) return;
        if (_onRelease) _onRelease(element);
        _stack.push(std::move(element));
    }

    std::int32_t CountInactive() const { return static_cast<std::int32_t>(_stack.size()); }
    // Includes objects destroyed while out and gone objects dropped by Get.
    std::int32_t CountActive() const { return CountAll - CountInactive(); }

    std::string Name;
    std::int32_t CountAll = 0;

private:
    T HandOut(T item) {
        if (_onGet) _onGet(item);
        return item;
    }

    std::stack<T, std::vector<T>> _stack;
    Callback _onGet;
    Callback _onRelease;
    std::function<T()> _onNew;
};

}  // namespace Quillmoor::Utilities
