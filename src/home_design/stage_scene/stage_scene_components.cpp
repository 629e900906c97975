// The component readers of stage scene files, and the checks of the spots once a tree is built.

#include <set>

#include "core/app/camera_scaler.h"
#include "core/ui/clickable_object.h"
#include "core/ui/particle_wrapper.h"
#include "home_design/decor/action_set.h"
#include "home_design/home_log.h"
#include "home_design/luxury/luxury_view.h"
#include "home_design/photo/photo_scene_components.h"
#include "home_design/stage/stage.h"
#include "home_design/stage_scene/stage_scene_file.h"
#include "home_design/tutorial/tutorial_scene_readers.h"
#include "home_design/vfx/vfx_manager.h"
#include "platform/physics/colliders.h"
#include "platform/render/camera.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/scene_object.h"

namespace Quillmoor::HomeDesign {

using namespace Quillmoor::Platform;

namespace {

// Reads an optional field. An absent key or a null gives the fallback; any other value is
// converted to T.
template <typename T>
T Get(const StageJson& f, const char* key, T fallback) {
    if (!f.contains(key) || f[key].is_null()) return fallback;
    return f[key].get<T>();
}
// Once the key is present, x and y are required and z is optional. [2, 3] with a fallback of {1,
// 1, 1} gives {2, 3, 1}.
Vector3 V3(const StageJson& f, const char* key, Vector3 fallback) {
    if (!f.contains(key)) return fallback;
    const auto& v = f[key];
    return {v.at(0).get<float>(), v.at(1).get<float>(), v.size() > 2 ? v.at(2).get<float>() : fallback.z};
}
Vector2 V2(const StageJson& f, const char* key, Vector2 fallback) {
    if (!f.contains(key)) return fallback;
    const auto& v = f[key];
    return {v.at(0).get<float>(), v.at(1).get<float>()};
}
// Accepts a hex string or an array of floats. "#ff8000" has 7 characters, so the bytes at 1, 3 and
// 5 give 255, 128, 0 and alpha becomes 255. In an array the fourth number is alpha, 1 if left out.
// A string of another length throws.
Color Col(const StageJson& f, const char* key, Color fallback) {
    if (!f.contains(key)) return fallback;
    const auto& v = f[key];
    if (v.is_string()) {  // "#rrggbb" or "#rrggbbaa"
        const std::string s = v.get<std::string>();
        if (s.size() != 7 && s.size() != 9) throw std::runtime_error("colour '" + s + "'");
        auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(std::stoi(s.substr(i, 2), nullptr, 16)); };
        return Color::FromRGBA8(byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 255);
    }
    return {v.at(0).get<float>(), v.at(1).get<float>(), v.at(2).get<float>(), v.size() > 3 ? v.at(3).get<float>() : 1};
}
// Reads an enum as a number or a name. A number must lie in 0 to N-1, so the name table has to
// follow the enum's values from 0. The fallback is for an absent key; an unknown name or number
// throws, so a typing error is not hidden behind a default.
template <typename E, std::size_t N>
E EnumField(const StageJson& f, const char* key, const std::array<std::string_view, N>& names, E fallback) {
    if (!f.contains(key)) return fallback;
    const auto& v = f[key];
    if (v.is_number_integer()) {
        const int i = v.get<int>();
        if (i < 0 || i >= static_cast<int>(N)) throw std::runtime_error(std::string(key) + " out of range");
        return static_cast<E>(i);
    }
    auto e = EnumFromName<E>(names, v.get<std::string>());
    if (!e) throw std::runtime_error(std::string(key) + " '" + v.get<std::string>() + "' is not known");
    return *e;
}
Economy::CurrencyName Currency(const StageJson& f, const char* key) {
    // An absent key means coins, while a name that is not a currency throws.
    if (!f.contains(key)) return Economy::CurrencyName::Coin;
    const auto& v = f[key];
    if (v.is_number_integer()) return static_cast<Economy::CurrencyName>(v.get<int>());
    auto c = Economy::ParseCurrencyName(v.get<std::string>());
    if (!c) throw std::runtime_error(std::string(key) + " '" + v.get<std::string>() + "' is not a currency");
    return *c;
}
// Builds the path for messages by walking up and putting each parent in front: Sofa, then
// Kitchen/Sofa, then Room/Kitchen/Sofa.
std::string PathOf(const SceneObject& o) {
    std::string p = o.name();
    for (const SceneObject* a = o.parent(); a; a = a->parent()) p = a->name() + "/" + p;
    return p;
}

void ReadParticleSystem(SceneObject& o, const StageJson& f, StageBuildContext& ctx) {
    // Most defaults come from the new component itself, so an effect that names few fields keeps
    // the particle system's own values. The loop, playOnAwake and screenSpace flags are false
    // unless the file sets them.
    auto& ps = o.AddComponent<ParticleSystem>();
    ps.duration = Get(f, "duration", ps.duration);
    ps.loop = Get(f, "loop", false);
    ps.playOnAwake = Get(f, "playOnAwake", false);
    ps.startDelay = Get(f, "startDelay", ps.startDelay);
    ps.startLifetime = Get(f, "startLifetime", ps.startLifetime);
    ps.startSpeed = Get(f, "startSpeed", ps.startSpeed);
    ps.startSize = Get(f, "startSize", ps.startSize);
    ps.startColor = Col(f, "startColor", ps.startColor);
    ps.gravityModifier = Get(f, "gravityModifier", ps.gravityModifier);
    ps.rateOverTime = Get(f, "rateOverTime", ps.rateOverTime);
    ps.burstCount = Get(f, "burstCount", ps.burstCount);
    ps.coneAngle = Get(f, "coneAngle", ps.coneAngle);
    ps.maxParticles = Get(f, "maxParticles", ps.maxParticles);
    ps.randomSeed = Get(f, "randomSeed", ps.randomSeed);
    ps.sortingOrder = Get(f, "sortingOrder", ps.sortingOrder);
    ps.sortingLayer = Get(f, "sortingLayer", ps.sortingLayer);
    ps.drawAsCopies = true;
    ps.screenSpace = Get(f, "screenSpace", false);
    // Comes last because the sprite's size depends on startSize and screenSpace read above. With
    // 100 pixels per unit, a screen-space size of 64 gives 0.64 units; a size of 2 gives 0.02 and
    // is raised to the minimum of 0.05.
    if (f.contains("sprite")) {
        // Made at the particle's drawn size: world units, or pixels for a screen-space effect.
        const float sz = std::max(0.05f, ps.screenSpace ? ps.startSize / ctx.pixelsPerUnit : ps.startSize);
        ps.sprite = ctx.Sprite(f["sprite"].get<std::string>(), {sz, sz}, {0.5f, 0.5f}, PathOf(o));
    }
}

void ReadSpriteRenderer(SceneObject& o, const StageJson& f, StageBuildContext& ctx) {
    auto& sr = o.AddComponent<SpriteRenderer>();
    sr.sortingLayer = Get(f, "sortingLayer", 0);
    sr.sortingOrder = Get(f, "sortingOrder", 0);
    sr.color = Col(f, "color", Color::White());
    sr.flipX = Get(f, "flipX", false);
    sr.copyWhenUpright = true;
    // Size and pivot go into making the sprite, so they have no effect when the file names none.
    const Vector2 size = V2(f, "size", {1, 1});
    const Vector2 pivot = V2(f, "pivot", {0.5f, 0.5f});
    if (f.contains("sprite")) sr.sprite = ctx.Sprite(f["sprite"].get<std::string>(), size, pivot, PathOf(o));
}

// One reader for every changer type: the component is added and takes no settings from the file.
template <typename T>
void ReadChanger(SceneObject& o, const StageJson&, StageBuildContext&) {
    o.AddComponent<T>();
}

template <typename T>
void ReadVfx(SceneObject& o, const StageJson& f, StageBuildContext&) {
    auto& v = o.AddComponent<T>();
    // The type defaults to Smoke; a name that is not in the table throws.
    v.ParticleType = EnumField(f, "ParticleType", ParticlesTypeNames, ParticlesType::Smoke);
}

}  // namespace

// Ties each component name used in stage files to the code that builds it. This has to run before
// a file using these names is read. A new component type needs an entry here or in one of the
// register functions called here.
void StageSceneComponents::RegisterBuiltins() {
    Tutorial::RegisterTutorialReaders();
    Register("SpriteRenderer", ReadSpriteRenderer);
    Register("ParticleSystem", ReadParticleSystem);
    Register("BoxCollider", [](SceneObject& o, const StageJson& f, StageBuildContext&) {
        auto& b = o.AddComponent<BoxCollider>();
        b.center = V3(f, "center", {0, 0, 0});
        b.size = V3(f, "size", {1, 1, 1});
    });
    Register("ClickableObject", [](SceneObject& o, const StageJson& f, StageBuildContext&) {
        o.AddComponent<Utilities::ClickableObject>(Get(f, "is3D", true), Get(f, "maskLayers", std::vector<std::string>{}));
    });
    Register("Camera", [](SceneObject& o, const StageJson& f, StageBuildContext&) {
        auto& c = o.AddComponent<Camera>();
        c.orthographic = Get(f, "orthographic", true);
        c.orthographicSize = Get(f, "orthographicSize", c.orthographicSize);
        c.backgroundColor = Col(f, "backgroundColor", c.backgroundColor);
        c.depth = Get(f, "depth", c.depth);
        c.nearClipPlane = Get(f, "nearClipPlane", c.nearClipPlane);
        c.farClipPlane = Get(f, "farClipPlane", c.farClipPlane);
        c.sortByDistance = Get(f, "sortByDistance", true);
        // Set after the other fields, so the camera is configured by the time its enabled state is
        // decided.
        c.SetEnabled(Get(f, "enabled", true));
    });
    Register("CameraScaler", [](SceneObject& o, const StageJson& f, StageBuildContext&) {
        o.AddComponent<Cameras::CameraScaler>().SetTargetResolution(V2(f, "TargetResolution", {720, 1280}));
    });
    Register("ParticleWrapper", [](SceneObject& o, const StageJson&, StageBuildContext&) {
        o.AddComponent<Utilities::ParticleWrapper>();
    });
    Register("VfxManager", [](SceneObject& o, const StageJson&, StageBuildContext&) { o.AddComponent<VfxManager>(); });
    Register("PointVfxParticle", ReadVfx<PointVfxParticle>);
    Register("VolumeVfxParticle", ReadVfx<VolumeVfxParticle>);
    Register("UiVfxParticle", ReadVfx<UiVfxParticle>);
    Register("ItemData", [](SceneObject& o, const StageJson& f, StageBuildContext& ctx) {
        auto& d = o.AddComponent<ItemData>();
        d.Index = Get(f, "Index", 0);
        d.bounceFactor = Get(f, "bounceFactor", 1.0f);
        // The file name is kept beside the sprite made from it. Without the key both stay at their
        // defaults.
        if (f.contains("Thumbnail")) {
            d.ThumbnailFile = f["Thumbnail"].get<std::string>();
            d.Thumbnail = ctx.Sprite(d.ThumbnailFile, {1.28f, 1.28f}, {0.5f, 0.5f}, PathOf(o));
        }
    });
    Register("Item", [](SceneObject& o, const StageJson&, StageBuildContext&) { o.AddComponent<Item>(); });
    Register("ActionSet", [](SceneObject& o, const StageJson&, StageBuildContext&) { o.AddComponent<ActionSet>(); });
    Register("GameObjChanger", ReadChanger<GameObjChanger>);
    Register("GameObjChangerWithPrevModel", ReadChanger<GameObjChangerWithPrevModel>);
    Register("MaterialChanger", ReadChanger<MaterialChanger>);
    Register("SceneCleaner", ReadChanger<SceneCleaner>);
    Register("ActionSetData", [](SceneObject& o, const StageJson& f, StageBuildContext& ctx) {
        auto& d = o.AddComponent<ActionSetData>();
        d.DecorType = EnumField(f, "DecorType", DecorTypeNames, DecorType::GameObjChanger);
        // Info is the spot's name: the stage finds spots by it, it may name the dialogue block,
        // and CheckStageSpots requires it to be unique.
        d.Info = Get(f, "Info", std::string());
        d.CurrencyType = Currency(f, "CurrencyType");
        d.Price = Get(f, "Price", 0);
        d.ShowTitle = Get(f, "ShowTitle", std::string());
        // Spots sharing a GroupNo are offered together by the stage.
        d.GroupNo = Get(f, "GroupNo", 0);
        d.Icon = EnumField(f, "Icon", DecorSetIconNames, DecorSetIcon::Stuff);
        d.HasLuxuryVariant = Get(f, "HasLuxuryVariant", false);
        d.LuxuryCurrencyType = Currency(f, "LuxuryCurrencyType");
        d.LuxuryPrice = Get(f, "LuxuryPrice", 0);
        d.XScreenPosition = Get(f, "XScreenPosition", 0);
        d.YScreenPosition = Get(f, "YScreenPosition", 0);
        // The camera may sit on an object that is built later, so the link waits until paths can
        // be resolved. The path of this object goes along as the starting point. If the spot is
        // gone by then or the path does not resolve, LuxCamera stays unset.
        if (f.contains("LuxCamera") && f["LuxCamera"].is_string()) {
            Ref<ActionSetData> ref(&d);
            std::string path = f["LuxCamera"].get<std::string>();
            std::string from = PathOf(o);
            ctx.Defer([ref, path, from, &ctx] {
                if (!ref) return;
                if (auto* target = ctx.Resolve(path, from)) ref->LuxCamera = Ref<LuxCamera>(target->GetComponent<LuxCamera>());
            });
        }
    });
    Register("LuxCamera", [](SceneObject& o, const StageJson&, StageBuildContext&) {
        auto& l = o.AddComponent<LuxCamera>();
        // Looked up at once and not deferred, so the Camera must already be on this object when
        // LuxCamera is read.
        l._thisCam = Ref<Camera>(o.GetComponent<Camera>());
    });
    Register("LuxuryCameraControl", [](SceneObject& o, const StageJson& f, StageBuildContext&) {
        auto& c = o.AddComponent<LuxuryCameraControl>();
        c._fadeTime = Get(f, "_fadeTime", c._fadeTime);
        c._initDelay = Get(f, "_initDelay", c._initDelay);
        c._stayTime = Get(f, "_stayTime", c._stayTime);
    });
    // The photo and stage components register through their own functions, which keeps their
    // readers beside the code they serve.
    RegisterPhotoSceneComponents();
    RegisterStageSceneComponent();
}

// Checks the spots of a finished tree and disables the bad ones instead of rejecting the room. It
// needs the whole tree, because names are compared across all spots and variants are read from
// child objects.
void CheckStageSpots(SceneObject& root, StageBuildContext& ctx) {
    std::set<std::string> names;
    for (auto* set : root.GetComponentsInChildren<ActionSet>(true)) {
        SceneObject& spot = set->sceneObject();
        auto* data = spot.GetComponent<ActionSetData>();
        auto refuse = [&](const std::string& why) {
            // The problem is reported, then the changer is removed. Stage::GetActiveActions leaves
            // out inert spots, so a refused one is not offered and cannot hold up the room.
            ctx.Problem(why);
            // No changer reaches the spot: it stays inert and draws what the file shows.
            if (auto* c = spot.GetComponent<DecorChanger>()) DestroyImmediate(*c);
        };
        // The insert fails when the name is already in the set, so the first spot in tree order
        // keeps it. This agrees with the stage's table, which also keeps the first spot of a name.
        if (data && !names.insert(data->Info).second) {
            refuse("Duplicate spot name '" + data->Info + "' on '" + PathOf(spot) + "': the first spot keeps it");
            // The changer is already removed, so the order check has nothing more to decide.
            continue;
        }
        // Starts below 0 so that a first index of 0 passes. Indices may repeat or leave gaps but
        // not fall: 0, 1, 1, 3 is accepted, while 0, 2, 1 is refused because 1 is less than 2.
        int last = -1;
        bool ordered = true;
        for (std::size_t i = 0; i < spot.childCount(); ++i) {
            // Direct children are checked, and those without ItemData are passed over, so other
            // objects may stand between the variants.
            auto* item = spot.GetChild(i).GetComponent<ItemData>();
            if (!item) continue;
            if (item->Index < last) ordered = false;
            last = item->Index;
        }
        if (!ordered) refuse("Variant models of '" + PathOf(spot) + "' are out of index order");
    }
}

}  // namespace Quillmoor::HomeDesign
