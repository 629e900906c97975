/*
 * Gives a booster's shell the picture of its type and recycles those pictures through one pool
 * shared by the shells. SetType hands the current look back before it spawns the next, so a look
 * just returned can serve again at once. The pool holds references that can go empty, and both
 * Spawn and PooledLooks allow for that. ResetStatics empties the pool, the record of logged types
 * and the online camera reference together.
 */
#include "match3_view/pieces/booster_view.h"

#include "core/logging/game_log_calls.h"
#include "core/ui/clickable_object.h"
#include "platform/physics/colliders.h"
#include "platform/render/particle_system.h"
#include "platform/scene/prototypes.h"
#include "platform/scene/scene_object.h"
#include "platform/tween/tween.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace Quillmoor::Match3::View::Drawn {

Platform::Ref<Platform::Camera> OnlineBoardCamera::match3Camera;

namespace {
using Platform::SceneObject;
using LookRef = Platform::Ref<SceneObject>;

struct LookPool {
    // Looks handed back, by template name, the newest at the end.
    std::map<std::string, std::vector<LookRef>> free;
    // Which template each spawned look came from.
    std::map<const SceneObject*, std::string> origin;
    std::set<std::string> logged;
};
LookPool& Pool() {
    static LookPool pool;
    return pool;
}

// Reuses the look returned last, dropping references whose object is gone, and instantiates a copy
// when none is left. Null means the prototype does not exist. A reused look arrives inactive and
// with its old position, so SetType sets both.
SceneObject* Spawn(const std::string& prototype, SceneObject& parent) {
    auto& list = Pool().free[prototype];
    while (!list.empty()) {
        LookRef ref = list.back();
        list.pop_back();
        if (SceneObject* o = ref.Get()) {
            o->SetParent(&parent, false);
            return o;
        }
    }
    if (!Platform::Prototypes::Has(prototype)) return nullptr;
    SceneObject& o = Platform::Instantiate(prototype, &parent);
    Pool().origin[&o] = prototype;
    return &o;
}

void StopParticles(SceneObject& o) {
    for (auto* ps : o.GetComponentsInChildren<Platform::ParticleSystem>(true))
        ps->Stop(Platform::ParticleSystemStopBehavior::StopEmittingAndClear);
}

// The look stays under its old shell, inactive, until Spawn moves it elsewhere. One without a
// recorded origin is hidden but not pooled.
void Give(SceneObject& o) {
    StopParticles(o);
    o.SetActive(false);
    auto it = Pool().origin.find(&o);
    if (it == Pool().origin.end()) return;
    Pool().free[it->second].push_back(LookRef(&o));
}
}  // namespace

std::size_t BoosterView::PooledLooks(const std::string& prototype) {
    auto it = Pool().free.find(prototype);
    if (it == Pool().free.end()) return 0;
    return static_cast<std::size_t>(std::count_if(it->second.begin(), it->second.end(), [](const LookRef& r) { return bool(r); }));
}

void BoosterView::ResetStatics() {
    Pool().free.clear();
    Pool().origin.clear();
    Pool().logged.clear();
    OnlineBoardCamera::match3Camera.Reset();
}

// The position in types picks the template. An unlisted type, or one past the end of a shorter
// template list, leaves the shell empty because the old look has already gone back.
void BoosterView::SetType(Cells::Modules::BoosterType type) {
    auto it = std::find(types.begin(), types.end(), type);
    ReleaseBooster();
    const auto index = static_cast<std::size_t>(it - types.begin());
    if (it == types.end() || index >= boosterTemplates.size()) {
        const std::string name = Cells::Modules::ToString(type);
        if (Pool().logged.insert(name).second)
            GAME_LOG_ERROR(Tolme::Logging::LogCategory::Match3, "BoardView", "No booster look for " + name);
        return;
    }
    SceneObject* look = Spawn(boosterTemplates[index], sceneObject());
    if (!look) return;
    look->SetLocalPosition({0, 0, 0});
    look->SetActive(true);
    boosterGo = look;
    // Give stopped and cleared the particles, so a reused look has to be started again.
    for (auto* ps : look->GetComponentsInChildren<Platform::ParticleSystem>(false)) ps->Play();
}

void BoosterView::SetSelected(bool selected) {
    const float s = selected ? SelectedScale : 1.0f;
    sceneObject().SetLocalScale({s, s, s});
}

void BoosterView::ReleaseBooster() {
    SceneObject* look = boosterGo.Get();
    // Emptied before the look goes back, so that a second call finds nothing and cannot pool the
    // same look twice.
    boosterGo.Reset();
    if (look) Give(*look);
}

void BoosterView::Clear() {
    ReleaseBooster();
    sceneObject().SetActive(false);
}

void BoosterView::OnDestroy() {
    // The look dies with the shell (a child); only its pool entry goes.
    if (SceneObject* look = boosterGo.Get()) Pool().origin.erase(look);
    boosterGo.Reset();
}

// Names are compared with the lower-cased type names, so one with a capital matches nothing. An
// unmatched name adds to neither list, which keeps types and templates in step.
void BuildBoosterShell(SceneObject& root, const std::vector<std::string>& typeNames, const std::string& prototypePrefix) {
    root.AddComponent<Platform::BoxCollider2D>().size = {1, 1};
    root.AddComponent<Utilities::ClickableObject>();
    auto& view = root.AddComponent<BoosterView>();
    for (const auto& name : typeNames) {
        for (std::int32_t v = 0; v <= Cells::Modules::kMaxBoosterType; ++v) {
            const auto type = static_cast<Cells::Modules::BoosterType>(v);
            std::string lower = Cells::Modules::ToString(type);
            for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (lower != name) continue;
            view.types.push_back(type);
            view.boosterTemplates.push_back(prototypePrefix + name);
        }
    }
}

}  // namespace Quillmoor::Match3::View::Drawn
