// The scene tree: registered scenes, their loads, the objects' lifecycle, the frame and cloning.
//   registry - scene builders by name;  loading - single and additive loads, held activation
//   scenes - the loaded scenes;  lifecycle - awake, enable, start, disable, destroy in tree order
//   frame - update, late update and the deferred destroys;  cloning - prototypes and remapped refs
#include "platform/scene/scene_tree.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "platform/scene/component.h"
#include "platform/scene/scene_object.h"
#include "platform/util/diag.h"

namespace Quillmoor::Platform {

namespace {
// MakeCurrent stores the tree it replaces in previous_, so current trees form a stack that the
// destructor unwinds when its tree is on top.
SceneTree* g_current = nullptr;
// The largest size_t, which no index into updateList_ reaches, marks a component that holds no
// slot there.
constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);

// Keeps an exception from a hook or scene builder inside this call, so the walks below go on with
// the next component and counters such as iterating_ stay balanced. Callers set their state flag
// before calling, so a hook that threw counts as run and is not tried again.
template <typename F>
void Guarded(const char* what, F&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Diag::Error("scene", std::string(what) + " threw: " + e.what());
    } catch (...) {
        Diag::Error("scene", std::string(what) + " threw an unknown exception");
    }
}

// While a scope is open, Awake and OnEnable are queued instead of run. Scopes nest by count, and
// closing the outermost runs the queue from this destructor, so the hooks have finished before a
// function that holds the scope hands its result to the caller. An exception that leaves the
// function closes the scope too.
struct ConstructionScope {
    SceneTree& tree;
    explicit ConstructionScope(SceneTree& t) : tree(t) { tree.BeginConstruction(); }
    ~ConstructionScope() { tree.EndConstruction(); }
};
}  // namespace

SceneTree::SceneTree() {
    // The persistent scene is held apart from scenes_, so the unload loops over scenes_ do not
    // reach it.
    persistent_.reset(new Scene(this, "DontDestroyOnLoad", nextHandle_++));
    persistent_->loaded_ = true;
    persistent_->persistent_ = true;
}

SceneTree::~SceneTree() {
    // Runs before g_current is put back, so hooks called by the teardown still find this tree
    // through Current if it was current.
    Shutdown();
    if (g_current == this) g_current = previous_;
}

SceneTree* SceneTree::Current() {
    return g_current;
}

SceneTree& SceneTree::Require() {
    if (!g_current) throw std::logic_error("no engine is running: scenes need one");
    return *g_current;
}

void SceneTree::MakeCurrent() {
    // A second call must change nothing: it would make previous_ point at this tree itself, and
    // the destructor would then restore a dead pointer.
    if (g_current == this) return;
    previous_ = g_current;
    g_current = this;
}

// ---- registry ----

void SceneTree::RegisterScene(std::string name, SceneBuilder builder) {
    // A known name gets its new builder in place, so build indexes hold. After registering A, B
    // and then A again, A is still 0 and B is still 1.
    for (auto& [n, b] : sceneBuilders_) {
        if (n == name) {
            b = std::move(builder);
            return;
        }
    }
    sceneBuilders_.emplace_back(std::move(name), std::move(builder));
}

bool SceneTree::HasScene(std::string_view name) const {
    for (auto& [n, b] : sceneBuilders_) {
        if (n == name) return true;
    }
    return false;
}

std::vector<std::string> SceneTree::SceneNames() const {
    std::vector<std::string> out;
    for (auto& [n, b] : sceneBuilders_) out.push_back(n);
    return out;
}

int SceneTree::BuildIndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < sceneBuilders_.size(); ++i) {
        if (sceneBuilders_[i].first == name) return static_cast<int>(i);
    }
    return -1;
}

namespace {
const std::string& NameAt(const std::vector<std::pair<std::string, SceneBuilder>>& builders, int index) {
    // The sign is tested before the cast, because a negative index would turn into a huge unsigned
    // one.
    if (index < 0 || static_cast<std::size_t>(index) >= builders.size()) {
        throw std::invalid_argument("no scene with build index " + std::to_string(index));
    }
    return builders[static_cast<std::size_t>(index)].first;
}
}  // namespace

std::shared_ptr<AsyncOperation> SceneTree::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
    return LoadSceneAsync(std::string_view(NameAt(sceneBuilders_, buildIndex)), mode);
}

std::shared_ptr<AsyncOperation> SceneTree::LoadScene(int buildIndex, LoadSceneMode mode) {
    // A copy, so the view passed on does not point into sceneBuilders_, which may grow if a
    // builder run by this load registers scenes.
    std::string name = NameAt(sceneBuilders_, buildIndex);
    return LoadScene(std::string_view(name), mode);
}

void SceneTree::RegisterPrototype(std::string name, PrototypeBuilder builder) {
    prototypes_[std::move(name)] = std::move(builder);
}

bool SceneTree::HasPrototype(std::string_view name) const {
    return prototypes_.find(name) != prototypes_.end();
}

SceneObject& SceneTree::InstantiatePrototype(std::string_view name, SceneObject* parent) {
    auto it = prototypes_.find(name);
    if (it == prototypes_.end())
        throw std::invalid_argument("Prototype '" + std::string(name) + "' is not registered");
    auto builder = it->second;  // the builder may register more prototypes
    // Keeps what follows the last slash: "Enemies/Slime" gives a root named "Slime(Clone)", and a
    // name without a slash is used whole.
    std::string_view shortName =
        name.substr(name.rfind('/') == std::string_view::npos ? 0 : name.rfind('/') + 1);
    // Opened before the root exists, so components the builder adds wake only once the builder has
    // finished the tree.
    ConstructionScope scope(*this);
    SceneObject& root = SceneObject::Create(std::string(shortName) + "(Clone)", parent);
    builder(root);
    return root;
}

// ---- loading ----

std::shared_ptr<AsyncOperation> SceneTree::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
    // An unknown name fails here, at the call, and not later when the queue reaches it.
    if (!HasScene(name)) throw std::invalid_argument("Scene '" + std::string(name) + "' is not registered");
    auto op = std::make_shared<AsyncOperation>(std::string(name));
    loads_.push_back(PendingLoad{op, std::string(name), mode});
    return op;
}

std::shared_ptr<AsyncOperation> SceneTree::LoadScene(std::string_view name, LoadSceneMode mode) {
    // Within a frame, or behind queued loads, the request joins the queue: scenes are then not
    // torn down under running hooks, and loads keep their order. Otherwise the load runs at once
    // and the operation comes back complete.
    if (inFrame_ || !loads_.empty()) return LoadSceneAsync(name, mode);
    if (!HasScene(name)) throw std::invalid_argument("Scene '" + std::string(name) + "' is not registered");
    auto op = std::make_shared<AsyncOperation>(std::string(name));
    DoLoad(std::string(name), mode);
    op->Complete();
    return op;
}

std::shared_ptr<AsyncOperation> SceneTree::UnloadSceneAsync(std::string_view name) {
    // The name is not checked here. If no scene has it when the queue gets there, the operation
    // just completes. The mode below has no effect on an unload.
    auto op = std::make_shared<AsyncOperation>(std::string(name));
    PendingLoad p{op, std::string(name), LoadSceneMode::Additive};
    p.unload = true;
    loads_.push_back(std::move(p));
    return op;
}

// Handles at most one entry per call, strictly from the front. A head whose activation is held
// back stays at progress 0.9 and blocks everything queued behind it.
void SceneTree::ProcessLoads() {
    if (loads_.empty()) return;
    PendingLoad& head = loads_.front();
    if (!head.ready) {
        head.ready = true;
        head.op->SetProgress(0.9f);
    }
    if (!head.op->allowSceneActivation) return;
    // Taken out of the queue before it runs, since builders, hooks and listeners may queue further
    // loads. The reference head is dead after pop_front.
    PendingLoad load = std::move(head);
    loads_.pop_front();
    if (load.unload) {
        if (Scene* s = GetSceneByName(load.name)) DoUnload(*s);
    } else {
        DoLoad(load.name, load.mode);
    }
    // Comes last, so whoever waits on the operation finds the scene built and its events raised.
    load.op->Complete();
}

Scene& SceneTree::NewScene(std::string name) {
    scenes_.push_back(std::unique_ptr<Scene>(new Scene(this, std::move(name), nextHandle_++)));
    return *scenes_.back();
}

void SceneTree::DoLoad(const std::string& name, LoadSceneMode mode) {
    // Copied out, because the builder may register scenes and so move the entries of
    // sceneBuilders_ while it runs. An unregistered name leaves it empty and yields an empty
    // scene.
    SceneBuilder builder;
    for (auto& [n, b] : sceneBuilders_) {
        if (n == name) builder = b;
    }
    if (mode == LoadSceneMode::Single) {
        // DoUnload erases from scenes_, so the loop needs its own list.
        std::vector<Scene*> old;
        for (auto& s : scenes_) old.push_back(s.get());
        for (Scene* s : old) DoUnload(*s);
        // Carries out destroys that the unloading hooks queued before the new scene is built.
        FlushDestroys();
    }
    // Read after the unloads. With A active and B loaded, a single load of C raises
    // activeSceneChanged as (null, B), (null, null) and then (null, C). An additive load raises it
    // only if no scene was active.
    Scene* previousActive = active_;
    Scene& scene = NewScene(name);
    {
        // The scope closes before the events below, so unless an outer scope is open, the scene's
        // objects have had Awake and OnEnable when sceneLoaded is raised.
        ConstructionScope scope(*this);
        Scene* outer = building_;
        building_ = &scene;
        Guarded(("building scene " + name).c_str(), [&] {
            if (builder) builder(scene);
        });
        // Restored before the queued hooks run, so objects they create without a parent go to the
        // active scene, or to an outer scene still being built. The saved value lets a builder
        // load another scene.
        building_ = outer;
        // Set even if the builder threw; the scene then stays with whatever was built.
        scene.loaded_ = true;
        if (!active_) active_ = &scene;
    }
    SceneObject::TreeChanged();
    if (active_ != previousActive) activeSceneChanged.Raise(previousActive, active_);
    sceneLoaded.Raise(scene, mode);
}

void SceneTree::DoUnload(Scene& scene) {
    if (&scene == persistent_.get()) return;
    for (SceneObject* root : scene.GetRootObjects()) {
        Ref<SceneObject> r(root);
        if (r) DestroyNow(*r);
    }
    scene.loaded_ = false;
    SceneObject::TreeChanged();
    sceneUnloaded.Raise(scene);
    // Searched only after sceneUnloaded has run, as a listener may load or unload scenes and make
    // an earlier iterator invalid.
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.get() == &scene; });
    if (it == scenes_.end()) return;
    bool wasActive = active_ == &scene;
    // Holds the scene until the function returns, so it is freed only after it has left scenes_
    // and active_ points elsewhere.
    auto dead = std::move(*it);
    scenes_.erase(it);
    if (wasActive) {
        // The oldest remaining scene takes over; the persistent scene is not a candidate.
        active_ = scenes_.empty() ? nullptr : scenes_.front().get();
        activeSceneChanged.Raise(nullptr, active_);
    }
}

// ---- scenes ----

bool SceneTree::SetActiveScene(Scene& scene) {
    // loaded_ turns true only after the builder returns, so a builder that tries to activate its
    // own scene gets false.
    if (!scene.loaded_ || scene.persistent_) return false;
    if (active_ == &scene) return true;
    Scene* old = active_;
    active_ = &scene;
    activeSceneChanged.Raise(old, active_);
    return true;
}

// Additive loads can give several scenes one name; the oldest wins. A scene still being built is
// found too.
Scene* SceneTree::GetSceneByName(std::string_view name) const {
    for (auto& s : scenes_) {
        if (s->name_ == name) return s.get();
    }
    if (persistent_->name_ == name) return persistent_.get();
    return nullptr;
}

// Picks the scene for an object without a parent: the one being built, else the active one, else a
// new "Untitled" scene, which becomes active without raising any event.
Scene& SceneTree::TargetScene() {
    if (building_) return *building_;
    if (active_) return *active_;
    Scene& s = NewScene("Untitled");
    s.loaded_ = true;
    active_ = &s;
    return s;
}

std::vector<Scene*> SceneTree::LoadedScenes() const {
    std::vector<Scene*> out;
    for (auto& s : scenes_) {
        // The scene being built counts as loaded here, so lookups made by its builder can find its
        // objects.
        if (s->loaded_ || s.get() == building_) out.push_back(s.get());
    }
    out.push_back(persistent_.get());
    return out;
}

void SceneTree::MoveRootToScene(SceneObject& root, Scene& scene) {
    if (root.parent_ || root.scene_ == &scene) return;
    auto& from = root.scene_->roots_;
    for (auto it = from.begin(); it != from.end(); ++it) {
        if (it->get() == &root) {
            // Ownership is taken out before the entry is erased; erasing first would free the
            // object with its whole subtree.
            auto owned = std::move(*it);
            from.erase(it);
            scene.roots_.push_back(std::move(owned));
            root.SetSceneRecursive(&scene);
            SceneObject::TreeChanged();
            return;
        }
    }
}

// ---- lifecycle ----

void SceneTree::EndConstruction() {
    if (--constructionDepth_ > 0) return;
    // Hooks may open scopes of their own and queue more, so the list is moved out first. An object
    // is queued once for each component attached, and repeats do no harm: with three components,
    // the first run wakes all three and the other two find the flags set.
    auto pending = std::move(pendingActivation_);
    pendingActivation_.clear();
    for (auto& r : pending) {
        if (auto* o = r.Get()) RunPendingLifecycle(*o);
    }
}

// Wakes and enables what has not been yet: the object's components first, then its children. The
// awoken_ and enabledCalled_ flags make repeated calls harmless, so it serves finished
// construction, activation and late enabling alike.
void SceneTree::RunPendingLifecycle(SceneObject& o) {
    if (!o.activeInHierarchy_ || o.dying_) return;
    if (Constructing()) {
        pendingActivation_.emplace_back(&o);
        return;
    }
    Ref<SceneObject> self(&o);
    // A snapshot of the components, since a hook may add or destroy some and so move the entries
    // of components_.
    ScratchLease<Ref<Component>> compsLease(scratchComponents_);
    auto& comps = *compsLease;
    for (auto& e : o.components_) comps.emplace_back(e.component.get());
    for (auto& rc : comps) {
        Component* c = rc.Get();
        if (!c || c->destroyed_ || c->pendingDestroy_) continue;
        if (!c->awoken_) {
            // Set before the call, so a hook that leads back into this walk does not wake the
            // component twice.
            c->awoken_ = true;
            Guarded("Awake", [&] { c->Awake(); });
            if (!self || !rc) return;
            // Awake switched the object off. The remaining components stay asleep until
            // OnActiveChanged runs this walk again.
            if (!o.activeInHierarchy_) return;
        }
        // Each component gets Awake and OnEnable back to back, so OnEnable of the first runs
        // before Awake of the second. Code in OnEnable cannot rely on later siblings being awake.
        if (c->enabled_ && !c->enabledCalled_ && !c->destroyed_) {
            c->enabledCalled_ = true;
            Guarded("OnEnable", [&] { c->OnEnable(); });
            if (!self) return;
            if (!o.activeInHierarchy_) return;
        }
    }
    ScratchLease<Ref<SceneObject>> childrenLease(scratchObjects_);
    auto& children = *childrenLease;
    for (auto& c : o.children_) children.emplace_back(c.get());
    for (auto& rc : children) {
        // A child that a hook has moved to another parent meanwhile is left out.
        if (auto* c = rc.Get(); c && c->parent_ == &o) RunPendingLifecycle(*c);
        if (!self || !o.activeInHierarchy_) return;
    }
}

void SceneTree::OnComponentAttached(Component& c) {
    // Every component gets a slot, even on an inactive object; the frame walks pass over it until
    // enabledCalled_ is set.
    c.updateSlot_ = updateList_.size();
    updateList_.push_back(&c);
    SceneObject& o = *c.owner_;
    if (!o.activeInHierarchy_ || o.dying_) return;
    if (Constructing()) {
        pendingActivation_.emplace_back(&o);
        return;
    }
    Ref<Component> rc(&c);
    c.awoken_ = true;
    Guarded("Awake", [&] { c.Awake(); });
    // The reference is tested first, because Awake may have freed c and its fields could then not
    // be read.
    if (!rc || c.destroyed_ || !o.activeInHierarchy_) return;
    if (c.enabled_ && !c.enabledCalled_) {
        c.enabledCalled_ = true;
        Guarded("OnEnable", [&] { c.OnEnable(); });
    }
}

void SceneTree::OnEnabledChanged(Component& c) {
    SceneObject::TreeChanged();
    SceneObject& o = *c.owner_;
    if (c.destroyed_ || o.dying_) return;
    if (c.enabled_) {
        if (!o.activeInHierarchy_) return;
        // Goes through the full walk so that Awake comes before OnEnable; during construction the
        // walk only queues the object.
        if (Constructing() || !c.awoken_) {
            RunPendingLifecycle(o);
            return;
        }
        if (!c.enabledCalled_) {
            c.enabledCalled_ = true;
            Guarded("OnEnable", [&] { c.OnEnable(); });
        }
    } else if (c.enabledCalled_) {
        // OnDisable answers an earlier OnEnable only. Unlike DisableSubtree, this path leaves the
        // component's routines running.
        c.enabledCalled_ = false;
        Guarded("OnDisable", [&] { c.OnDisable(); });
    }
}

void SceneTree::DisableSubtree(SceneObject& o) {
    // Children before parents.
    {
        ScratchLease<Ref<SceneObject>> childrenLease(scratchObjects_);
        auto& children = *childrenLease;
        for (auto& c : o.children_) children.emplace_back(c.get());
        for (auto& rc : children) {
            if (auto* c = rc.Get()) DisableSubtree(*c);
        }
    }
    ScratchLease<Ref<Component>> compsLease(scratchComponents_);
    auto& comps = *compsLease;
    for (auto& e : o.components_) comps.emplace_back(e.component.get());
    for (auto& rc : comps) {
        Component* c = rc.Get();
        if (!c) continue;
        // Routines stop even on a component that is not enabled. started_ is left alone, so Start
        // does not run again after reactivation.
        c->routines_.StopAll();
        if (c->enabledCalled_) {
            c->enabledCalled_ = false;
            Guarded("OnDisable", [&] { c->OnDisable(); });
        }
    }
}

void SceneTree::OnActiveChanged(SceneObject& o) {
    bool parentActive = !o.parent_ || o.parent_->activeInHierarchy_;
    bool now = o.activeSelf_ && parentActive;
    // Nothing to do if the effective state holds: switching a child on under an inactive parent
    // changes only its own flag.
    if (now == o.activeInHierarchy_) return;
    // Update the flags of the whole subtree first, so hooks see a consistent tree.
    auto& stack = scratchStack_;
    stack.assign(1, &o);
    while (!stack.empty()) {
        SceneObject* x = stack.back();
        stack.pop_back();
        // A parent is popped and updated before its children are pushed, so its flag is already
        // final here.
        bool pa = !x->parent_ || x->parent_->activeInHierarchy_;
        bool n = x->activeSelf_ && pa;
        // An unchanged flag ends the descent. When P turns on, its child with activeSelf_ false
        // stays off, and so does everything below that child.
        if (x != &o && n == x->activeInHierarchy_) continue;
        x->activeInHierarchy_ = n;
        for (auto& c : x->children_) stack.push_back(c.get());
    }
    if (now) {
        RunPendingLifecycle(o);
    } else {
        DisableSubtree(o);
    }
}

void SceneTree::QueueDestroy(SceneObject& o) {
    // The flag keeps an object from being queued twice. Until the flush it stays in the tree and
    // its enabled components still get their frame calls.
    if (o.pendingDestroy_ || o.dying_) return;
    o.pendingDestroy_ = true;
    destroyObjects_.emplace_back(&o);
}

void SceneTree::QueueDestroy(Component& c) {
    if (c.pendingDestroy_ || c.destroyed_) return;
    c.pendingDestroy_ = true;
    destroyComponents_.emplace_back(&c);
}

void SceneTree::CollectSubtree(SceneObject& o, std::vector<Ref<SceneObject>>& out) {
    out.emplace_back(&o);
    for (auto& c : o.children_) CollectSubtree(*c, out);
}

// Marks components destroyed and calls OnDestroy, but frees nothing itself; DestroyNow does that
// afterwards.
void SceneTree::DestroyTree(SceneObject& o) {
    // OnDestroy, children before parents.
    std::vector<Ref<SceneObject>> children;
    for (auto& c : o.children_) children.emplace_back(c.get());
    for (auto& rc : children) {
        if (auto* c = rc.Get()) DestroyTree(*c);
    }
    std::vector<Ref<Component>> comps;
    for (auto& e : o.components_) comps.emplace_back(e.component.get());
    for (auto& rc : comps) {
        Component* c = rc.Get();
        if (!c || c->destroyed_) continue;
        c->destroyed_ = true;
        // Drops the lookups GetComponent has kept, which could otherwise still return this
        // component.
        ++c->owner_->componentsVersion_;
        SceneObject::TreeChanged();
        // A component that never woke, for example on an object that was never active, gets no
        // OnDestroy.
        if (c->awoken_) Guarded("OnDestroy", [&] { c->OnDestroy(); });
    }
}

void SceneTree::DestroyNow(SceneObject& o) {
    if (o.dying_) return;
    Ref<SceneObject> self(&o);
    std::vector<Ref<SceneObject>> subtree;
    CollectSubtree(o, subtree);
    // The whole subtree is marked before any hook runs. From here on, destroying or queueing one
    // of these objects again does nothing, and enabling or attaching components on them runs no
    // hooks.
    for (auto& r : subtree) r->dying_ = true;
    DisableSubtree(o);
    if (!self) return;
    DestroyTree(o);
    if (!self) return;
    // updateList_ holds raw pointers, so the slots must be emptied before the components are
    // freed.
    for (auto& r : subtree) {
        if (auto* x = r.Get()) {
            for (auto& e : x->components_) ReleaseComponentSlot(*e.component);
        }
    }
    DetachAndFree(o);
}

void SceneTree::DestroyNow(Component& c) {
    if (c.destroyed_) return;
    Ref<Component> rc(&c);
    c.routines_.StopAll();
    if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        Guarded("OnDisable", [&] { c.OnDisable(); });
        if (!rc) return;
    }
    // OnDisable may have led to this component being destroyed already, while its memory is still
    // there.
    if (c.destroyed_) return;
    c.destroyed_ = true;
    ++c.owner_->componentsVersion_;
    SceneObject::TreeChanged();
    if (c.awoken_) Guarded("OnDestroy", [&] { c.OnDestroy(); });
    if (!rc) return;
    ReleaseComponentSlot(c);
    SceneObject& o = *c.owner_;
    for (auto it = o.components_.begin(); it != o.components_.end(); ++it) {
        if (it->component.get() == &c) {
            // Moved out first, so the component's destructor runs on return, when components_ is
            // whole again.
            auto dead = std::move(it->component);
            o.components_.erase(it);
            return;
        }
    }
}

// Empties the slot instead of erasing it, so walks in progress and the slots of other components
// keep their indexes. CompactUpdateList closes the holes later.
void SceneTree::ReleaseComponentSlot(Component& c) {
    if (c.updateSlot_ == kNoSlot) return;
    if (c.updateSlot_ < updateList_.size() && updateList_[c.updateSlot_] == &c) {
        updateList_[c.updateSlot_] = nullptr;
        updateListHoles_ = true;
    }
    c.updateSlot_ = kNoSlot;
}

void SceneTree::DetachAndFree(SceneObject& o) {
    auto& from = o.parent_ ? o.parent_->children_ : o.scene_->roots_;
    for (auto it = from.begin(); it != from.end(); ++it) {
        if (it->get() == &o) {
            auto dead = std::move(*it);
            from.erase(it);
            return;  // dead frees the subtree here
        }
    }
}

void SceneTree::CompactUpdateList() {
    // While a walk runs, moving entries would make it skip or repeat components.
    if (!updateListHoles_ || iterating_ > 0) return;
    // Entries slide down in order, so update order remains attach order: A, null, C, null, E
    // becomes A, C, E with slots 0, 1 and 2.
    std::size_t w = 0;
    for (std::size_t r = 0; r < updateList_.size(); ++r) {
        if (Component* c = updateList_[r]) {
            c->updateSlot_ = w;
            updateList_[w++] = c;
        }
    }
    updateList_.resize(w);
    updateListHoles_ = false;
}

void SceneTree::FlushDestroys() {
    // Hooks may queue more destroys, which the next round takes. After eight rounds the rest waits
    // for the next flush, so a chain that keeps queueing cannot hang the frame.
    for (int round = 0; round < 8 && (!destroyObjects_.empty() || !destroyComponents_.empty()); ++round) {
        auto comps = std::move(destroyComponents_);
        auto objs = std::move(destroyObjects_);
        // A moved-from vector is valid but its content is unspecified; clearing makes it surely
        // empty.
        destroyComponents_.clear();
        destroyObjects_.clear();
        for (auto& rc : comps) {
            if (auto* c = rc.Get()) DestroyNow(*c);
        }
        for (auto& ro : objs) {
            if (auto* o = ro.Get()) DestroyNow(*o);
        }
    }
    CompactUpdateList();
}

// ---- frame ----

void SceneTree::RunStartAndUpdate() {
    CompactUpdateList();
    ++iterating_;
    // Fixed before the first hook, so components attached during this pass wait for the next.
    // Entries are read by index each time, as attaching may reallocate the list.
    const std::size_t n = updateList_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = updateList_[i];
        if (c && c->enabledCalled_ && !c->started_) {
            c->started_ = true;
            Guarded("Start", [&] { c->Start(); });
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = updateList_[i];
        // A component enabled after the Start loop passed it has not started, so its first Update
        // waits for the next pass, after its Start.
        if (c && c->enabledCalled_ && c->started_) Guarded("Update", [&] { c->Update(); });
    }
    --iterating_;
}

void SceneTree::RunLateUpdate() {
    ++iterating_;
    const std::size_t n = updateList_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = updateList_[i];
        // The list may have grown during Update, but the newcomers have not started and are passed
        // over.
        if (c && c->enabledCalled_ && c->started_) Guarded("LateUpdate", [&] { c->LateUpdate(); });
    }
    --iterating_;
}

// Unlike the update walks, the broadcasts do not ask for started_, so an enabled component can get
// one before its Start.
void SceneTree::BroadcastFocus(bool hasFocus) {
    ++iterating_;
    for (std::size_t i = 0, n = updateList_.size(); i < n; ++i) {
        if (Component* c = updateList_[i]; c && c->enabledCalled_) {
            Guarded("OnApplicationFocus", [&] { c->OnApplicationFocus(hasFocus); });
        }
    }
    --iterating_;
}

void SceneTree::BroadcastPause(bool paused) {
    ++iterating_;
    for (std::size_t i = 0, n = updateList_.size(); i < n; ++i) {
        if (Component* c = updateList_[i]; c && c->enabledCalled_) {
            Guarded("OnApplicationPause", [&] { c->OnApplicationPause(paused); });
        }
    }
    --iterating_;
}

void SceneTree::BroadcastQuit() {
    ++iterating_;
    for (std::size_t i = 0, n = updateList_.size(); i < n; ++i) {
        if (Component* c = updateList_[i]; c && c->enabledCalled_) {
            Guarded("OnApplicationQuit", [&] { c->OnApplicationQuit(); });
        }
    }
    --iterating_;
}

void SceneTree::Shutdown() {
    // Listeners may be gone by now; shutdown is announced by the engine's quitting event instead.
    sceneLoaded.Clear();
    sceneUnloaded.Clear();
    activeSceneChanged.Clear();
    // Dropped loads are not completed, so their operations stay unfinished.
    loads_.clear();
    std::vector<Scene*> all;
    for (auto& s : scenes_) all.push_back(s.get());
    for (Scene* s : all) DoUnload(*s);
    // The persistent scene goes last, so its objects are still there for hooks of the other
    // scenes.
    for (SceneObject* root : persistent_->GetRootObjects()) {
        Ref<SceneObject> r(root);
        if (r) DestroyNow(*r);
    }
    // Hooks may have queued work during the teardown; its targets are not to be visited any more.
    destroyObjects_.clear();
    destroyComponents_.clear();
    pendingActivation_.clear();
    active_ = nullptr;
    updateList_.clear();
    updateListHoles_ = false;
}

// ---- cloning ----

void SceneTree::CloneInto(const SceneObject& from, SceneObject& to, RefRemapper& remapper,
                          std::vector<Component*>& cloned) {
    // Records original and copy as a pair. References are remapped only after the whole tree is
    // copied, since a component may refer to an object that is cloned later.
    remapper.Add(&from, &to);
    to.tag_ = from.tag_;
    to.layer_ = from.layer_;
    to.localPosition_ = from.localPosition_;
    to.localScale_ = from.localScale_;
    to.localEuler_ = from.localEuler_;
    // The transform fields above are written directly, not through Assign, so the version is moved
    // by hand; otherwise remembered TransformPoint answers could be stale.
    ++SceneObject::transformVersion_;
    if (!from.activeSelf_) {
        // Set before the components are attached, so OnComponentAttached sees an inactive object
        // and queues no Awake.
        to.activeSelf_ = false;
        to.activeInHierarchy_ = false;
    }
    for (auto& e : from.components_) {
        if (e.component->destroyed_) continue;
        // AddComponent leaves the cloner null for a type that has no copy constructor.
        if (!e.cloner) {
            const Component& component = *e.component;
            Diag::Warn("scene", std::string("a component of '") + from.name_ + "' cannot be copied (" +
                                    typeid(component).name() + "); the clone goes without it");
            continue;
        }
        auto copy = e.cloner(*e.component);
        Component* raw = copy.get();
        remapper.Add(e.component.get(), raw);
        cloned.push_back(raw);
        to.Attach(std::move(copy), e.cloner);
    }
    for (auto& child : from.children_) {
        SceneObject& c = SceneObject::Create(child->name_, &to);
        CloneInto(*child, c, remapper, cloned);
    }
}

SceneObject& SceneTree::Clone(const SceneObject& original, SceneObject* parent, bool worldPositionStays) {
    // Stays open until the return, so no copied component wakes before its references are
    // remapped.
    ConstructionScope scope(*this);
    SceneObject* target = parent;
    SceneObject& root = target ? SceneObject::Create(original.name_ + "(Clone)", target)
                               : TargetScene().CreateObject(original.name_ + "(Clone)");
    RefRemapper remapper;
    std::vector<Component*> cloned;
    CloneInto(original, root, remapper, cloned);
    // Replaces the copied local position and rotation with values that match the original in the
    // world; the scale stays the copied local one.
    if (worldPositionStays) {
        root.SetPosition(original.position());
        root.SetEulerAngles(original.eulerAngles());
    }
    for (Component* c : cloned) {
        Guarded("RemapRefs", [&] { c->RemapRefs(remapper); });
    }
    return root;
}

}  // namespace Quillmoor::Platform
