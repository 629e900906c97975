/*
 * Turns the entries of a board look into named prototypes, each with a function that fills an
 * empty scene object. Register stores one for every template, booster or bucket part and effect;
 * when a prototype is built, its function looks up the builder for the entry's kind, runs it and
 * then puts the finished tree on the board's render layer. The builders sit in one shared table
 * that SetBuilder can change and ResetBuilders restores. CreateEffectPools then ties each effect
 * id to the prototype name that Register gave it.
 */
#include "match3_view/look/look_prototypes.h"

#include "match3_view/effects/bucket_burst_effect.h"
#include "match3_view/effects/collect_counter.h"
#include "match3_view/effects/effect_pools.h"
#include "match3_view/effects/flight_effects.h"
#include "match3_view/effects/move_warning.h"
#include "match3_view/look/look_sprites.h"
#include "match3_view/pieces/block_view.h"
#include "match3_view/pieces/booster_view.h"
#include "match3_view/pieces/obstacle_shells.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/prototypes.h"
#include "platform/scene/scene_object.h"
#include "platform/text/world_text.h"

#include <map>

namespace Quillmoor::Match3::View::Drawn {

namespace {
using Platform::SceneObject;
using Platform::Vector3;

Platform::ParticleSystem& AddParticles(SceneObject& o, const ParticleLook& look, int order) {
    auto& ps = o.AddComponent<Platform::ParticleSystem>();
    ps.duration = look.duration;
    ps.loop = look.loop;
    // Systems do not start by themselves when the object is made; BuildSweepTrail is the one
    // builder here that turns this back on.
    ps.playOnAwake = false;
    ps.startLifetime = look.lifetime;
    ps.startSpeed = look.speed;
    ps.startSize = look.size;
    ps.startColor = look.color;
    ps.gravityModifier = look.gravity;
    ps.rateOverTime = look.rate;
    ps.burstCount = look.burst;
    ps.coneAngle = look.cone;
    if (!look.sprite.empty()) ps.sprite = LookSprites::Get(look.sprite);
    ps.sortingOrder = order;
    return ps;
}

// The first system on the root (the effect's main one), the others on children.
void AddAllParticles(SceneObject& root, const std::vector<ParticleLook>& looks, int order) {
    // Three looks give a system on the root and two on children named "Particles1" and
    // "Particles2". The first must be on the root because ApplyCompleteDuration looks for the main
    // system there. An empty list adds nothing.
    for (std::size_t i = 0; i < looks.size(); ++i) {
        SceneObject& host = i == 0 ? root : root.CreateChild("Particles" + std::to_string(i));
        AddParticles(host, looks[i], order);
    }
}

Platform::SpriteRenderer& AddSprite(SceneObject& o, const std::string& name, int order) {
    auto& r = o.AddComponent<Platform::SpriteRenderer>();
    // With no name the renderer is still added, only without a picture, so the object has the
    // component either way.
    if (!name.empty()) r.sprite = LookSprites::Get(name);
    r.sortingOrder = order;
    return r;
}

void ApplyCommon(Effect& e, const EffectTemplate& look) {
    e.id = look.id;
    e.clearDuration = look.clearDuration;
    e.deactiveOnComplete = look.deactiveOnComplete;
    e.poolWarmUpCount = look.poolWarmUpCount;
}

// A template that gives its completion time names its particle system itself.
void ApplyCompleteDuration(Effect& e, SceneObject& root, const EffectTemplate& look) {
    // Without a completion time the effect keeps its own defaults for both fields. Builders call
    // this last, because the particle system has to be on the root before it can be found.
    if (!look.completeDuration) return;
    e.mainParticleSystem = root.GetComponent<Platform::ParticleSystem>();
    e.completeDuration = *look.completeDuration;
}

// The flying piece and its shadow, a little below and to the right.
void AddPieceWithShadow(SceneObject& root, const EffectTemplate& look) {
    // Piece and shadow share the first listed sprite; with none listed, both renderers are made
    // without a picture.
    const std::string sprite = look.sprites.empty() ? std::string() : look.sprites.front();
    AddSprite(root, sprite, kFlightSortingOrder);
    SceneObject& shadow = root.CreateChild("Shadow");
    shadow.SetLocalPosition({0.08f, -0.08f, 0});
    // The same picture in black at 30% opacity, one sorting step lower so that it lies behind the
    // piece.
    AddSprite(shadow, sprite, kFlightSortingOrder - 1).color = Platform::Color{0, 0, 0, 0.3f};
}

void BuildParticleBurst(SceneObject& root, const EffectTemplate& look) {
    auto& e = root.AddComponent<Effect>();
    ApplyCommon(e, look);
    AddAllParticles(root, look.particles, kEffectSortingOrder);
    // The picture goes on a child, which leaves the root to the effect and its main particle
    // system.
    if (!look.sprites.empty()) AddSprite(root.CreateChild("Sprite"), look.sprites.front(), kEffectSortingOrder);
    ApplyCompleteDuration(e, root, look);
}

void BuildCollectFlight(SceneObject& root, const EffectTemplate& look) {
    auto& e = root.AddComponent<CollectEffect>();
    ApplyCommon(e, look);
    AddPieceWithShadow(root, look);
    ApplyCompleteDuration(e, root, look);
}

void BuildBucketSpawn(SceneObject& root, const EffectTemplate& look) {
    auto& e = root.AddComponent<BucketSpawnEffect>();
    ApplyCommon(e, look);
    AddPieceWithShadow(root, look);
    ApplyCompleteDuration(e, root, look);
}

void BuildBucketBurst(SceneObject& root, const EffectTemplate& look) {
    auto& e = root.AddComponent<BucketBurstEffect>();
    ApplyCommon(e, look);
    // The burst carries its own copy of the look's colour settings, which only this kind of effect
    // takes over.
    e.colors = look.colors;
    e.blockColors = look.blockColors;
    AddAllParticles(root, look.particles, kEffectSortingOrder);
    ApplyCompleteDuration(e, root, look);
}

void BuildCollectCounter(SceneObject& root, const EffectTemplate& look) {
    auto& e = root.AddComponent<CollectCounter>();
    ApplyCommon(e, look);
    SceneObject& textObject = root.CreateChild("Text");
    auto& text = textObject.AddComponent<Platform::WorldText>();
    text.fontSize = 0.45f;
    text.sortingOrder = kCounterSortingOrder;
    ApplyCompleteDuration(e, root, look);
}

// The five-moves warning: a picture under the number 5.
void BuildMoveWarning(SceneObject& root, const EffectTemplate& look) {
    auto& e = root.AddComponent<MoveWarning>();
    ApplyCommon(e, look);
    AddAllParticles(root, look.particles, kEffectSortingOrder);
    if (!look.sprites.empty()) {
        SceneObject& picture = root.CreateChild("Sprite");
        picture.SetLocalScale({2, 2, 1});
        // One step below the number, so the text stays readable on top of the picture; the
        // particles use the general effect order instead.
        AddSprite(picture, look.sprites.front(), kCounterSortingOrder - 1);
    }
    auto& text = root.CreateChild("Text").AddComponent<Platform::WorldText>();
    text.fontSize = 0.9f;
    text.SetText("5");
    text.sortingOrder = kCounterSortingOrder;
    // The effect keeps a plain pointer to a component on its own child, so that child must not be
    // removed while the effect is in use.
    e.textComponent = &text;
    ApplyCompleteDuration(e, root, look);
}

void BuildShell(SceneObject& root, const ObjectTemplate& look) {
    AddSprite(root, look.sprite, 0);
    // A scale of exactly 1 leaves the root's scale untouched; other values stretch width and
    // height alike and keep depth at 1.
    if (look.scale != 1) root.SetLocalScale({look.scale, look.scale, 1});
    AddAllParticles(root, look.particles, 0);
}

void BuildPiece(SceneObject& root, const ObjectTemplate& look) {
    // The scale is handed to the shell builder here instead of being set on the root, as the plain
    // shell does.
    BuildPieceShell(root, look.sprite, look.scale);
    AddAllParticles(root, look.particles, 0);
}

// Declared early because the part prototypes call it from above its definition.
void PutOnBoardLayer(SceneObject& root);

// The looks a shell spawns or copies itself (a booster type's look, a bucket's picture) are
// prototypes of their own under the shell's: "Match3/Looks/BoosterView/horizontal".
std::string PartPrototypePrefix(const ObjectTemplate& look) { return LookPrototypes::TemplatePrototype(look.name) + "/"; }

void BuildBooster(SceneObject& root, const ObjectTemplate& look) {
    // The shell receives ids and a prefix, not sprites. The prefix must be the one that
    // RegisterParts uses, since prefix plus id is the name under which each part is registered.
    BuildBoosterShell(root, look.ids, PartPrototypePrefix(look));
    if (look.scale != 1) root.SetLocalScale({look.scale, look.scale, 1});
}

void BuildBucket(SceneObject& root, const ObjectTemplate& look) {
    // A look listing flower pictures makes flower shells.
    const bool flower = !look.sprites.empty() && look.sprites.front().rfind("flower", 0) == 0;
    // Only the first listed picture decides between flower and bucket, so a list should not mix
    // the two; an empty list gives a plain bucket.
    BuildCollectorShell(root, look, PartPrototypePrefix(look), flower);
}

void BuildCandle(SceneObject& root, const ObjectTemplate& look) {
    BuildCandleShell(root, look);
    AddAllParticles(root, look.particles, 0);
}

void BuildCannon(SceneObject& root, const ObjectTemplate& look) {
    BuildCannonShell(root, look);
    AddAllParticles(root, look.particles, 0);
}

void BuildLockQuest(SceneObject& root, const ObjectTemplate& look) {
    BuildLockQuestShell(root, look);
    AddAllParticles(root, look.particles, 0);
}

// The part prototypes of a shell template: one per booster id, one per bucket picture.
void RegisterParts(const ObjectTemplate& t) {
    // Stays empty for kinds other than booster and bucket shells, so nothing is registered for
    // them.
    std::vector<std::string> parts;
    if (t.kind == LookTemplateKind::BoosterShell) parts = t.ids;
    if (t.kind == LookTemplateKind::BucketShell) parts = t.sprites;
    for (const auto& part : parts) {
        // Template and part name are captured by value: the function is kept and may run after the
        // look and this loop's variables are gone.
        Platform::Prototypes::Register(PartPrototypePrefix(t) + part, [t, part](SceneObject& root) {
            AddSprite(root, part, 0);
            // Order 1 puts the particles over the picture at 0. Only booster parts take them from
            // here.
            if (t.kind == LookTemplateKind::BoosterShell) AddAllParticles(root, t.particles, 1);
            PutOnBoardLayer(root);
        });
    }
}

void BuildSweepTrail(SceneObject& root, const ObjectTemplate& look) {
    AddAllParticles(root, look.particles, kEffectSortingOrder);
    // A trail gets no Effect component that could start its particles, so the systems have to
    // start on their own. This must follow AddAllParticles, which creates them with that switched
    // off.
    for (auto* ps : root.GetComponentsInChildren<Platform::ParticleSystem>(true)) ps->playOnAwake = true;
    if (!look.sprite.empty()) AddSprite(root, look.sprite, kEffectSortingOrder);
}

void PutOnBoardLayer(SceneObject& root) {
    // Has to run after the builder: a child created later would not be reached by this walk and
    // would keep its own layer.
    root.ForEachDepthFirst([](SceneObject& o) {
        o.SetLayer(kBoardRenderLayer);
        return true;
    });
}

struct Builders {
    std::map<LookTemplateKind, LookPrototypes::TemplateBuilder> templates;
    std::map<EffectKind, LookPrototypes::EffectBuilder> effects;
    Builders() { Defaults(); }
    void Defaults() {
        // Clearing first also drops builders set for kinds that have no default, so a reset leaves
        // nothing behind from SetBuilder.
        templates.clear();
        effects.clear();
        // The plain shell is laid down for these kinds first and the lines below replace it where
        // a kind has its own builder. Of the kinds listed, only ExitShell keeps it.
        for (auto k : {LookTemplateKind::PieceShell, LookTemplateKind::BoosterShell, LookTemplateKind::BucketShell,
                       LookTemplateKind::CandleShell, LookTemplateKind::CannonShell, LookTemplateKind::LockQuestShell,
                       LookTemplateKind::ExitShell})
            templates[k] = BuildShell;
        templates[LookTemplateKind::PieceShell] = BuildPiece;
        templates[LookTemplateKind::BoosterShell] = BuildBooster;
        templates[LookTemplateKind::BucketShell] = BuildBucket;
        templates[LookTemplateKind::CandleShell] = BuildCandle;
        templates[LookTemplateKind::CannonShell] = BuildCannon;
        templates[LookTemplateKind::LockQuestShell] = BuildLockQuest;
        templates[LookTemplateKind::SweepTrail] = BuildSweepTrail;
        effects[EffectKind::ParticleBurst] = BuildParticleBurst;
        effects[EffectKind::CollectFlight] = BuildCollectFlight;
        effects[EffectKind::BucketSpawn] = BuildBucketSpawn;
        effects[EffectKind::BucketBurst] = BuildBucketBurst;
        effects[EffectKind::CollectCounter] = BuildCollectCounter;
        effects[EffectKind::MoveWarning] = BuildMoveWarning;
    }
};
Builders& B() {
    // Created on first use, so a builder can be set at any point, even during static
    // initialisation, and find the defaults already in place.
    static Builders b;
    return b;
}
}  // namespace

// Prototypes look up their builder when they are built, so a change here also affects those
// registered earlier. An object that already exists stays as it is.
void LookPrototypes::SetBuilder(LookTemplateKind kind, TemplateBuilder builder) { B().templates[kind] = std::move(builder); }
void LookPrototypes::SetBuilder(EffectKind kind, EffectBuilder builder) { B().effects[kind] = std::move(builder); }
void LookPrototypes::ResetBuilders() { B().Defaults(); }

std::string LookPrototypes::TemplatePrototype(std::string_view name) { return "Match3/Looks/" + std::string(name); }
std::string LookPrototypes::EffectPrototype(std::string_view id) { return "Match3/Effects/" + std::string(id); }

void LookPrototypes::Register(const LayerViewData& look) {
    for (const auto& t : look.templates) {
        RegisterParts(t);
        // The copy of the template keeps the prototype independent of the look's lifetime. Later
        // edits to the look are not seen until Register is called again.
        Platform::Prototypes::Register(TemplatePrototype(t.name), [t](SceneObject& root) {
            // Indexing the map adds an empty entry for a kind without a builder; the test then
            // skips it, and the result is a bare object on the board layer.
            if (auto& build = B().templates[t.kind]) build(root, t);
            PutOnBoardLayer(root);
        });
    }
    for (const auto& e : look.effects) {
        Platform::Prototypes::Register(EffectPrototype(e.id), [e](SceneObject& root) {
            if (auto& build = B().effects[e.kind]) build(root, e);
            PutOnBoardLayer(root);
        });
    }
}

void LookPrototypes::CreateEffectPools(const LayerViewData& look) {
    // The pool finds its prototype by name alone: id "trail" becomes "Match3/Effects/trail", the
    // same string that Register used. The look given here should therefore be one that has been
    // registered.
    for (const auto& e : look.effects) EffectPools::Register(e.id, EffectPrototype(e.id), e.poolWarmUpCount);
}

}  // namespace Quillmoor::Match3::View::Drawn
