#pragma once
// SceneObject: a node of the scene tree (owned by its scene or its parent).
//   Creation:    SceneObject::Create(name, parent) - in the parent's scene, else the scene being built,
//                else the active scene; CreateChild(name)
//   Identity:    name / SetName, tag / SetTag / CompareTag, layer / SetLayer (0..31), scene()
//   Activity:    activeSelf(), activeInHierarchy(), SetActive(b)
//   Hierarchy:   parent(), SetParent(p, worldPositionStays = true), childCount(), GetChild(i),
//                GetSiblingIndex / SetSiblingIndex / SetAsFirstSibling / SetAsLastSibling, root(),
//                IsChildOf(o), FindChild("A/B") (inactive included), ForEachDepthFirst / ForEachBreadthFirst
//   Transform:   local/world position (Vector3), local scale per axis, lossyScale, local/world euler
//                angles and rotations (quaternions; Euler degrees applied z, then x, then y),
//                TransformPoint / InverseTransformPoint, TransformDirection / InverseTransformDirection,
//                TransformVector. An object rotated about z alone composes exactly as a 2D transform.
//   Components:  AddComponent<T>(args...), GetComponent<T>, GetComponents<T>, TryGetComponent<T>,
//                GetComponentInChildren<T>(includeInactive), GetComponentsInChildren<T>(includeInactive),
//                GetComponentInParent<T>(includeInactive), components()
//   Lookups:     Find("name" or "A/B" path, active only), FindWithTag, FindAllWithTag,
//                FindObjectOfType<T>(includeInactive), FindObjectsOfType<T>(includeInactive)
//   Lifetime:    Destroy(obj|component) at the end of the frame, DestroyImmediate, DontDestroyOnLoad,
//                Instantiate(original, parent) clones a tree (Refs inside it remapped),
//                Instantiate("PrototypeName", parent) builds a registered prototype (see prototypes.h)
// Tree changes while the engine walks the tree are safe: the walks use snapshots and skip the dead.
//   Versions:    TreeVersion() moves on when a component is attached or destroyed, or an object's
//                activity, parent, order or scene changes (a lookup made at one version holds
//                while it stays); TransformVersion() when any local transform or parent changes
//                (TransformPoint keeps its last answers while it stays).

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/math_types.h"
#include "platform/scene/ref.h"

namespace Quillmoor::Platform {

class Scene;
class SceneTree;

class SceneObject final : public Object {
public:
    using Cloner = std::unique_ptr<Component> (*)(const Component&);

    static SceneObject& Create(std::string name, SceneObject* parent = nullptr);
    SceneObject& CreateChild(std::string name) { return Create(std::move(name), this); }
    ~SceneObject() override;
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }
    Scene& scene() const { return *scene_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool IsPendingDestroy() const { return pendingDestroy_; }

    // ---- hierarchy ----
    SceneObject* parent() const { return parent_; }
    // nullptr makes it a root of its scene.
    void SetParent(SceneObject* parent, bool worldPositionStays = true);
    std::size_t childCount() const { return children_.size(); }
    SceneObject& GetChild(std::size_t index) const { return *children_.at(index); }
    std::size_t GetSiblingIndex() const;
    void SetSiblingIndex(std::size_t index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(static_cast<std::size_t>(-1)); }
    SceneObject& root();
    bool IsChildOf(const SceneObject& ancestor) const;  // true for itself too
    SceneObject* FindChild(std::string_view path) const;
    // Pre-order; return false from fn to stop. Both walk a snapshot, inactive objects included.
    void ForEachDepthFirst(const std::function<bool(SceneObject&)>& fn);
    void ForEachBreadthFirst(const std::function<bool(SceneObject&)>& fn);

    // ---- transform ----
    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p) { Assign(localPosition_, p); }
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 s) { Assign(localScale_, s); }
    Vector3 localEulerAngles() const { return localEuler_; }
    void SetLocalEulerAngles(Vector3 e) { Assign(localEuler_, e); }
    Vector3 position() const;
    void SetPosition(Vector3 world);
    Vector3 eulerAngles() const;
    void SetEulerAngles(Vector3 world);
    Quaternion localRotation() const { return Quaternion::Euler(localEuler_); }
    void SetLocalRotation(const Quaternion& q);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& world);
    Vector3 lossyScale() const;
    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    // Rotation only (no scale, no position).
    Vector3 TransformDirection(Vector3 local) const;
    Vector3 InverseTransformDirection(Vector3 world) const;
    // Scale and rotation (no position).
    Vector3 TransformVector(Vector3 local) const;
    // Whether this object and every parent turn about z alone (the 2D case).
    bool RotatesAboutZOnly() const;

    // ---- components ----
    template <typename T, typename... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component");
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        Cloner cloner = nullptr;
        if constexpr (std::is_copy_constructible_v<T>) {
            cloner = [](const Component& src) -> std::unique_ptr<Component> {
                return std::make_unique<T>(static_cast<const T&>(src));
            };
        }
        Attach(std::move(c), cloner);
        return ref;
    }
    template <typename T>
    T* GetComponent() const {
        // Each type is looked up once until the object's components change: a miss walks every
        // component through dynamic_cast.
        static const std::uint32_t key = NextLookupKey();
        if (lookupsAt_ != componentsVersion_) {
            lookupsAt_ = componentsVersion_;
            lookupCount_ = lookupNext_ = 0;
        }
        for (std::uint8_t k = 0; k < lookupCount_; ++k)
            if (lookups_[k].key == key) return static_cast<T*>(lookups_[k].found);
        T* found = nullptr;
        for (auto& e : components_) {
            if (auto* t = dynamic_cast<T*>(e.component.get()); t && !e.component->destroyed_) {
                found = t;
                break;
            }
        }
        lookups_[lookupNext_] = Lookup{key, static_cast<void*>(found)};
        lookupNext_ = static_cast<std::uint8_t>((lookupNext_ + 1) % kLookups);
        if (lookupCount_ < kLookups) ++lookupCount_;
        return found;
    }
    template <typename T>
    bool TryGetComponent(T*& out) const {
        out = GetComponent<T>();
        return out != nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& e : components_) {
            if (auto* t = dynamic_cast<T*>(e.component.get()); t && !e.component->destroyed_)
                out.push_back(t);
        }
        return out;
    }
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& c : children_) {
            if (auto* t = c->GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }
    template <typename T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const SceneObject* o = this; o; o = o->parent_) {
            if (!includeInactive && !o->activeInHierarchy_) continue;
            if (auto* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    std::vector<Component*> components() const;

    // ---- lookups over every loaded scene ----
    static SceneObject* Find(std::string_view nameOrPath);
    static SceneObject* FindWithTag(std::string_view tag);
    static std::vector<SceneObject*> FindAllWithTag(std::string_view tag);
    template <typename T>
    static T* FindObjectOfType(bool includeInactive = false) {
        T* found = nullptr;
        ForEachLoaded([&](SceneObject& o) {
            if (!includeInactive && !o.activeInHierarchy_) return true;
            found = o.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <typename T>
    static std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
        std::vector<T*> out;
        ForEachLoaded([&](SceneObject& o) {
            if (!includeInactive && !o.activeInHierarchy_) return true;
            for (auto* t : o.GetComponents<T>()) out.push_back(t);
            return true;
        });
        return out;
    }
    // Pre-order over every object of every loaded scene; return false to stop.
    static void ForEachLoaded(const std::function<bool(SceneObject&)>& fn);
    // Objects made and not yet destroyed, in any scene or none (for leak checks in tests).
    static std::int64_t LiveCount();
    static std::uint64_t TreeVersion() { return treeVersion_; }
    static std::uint64_t TransformVersion() { return transformVersion_; }
    static void TreeChanged() { ++treeVersion_; }

private:
    friend class Scene;
    friend class SceneTree;
    friend class Component;

    struct ComponentEntry {
        std::unique_ptr<Component> component;
        Cloner cloner = nullptr;
    };

    explicit SceneObject(std::string name);
    void Attach(std::unique_ptr<Component> c, Cloner cloner);
    template <typename T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto* t : GetComponents<T>()) out.push_back(t);
        for (auto& c : children_) c->CollectInChildren(out, includeInactive);
    }
    void SetSceneRecursive(Scene* scene);
    // Writes a transform part; only a new value (to the bit) moves the transform version.
    static void Assign(Vector3& part, Vector3 value) {
        if (value.x == part.x && value.y == part.y && value.z == part.z && std::signbit(value.x) == std::signbit(part.x) &&
            std::signbit(value.y) == std::signbit(part.y) && std::signbit(value.z) == std::signbit(part.z))
            return;
        part = value;
        ++transformVersion_;
    }
    Vector3 ComputeTransformPoint(Vector3 local) const;

    static std::uint32_t NextLookupKey();  // one counter for the whole program
    // The last few component lookups, valid while componentsVersion_ is lookupsAt_.
    struct Lookup {
        std::uint32_t key = 0;
        void* found = nullptr;
    };
    static constexpr std::uint8_t kLookups = 8;
    mutable Lookup lookups_[kLookups];
    mutable std::uint32_t lookupsAt_ = 0;
    mutable std::uint8_t lookupCount_ = 0, lookupNext_ = 0;
    std::uint32_t componentsVersion_ = 1;  // moves on when a component is attached or destroyed

    static inline std::uint64_t treeVersion_ = 1;
    static inline std::uint64_t transformVersion_ = 1;
    // The last few points TransformPoint answered, valid at memoVersion_.
    struct PointMemo {
        Vector3 in, out;
    };
    mutable PointMemo memo_[4];
    mutable std::uint64_t memoVersion_ = 0;
    mutable std::uint8_t memoCount_ = 0, memoNext_ = 0;

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool pendingDestroy_ = false;
    bool dying_ = false;  // its destruction hooks are running
    Scene* scene_ = nullptr;
    SceneObject* parent_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<ComponentEntry> components_;
    Vector3 localPosition_{};
    Vector3 localScale_{1, 1, 1};
    Vector3 localEuler_{};
};

// Destroys at the end of the current frame (or of the next one, outside a frame).
void Destroy(SceneObject& object);
void Destroy(Component& component);
inline void Destroy(SceneObject* object) {
    if (object) Destroy(*object);
}
void DestroyImmediate(SceneObject& object);
void DestroyImmediate(Component& component);
// Moves the object's root into the persistent scene, which single loads leave alone.
void DontDestroyOnLoad(SceneObject& object);
// Clones the tree of original under parent (nullptr: a root in the active scene). The clone's root
// is named "<name>(Clone)"; its local transform is copied unless worldPositionStays keeps the world one.
SceneObject& Instantiate(const SceneObject& original, SceneObject* parent = nullptr,
                         bool worldPositionStays = false);

template <typename T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner_->GetComponentInChildren<T>(includeInactive);
}
template <typename T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return owner_->GetComponentInParent<T>(includeInactive);
}

}  // namespace Quillmoor::Platform
