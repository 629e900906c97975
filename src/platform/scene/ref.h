#pragma once
// Object, Ref<T> and RefRemapper.
//   Object        - base of SceneObject and Component: owns the liveness handle that Refs share
//   Ref<T>        - a weak, non-owning handle to a scene object or component; reads as gone
//                   (false / nullptr) once the target is destroyed. Main thread only.
//   RefRemapper   - used while cloning a tree: maps Refs that point inside the original tree
//                   to the matching clones; Refs that point outside stay as they are.

#include <cstddef>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace Quillmoor::Platform {

class Object;

namespace detail {
struct ObjectHandle {
    Object* target = nullptr;
};
}  // namespace detail

class Object {
public:
    Object() : handle_(std::make_shared<detail::ObjectHandle>(detail::ObjectHandle{this})) {}
    // A copy is a new object with its own identity.
    Object(const Object&) : Object() {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() { handle_->target = nullptr; }

    const std::shared_ptr<detail::ObjectHandle>& Handle() const { return handle_; }

private:
    std::shared_ptr<detail::ObjectHandle> handle_;
};

template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT: implicit by design
    Ref(T* target) {        // NOLINT: implicit by design
        if (target) handle_ = static_cast<const Object*>(target)->Handle();
    }
    Ref(T& target) : Ref(&target) {}  // NOLINT: implicit by design
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}  // NOLINT: upcast like raw pointers

    // The target, or nullptr when it was destroyed (or never set).
    T* Get() const { return handle_ && handle_->target ? static_cast<T*>(handle_->target) : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsAlive() const { return Get() != nullptr; }
    // True when the Ref was set to something that no longer exists.
    bool IsGone() const { return handle_ && !handle_->target; }
    void Reset() { handle_.reset(); }

    Object* GetObject() const { return handle_ ? handle_->target : nullptr; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

private:
    std::shared_ptr<detail::ObjectHandle> handle_;
};

// Downcast of a Ref; empty when the target is not a U.
template <typename U, typename T>
Ref<U> RefCast(const Ref<T>& r) {
    return Ref<U>(dynamic_cast<U*>(r.Get()));
}

class RefRemapper {
public:
    void Add(const Object* original, Object* clone) { map_[original] = clone; }
    Object* Map(const Object* original) const {
        auto it = map_.find(original);
        return it == map_.end() ? nullptr : it->second;
    }

    template <typename T>
    void Remap(Ref<T>& ref) const {
        if (Object* o = ref.GetObject()) {
            if (Object* clone = Map(o)) ref = Ref<T>(static_cast<T*>(clone));
        }
    }
    template <typename T>
    void Remap(std::vector<Ref<T>>& refs) const {
        for (auto& r : refs) Remap(r);
    }

private:
    std::unordered_map<const Object*, Object*> map_;
};

}  // namespace Quillmoor::Platform
