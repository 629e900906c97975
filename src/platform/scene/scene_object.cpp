/*
 * Implements the object tree behind a scene: ownership, placement, components, and lookups by name
 * or tag. A scene owns its roots and each object owns its children through unique_ptr, so parent_
 * and scene_ are plain back pointers that must be kept in step whenever ownership moves. Position,
 * angles and scale are stored relative to the parent, and world values are worked out along the
 * parent_ chain. Activity changes, attached components and destruction are handed to the
 * SceneTree; for the first two, the object's own fields are updated before the call.
 */
#include "platform/scene/scene_object.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <deque>
#include <iterator>
#include <string>
#include <typeinfo>

#include "platform/scene/scene.h"
#include "platform/scene/scene_tree.h"
#include "platform/util/diag.h"

namespace Quillmoor::Platform {

namespace {
// Counterclockwise turn in the x/y plane, z untouched: (1, 0) by 90 degrees becomes (0, 1). The
// early return hands unrotated points back bit for bit.
Vector3 RotateZ(Vector3 v, float degrees) {
    if (degrees == 0) return v;
    float r = degrees * Mathf::Deg2Rad;
    float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}
// The 2D case keeps its exact arithmetic; any other rotation goes through a quaternion.
bool ZOnly(Vector3 euler) {
    return euler.x == 0 && euler.y == 0;
}
Vector3 Rotate(Vector3 v, Vector3 euler) {
    return ZOnly(euler) ? RotateZ(v, euler.z) : Quaternion::Euler(euler) * v;
}
// Undoes Rotate. The conjugate can stand in for the inverse because Euler builds unit quaternions.
Vector3 Unrotate(Vector3 v, Vector3 euler) {
    return ZOnly(euler) ? RotateZ(v, -euler.z) : Quaternion::Euler(euler).Conjugate() * v;
}
// A scale of 0 flattens an axis and cannot be undone, so the inverse transforms answer 0 there
// instead of infinity or NaN.
float SafeDiv(float a, float b) {
    return b == 0 ? 0 : a / b;
}

// Empty parts are dropped, so "/Ui//Shop/" gives "Ui" and "Shop", and an empty path gives nothing.
// The parts are views into path, whose text must outlive them.
std::vector<std::string_view> SplitPath(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}
}  // namespace

// ---- Scene ----

Scene::Scene(SceneTree* tree, std::string name, int handle)
    : tree_(tree), name_(std::move(name)), handle_(handle) {}
// Defined here because destroying roots_ needs the full SceneObject type, which scene.h only
// forward-declares.
Scene::~Scene() = default;

// A copy of the list, so the caller can add or remove roots while looping. The pointers do not
// own, and one dangles once its object is destroyed.
std::vector<SceneObject*> Scene::GetRootObjects() const {
    std::vector<SceneObject*> out;
    out.reserve(roots_.size());
    for (auto& r : roots_) out.push_back(r.get());
    return out;
}

SceneObject& Scene::CreateObject(std::string name) {
    auto obj = std::unique_ptr<SceneObject>(new SceneObject(std::move(name)));
    SceneObject& ref = *obj;
    ref.scene_ = this;
    roots_.push_back(std::move(obj));
    return ref;
}

// ---- SceneObject ----

SceneObject& SceneObject::Create(std::string name, SceneObject* parent) {
    // With no parent the object becomes a root of the tree's target scene, which needs a running
    // SceneTree.
    if (!parent) return SceneTree::Require().TargetScene().CreateObject(std::move(name));
    auto obj = std::unique_ptr<SceneObject>(new SceneObject(std::move(name)));
    SceneObject& ref = *obj;
    ref.scene_ = parent->scene_;
    ref.parent_ = parent;
    // Taken over directly, so a child created under an inactive parent starts out inactive in the
    // hierarchy.
    ref.activeInHierarchy_ = parent->activeInHierarchy_;
    parent->children_.push_back(std::move(obj));
    return ref;
}

namespace {
// Counts objects across all scenes. Relaxed ordering is enough because no other data is published
// through the counter.
std::atomic<std::int64_t> g_liveObjects{0};
}

SceneObject::SceneObject(std::string name) : name_(std::move(name)) {
    g_liveObjects.fetch_add(1, std::memory_order_relaxed);
}

std::int64_t SceneObject::LiveCount() {
    return g_liveObjects.load(std::memory_order_relaxed);
}

SceneObject::~SceneObject() {
    g_liveObjects.fetch_sub(1, std::memory_order_relaxed);
    // Children first, then components; their hooks ran already (SceneTree::DestroyNow).
    children_.clear();
    components_.clear();
}

// Setting the same value again does nothing. The flag and TreeChanged() come before the tree is
// told, so code run from OnActiveChanged already sees the new state.
void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    TreeChanged();
    scene_->tree().OnActiveChanged(*this);
}

// Every object holds its own scene_ pointer, so moving a subtree to another scene has to rewrite
// all of them.
void SceneObject::SetSceneRecursive(Scene* scene) {
    scene_ = scene;
    for (auto& c : children_) c->SetSceneRecursive(scene);
}

void SceneObject::SetParent(SceneObject* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    TreeChanged();
    ++transformVersion_;
    // IsChildOf also counts the object itself. Going on would make the subtree own itself and cut
    // it off from the scene's roots.
    if (newParent && newParent->IsChildOf(*this)) {
        Diag::Error("scene", "SetParent refused: the new parent is the object itself or one of its children");
        return;
    }
    // World values have to be read while parent_ still names the old parent; they are written back
    // below through the new one.
    Vector3 worldPos = position();
    Vector3 worldEuler = eulerAngles();
    Vector3 worldScale = lossyScale();

    // Take ownership out of the old place.
    std::unique_ptr<SceneObject> self;
    auto& from = parent_ ? parent_->children_ : scene_->roots_;
    for (auto it = from.begin(); it != from.end(); ++it) {
        if (it->get() == this) {
            self = std::move(*it);
            from.erase(it);
            break;
        }
    }
    if (!self) return;

    // A null parent makes the object a root of the scene it is already in.
    Scene* targetScene = newParent ? newParent->scene_ : scene_;
    parent_ = newParent;
    if (newParent) {
        newParent->children_.push_back(std::move(self));
    } else {
        targetScene->roots_.push_back(std::move(self));
    }
    if (targetScene != scene_) SetSceneRecursive(targetScene);

    if (worldPositionStays) {
        // parent_ is already the new parent, and these setters convert through it. For the scale,
        // a world value of 2 under a parent at 4 is stored as 0.5; a parent axis scaled to 0
        // yields 0.
        SetPosition(worldPos);
        SetEulerAngles(worldEuler);
        Vector3 parentScale = parent_ ? parent_->lossyScale() : Vector3::One();
        Assign(localScale_, {SafeDiv(worldScale.x, parentScale.x), SafeDiv(worldScale.y, parentScale.y),
                             SafeDiv(worldScale.z, parentScale.z)});
    }
    // The new parent may be active where the old one was not, so activity is looked at again once
    // the object is in its new place.
    scene_->tree().OnActiveChanged(*this);
}

std::size_t SceneObject::GetSiblingIndex() const {
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == this) return i;
    }
    return 0;
}

// index counts positions after the object has been taken out: in A, B, C, moving A to 1 gives B,
// A, C. A larger index puts it last.
void SceneObject::SetSiblingIndex(std::size_t index) {
    TreeChanged();
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    std::size_t current = GetSiblingIndex();
    // Ownership is moved out first, so erase removes an empty slot and does not delete the object.
    auto self = std::move(list[current]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(current));
    if (index > list.size()) index = list.size();
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), std::move(self));
}

SceneObject& SceneObject::root() {
    SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return *o;
}

// The object counts as its own child, which SetParent relies on.
bool SceneObject::IsChildOf(const SceneObject& ancestor) const {
    for (const SceneObject* o = this; o; o = o->parent_) {
        if (o == &ancestor) return true;
    }
    return false;
}

// Takes the first child with a matching name at each level and never goes back to try a twin.
// Inactive objects match too, and an empty path returns this object, which Find makes use of.
SceneObject* SceneObject::FindChild(std::string_view path) const {
    const SceneObject* at = this;
    for (auto part : SplitPath(path)) {
        const SceneObject* next = nullptr;
        for (auto& c : at->children_) {
            if (c->name_ == part) {
                next = c.get();
                break;
            }
        }
        if (!next) return nullptr;
        at = next;
    }
    return const_cast<SceneObject*>(at);
}

// The order is collected before fn runs, so fn may destroy, add or move objects. Destroyed ones
// are skipped through their Ref, and new ones are not visited. fn returns false to stop.
void SceneObject::ForEachDepthFirst(const std::function<bool(SceneObject&)>& fn) {
    std::vector<Ref<SceneObject>> order;
    std::vector<SceneObject*> stack{this};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        order.emplace_back(o);
        // Pushed in reverse so the first child is popped first: A with children B and C, and D
        // under B, gives A, B, D, C.
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(it->get());
    }
    for (auto& r : order) {
        if (auto* o = r.Get(); o && !fn(*o)) return;
    }
}

// Works on a snapshot as ForEachDepthFirst does, but level by level: the same tree gives A, B, C,
// D.
void SceneObject::ForEachBreadthFirst(const std::function<bool(SceneObject&)>& fn) {
    std::vector<Ref<SceneObject>> order;
    std::deque<SceneObject*> queue{this};
    while (!queue.empty()) {
        SceneObject* o = queue.front();
        queue.pop_front();
        order.emplace_back(o);
        for (auto& c : o->children_) queue.push_back(c.get());
    }
    for (auto& r : order) {
        if (auto* o = r.Get(); o && !fn(*o)) return;
    }
}

// ---- transform ----

std::uint32_t SceneObject::NextLookupKey() {
    static std::atomic<std::uint32_t> next{0};
    return ++next;
}

// Answers are kept for a single value of transformVersion_, so code that changes a placement must
// change that too or old points come back. This const call writes the memo, so calls on one object
// must not overlap across threads.
Vector3 SceneObject::TransformPoint(Vector3 p) const {
    // Sprites ask for the same corners frame after frame; nothing moved, the same answers.
    const auto same = [](const Vector3& a, const Vector3& b) { return std::memcmp(&a, &b, sizeof(Vector3)) == 0; };
    if (memoVersion_ == transformVersion_) {
        for (std::uint8_t k = 0; k < memoCount_; ++k)
            if (same(memo_[k].in, p)) return memo_[k].out;
    } else {
        memoVersion_ = transformVersion_;
        memoCount_ = 0;
        memoNext_ = 0;
    }
    const Vector3 out = ComputeTransformPoint(p);
    // The slots are used in a ring, so a full memo overwrites its oldest entry.
    memo_[memoNext_] = PointMemo{p, out};
    memoNext_ = static_cast<std::uint8_t>((memoNext_ + 1) % std::size(memo_));
    if (memoCount_ < std::size(memo_)) ++memoCount_;
    return out;
}

// Each level scales, then rotates, then moves. The origin of a child at (1, 0) under a parent at
// (10, 0), scaled by 2 and turned 90 degrees, goes (1, 0), (2, 0), (0, 2), (10, 2).
Vector3 SceneObject::ComputeTransformPoint(Vector3 p) const {
    for (const SceneObject* o = this; o; o = o->parent_) {
        p = o->localPosition_ + Rotate(Vector3::Scale(o->localScale_, p), o->localEuler_);
    }
    return p;
}

Vector3 SceneObject::InverseTransformPoint(Vector3 p) const {
    // Root first, down to this object (recursion, so placing an object allocates nothing).
    if (parent_) p = parent_->InverseTransformPoint(p);
    // The forward steps in reverse: at position 10 with scale 2, a point at 14 becomes 4 and then
    // 2.
    Vector3 v = Unrotate(p - localPosition_, localEuler_);
    return {SafeDiv(v.x, localScale_.x), SafeDiv(v.y, localScale_.y), SafeDiv(v.z, localScale_.z)};
}

// Rotation only, so the length is kept; TransformVector applies scale as well, and neither adds
// position.
Vector3 SceneObject::TransformDirection(Vector3 d) const {
    for (const SceneObject* o = this; o; o = o->parent_) d = Rotate(d, o->localEuler_);
    return d;
}

Vector3 SceneObject::InverseTransformDirection(Vector3 d) const {
    if (parent_) d = parent_->InverseTransformDirection(d);
    return Unrotate(d, localEuler_);
}

Vector3 SceneObject::TransformVector(Vector3 v) const {
    for (const SceneObject* o = this; o; o = o->parent_) v = Rotate(Vector3::Scale(o->localScale_, v), o->localEuler_);
    return v;
}

bool SceneObject::RotatesAboutZOnly() const {
    for (const SceneObject* o = this; o; o = o->parent_) {
        if (!ZOnly(o->localEuler_)) return false;
    }
    return true;
}

// The object's own angles and scale play no part in where it stands, so the parent does the
// conversion.
Vector3 SceneObject::position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void SceneObject::SetPosition(Vector3 world) {
    Assign(localPosition_, parent_ ? parent_->InverseTransformPoint(world) : world);
}

// When the whole chain turns about z alone the angles are simply added, without wrapping: 270
// under 180 reads 450. Other chains go through a quaternion and come back within -180..180.
Vector3 SceneObject::eulerAngles() const {
    if (!RotatesAboutZOnly()) return rotation().eulerAngles();
    Vector3 e = localEuler_;
    for (const SceneObject* o = parent_; o; o = o->parent_) e += o->localEuler_;
    return e;
}

void SceneObject::SetEulerAngles(Vector3 world) {
    // The plain subtraction holds only if the parents turn about z alone too. World 30 under a
    // parent at 90 is stored as -60.
    if (ZOnly(world) && (!parent_ || parent_->RotatesAboutZOnly())) {
        Assign(localEuler_, parent_ ? world - parent_->eulerAngles() : world);
        return;
    }
    SetRotation(Quaternion::Euler(world));
}

void SceneObject::SetLocalRotation(const Quaternion& q) {
    Assign(localEuler_, q.eulerAngles());
}

Quaternion SceneObject::rotation() const {
    Quaternion q = localRotation();
    // Parents multiply from the left because the child's own rotation acts first.
    for (const SceneObject* o = parent_; o; o = o->parent_) q = o->localRotation() * q;
    return q;
}

void SceneObject::SetRotation(const Quaternion& world) {
    // Removes the parent's rotation from the left, the reverse of how rotation() builds it. world
    // is normalized since a caller may pass any length.
    SetLocalRotation(parent_ ? parent_->rotation().Conjugate() * world.Normalized() : world.Normalized());
}

// A per-axis product that ignores rotation, so under a turned, unevenly scaled parent it is only
// an approximation.
Vector3 SceneObject::lossyScale() const {
    Vector3 s = localScale_;
    for (const SceneObject* o = parent_; o; o = o->parent_) s = Vector3::Scale(s, o->localScale_);
    return s;
}

// ---- components ----

void SceneObject::Attach(std::unique_ptr<Component> c, Cloner cloner) {
    Component& ref = *c;
    ref.owner_ = this;
    ++componentsVersion_;
    TreeChanged();
    components_.push_back(ComponentEntry{std::move(c), cloner});
    scene_->tree().OnComponentAttached(ref);
}

std::vector<Component*> SceneObject::components() const {
    std::vector<Component*> out;
    for (auto& e : components_) {
        // Components marked destroyed can still sit in the list and are left out.
        if (!e.component->destroyed_) out.push_back(e.component.get());
    }
    return out;
}

// ---- lookups ----

void SceneObject::ForEachLoaded(const std::function<bool(SceneObject&)>& fn) {
    auto* tree = SceneTree::Current();
    if (!tree) return;
    // ForEachDepthFirst returns nothing, so this flag carries the stop out to the loops over roots
    // and scenes.
    bool stop = false;
    for (Scene* s : tree->LoadedScenes()) {
        for (SceneObject* root : s->GetRootObjects()) {
            root->ForEachDepthFirst([&](SceneObject& o) {
                if (!fn(o)) stop = true;
                return !stop;
            });
            if (stop) return;
        }
    }
}

SceneObject* SceneObject::Find(std::string_view nameOrPath) {
    SceneObject* found = nullptr;
    if (nameOrPath.find('/') == std::string_view::npos) {
        ForEachLoaded([&](SceneObject& o) {
            if (o.activeInHierarchy_ && o.name_ == nameOrPath) found = &o;
            return found == nullptr;
        });
        return found;
    }
    bool fromRoot = nameOrPath.front() == '/';
    auto parts = SplitPath(nameOrPath);
    // A path made of slashes alone names nothing.
    if (parts.empty()) return nullptr;
    std::string_view first = parts.front();
    // What follows the first part, for example "/Score" from "/Hud/Score"; SplitPath ignores the
    // leading slash later.
    std::string_view rest = nameOrPath.substr(nameOrPath.find(first) + first.size());
    ForEachLoaded([&](SceneObject& o) {
        // Returning true means keep looking. A leading slash limits the first part to root
        // objects; without it any depth will do.
        if (fromRoot && o.parent_) return true;
        if (o.name_ != first || !o.activeInHierarchy_) return true;
        // With an empty rest FindChild returns o itself, so "/Hud" finds that root. An inactive
        // target does not end the search.
        if (auto* c = o.FindChild(rest); c && c->activeInHierarchy_) found = c;
        return found == nullptr;
    });
    return found;
}

SceneObject* SceneObject::FindWithTag(std::string_view tag) {
    SceneObject* found = nullptr;
    ForEachLoaded([&](SceneObject& o) {
        if (o.activeInHierarchy_ && o.tag_ == tag) found = &o;
        return found == nullptr;
    });
    return found;
}

std::vector<SceneObject*> SceneObject::FindAllWithTag(std::string_view tag) {
    std::vector<SceneObject*> out;
    ForEachLoaded([&](SceneObject& o) {
        if (o.activeInHierarchy_ && o.tag_ == tag) out.push_back(&o);
        return true;
    });
    return out;
}

// ---- lifetime ----

void Destroy(SceneObject& object) {
    // The tree is reached through the object's own scene, so the object must belong to one; a
    // component must be attached to such an object.
    object.scene().tree().QueueDestroy(object);
}
void Destroy(Component& component) {
    component.sceneObject().scene().tree().QueueDestroy(component);
}
void DestroyImmediate(SceneObject& object) {
    object.scene().tree().DestroyNow(object);
}
void DestroyImmediate(Component& component) {
    component.sceneObject().scene().tree().DestroyNow(component);
}

void DontDestroyOnLoad(SceneObject& object) {
    // The whole tree above the object moves, not just the object, so passing a child takes its
    // root and siblings along.
    SceneObject& root = object.root();
    SceneTree& tree = root.scene().tree();
    tree.MoveRootToScene(root, tree.PersistentScene());
}

SceneObject& Instantiate(const SceneObject& original, SceneObject* parent, bool worldPositionStays) {
    return original.scene().tree().Clone(original, parent, worldPositionStays);
}

}  // namespace Quillmoor::Platform
