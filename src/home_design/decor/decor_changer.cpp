/*
 * Shows one look of a decoration spot at a time by switching its child objects on and off.
 * InitModelVariants has to run first: it fills the lists that the other steps look entries up in,
 * and until then lookups yield null and nothing is shown. The later steps mostly hide everything
 * and then reveal one entry, and each kind maps the variant index to an entry in its own way.
 * Confirming a choice raises DecorFinalized, while Change, previews and cancels stay silent.
 */
#include "home_design/decor/decor_changer.h"

#include "home_design/vfx/vfx_manager.h"
#include "platform/scene/scene_object.h"

namespace Quillmoor::HomeDesign {

using namespace Quillmoor::Platform;

// ---- base ----

void DecorChanger::RevealObject(Item* item, bool fullBounce) {
    if (!item) return;
    fullBounce ? item->FullBounce() : item->HalfBounce();
}

void DecorChanger::RemoveObject(SceneObject* object) {
    if (object) object->SetActive(false);
}

void DecorChanger::Play3DParticle(VfxManager* vfx, const std::vector<ParticlesType>& types) {
    if (!vfx) return;
    SceneObject& target = EffectTarget(1);
    for (ParticlesType t : types) vfx->PlayParticle(t, &target);
}

void DecorChanger::LoadPlaceHolder() {
    for (auto& p : PlaceHolder)
        if (auto* o = p.Get()) o->SetActive(true);
}

void DecorChanger::HidePlaceHolder() {
    for (auto& p : PlaceHolder)
        if (auto* o = p.Get()) o->SetActive(false);
}

void DecorChanger::OnDecorFinalized(int index) { DecorFinalized.Raise(index); }

// ModelVariants and Items grow together, so entry n of both refers to the same child; a child
// without an Item still takes an empty slot to keep them aligned. Entries follow the order of the
// children, not their Index: children with Index 2, 0, 1 become 0, 2, 1 when withPrev is set.
// Variant children must therefore stand in ascending order for the index arithmetic below to hold.
void DecorChanger::CollectVariants(bool withPrev) {
    ModelVariants.clear();
    PlaceHolder.clear();
    Items.clear();
    SceneObject& self = sceneObject();
    Ref<SceneObject> prev;
    Ref<Item> prevItem;
    for (std::size_t i = 0; i < self.childCount(); ++i) {
        SceneObject& child = self.GetChild(i);
        auto* data = child.GetComponent<ItemData>();
        if (!data) {
            PlaceHolder.emplace_back(&child);
            continue;
        }
        // Without withPrev an Index 0 child enters no list, so the changer never hides or shows
        // it. With several such children the last one is kept.
        if (data->Index == 0) {
            if (withPrev) {
                prev = Ref<SceneObject>(&child);
                prevItem = Ref<Item>(child.GetComponent<Item>());
            }
            continue;
        }
        ModelVariants.emplace_back(&child);
        Items.emplace_back(child.GetComponent<Item>());
    }
    // Inserting after the loop puts the previous model first wherever it stands among the
    // children.
    if (withPrev && prev) {
        ModelVariants.insert(ModelVariants.begin(), prev);
        Items.insert(Items.begin(), prevItem);
    }
}

// An entry out of range gives null, which RevealObject ignores, so an index beyond the models
// leaves the spot empty instead of failing.
Item* DecorChanger::ItemAt(int entry) const {
    if (entry < 0 || entry >= static_cast<int>(Items.size())) return nullptr;
    return Items[static_cast<std::size_t>(entry)].Get();
}

SceneObject* DecorChanger::ModelAt(int entry) const {
    if (entry < 0 || entry >= static_cast<int>(ModelVariants.size())) return nullptr;
    return ModelVariants[static_cast<std::size_t>(entry)].Get();
}

void DecorChanger::ActivateEntry(int entry) {
    if (auto* o = ModelAt(entry)) o->SetActive(true);
}

// Placeholders are hidden here too, so a step that wants them visible must call LoadPlaceHolder
// afterwards. With throughRemove the models go through the virtual RemoveObject, which a subclass
// can override.
void DecorChanger::HideModels(bool throughRemove) {
    HidePlaceHolder();
    for (auto& m : ModelVariants) {
        if (auto* o = m.Get()) throughRemove ? RemoveObject(o) : o->SetActive(false);
    }
}

SceneObject& DecorChanger::EffectTarget(int entry) {
    if (auto* o = ModelAt(entry)) return *o;
    return sceneObject();
}

// ---- GameObjChanger: variant k is entry k-1 ----

void GameObjChanger::Init() { DecorType = HomeDesign::DecorType::GameObjChanger; }
void GameObjChanger::InitModelVariants() { CollectVariants(false); }
void GameObjChanger::DeactivateAll() { HideModels(true); }

// Index 0 means nothing is chosen, so no model appears. Index 2 reveals entry 1 with the half
// bounce.
void GameObjChanger::Change(int i) {
    DeactivateAll();
    if (i != 0) RevealObject(ItemAt(i - 1), false);
    LoadPlaceHolder();
}

// A preview has to show some model, so 0 and 1 both give entry 0, while 3 gives entry 2.
void GameObjChanger::LoadPreview(int i) {
    DeactivateAll();
    RevealObject(ItemAt(i <= 1 ? 0 : i - 1), true);
    LoadPlaceHolder();
}

// Placeholders stay hidden once the choice is made. Index 0 raises no event, so listeners hear
// only of a real variant.
void GameObjChanger::LoadAppliedChangesOnConfirm(int i) {
    DeactivateAll();
    if (i != 0) {
        RevealObject(ItemAt(i - 1), true);
        OnDecorFinalized(i);
    }
}

void GameObjChanger::LoadAppliedChangesOnCancel(int i) {
    DeactivateAll();
    if (i != 0) RevealObject(ItemAt(i - 1), false);
}

// Activates the model directly, without a bounce or an event, so even a model that has no Item is
// shown.
void GameObjChanger::InitActionObjects(int i) {
    DeactivateAll();
    if (i != 0) ActivateEntry(i - 1);
}

// ---- GameObjChangerWithPrevModel: entry 0 is the previous model, variant k is entry k ----

void GameObjChangerWithPrevModel::Init() { DecorType = HomeDesign::DecorType::GameObjChangerWithPrevModel; }

void GameObjChangerWithPrevModel::InitModelVariants() {
    CollectVariants(true);
    // The front entry is the previous model only if an Index 0 child was found; otherwise it is an
    // ordinary variant and PrevModel stays empty.
    PrevModel = !ModelVariants.empty() && ModelVariants.front().Get() && ModelVariants.front()->GetComponent<ItemData>() &&
                        ModelVariants.front()->GetComponent<ItemData>()->Index == 0
                    ? ModelVariants.front()
                    : Ref<SceneObject>();
}

void GameObjChangerWithPrevModel::DeactivateAll() { HideModels(true); }

// Index 0 needs no special case here, because entry 0 is the previous model and is revealed like
// the rest.
void GameObjChangerWithPrevModel::Change(int i) {
    DeactivateAll();
    RevealObject(ItemAt(i), false);
    LoadPlaceHolder();
}

// Indices 0 and 1 both preview entry 1, so the player sees a new variant first and not the
// previous model.
void GameObjChangerWithPrevModel::LoadPreview(int i) {
    DeactivateAll();
    RevealObject(ItemAt(i <= 1 ? 1 : i), true);
    LoadPlaceHolder();
}

// Unlike GameObjChanger, this also raises the event for index 0.
void GameObjChangerWithPrevModel::LoadAppliedChangesOnConfirm(int i) {
    DeactivateAll();
    RevealObject(ItemAt(i), true);
    OnDecorFinalized(i);
}

void GameObjChangerWithPrevModel::LoadAppliedChangesOnCancel(int i) {
    DeactivateAll();
    RevealObject(ItemAt(i), false);
}

void GameObjChangerWithPrevModel::InitActionObjects(int i) {
    DeactivateAll();
    ActivateEntry(i);
}

// ---- MaterialChanger: as above, without bounces ----

void MaterialChanger::Init() { DecorType = HomeDesign::DecorType::MaterialChanger; }

void MaterialChanger::InitModelVariants() {
    CollectVariants(true);
    PrevModel = !ModelVariants.empty() && ModelVariants.front().Get() && ModelVariants.front()->GetComponent<ItemData>() &&
                        ModelVariants.front()->GetComponent<ItemData>()->Index == 0
                    ? ModelVariants.front()
                    : Ref<SceneObject>();
}

void MaterialChanger::DeactivateAll() { HideModels(false); }

// The bounce flag is ignored. The scale is left alone, as only the active state changes.
void MaterialChanger::RevealObject(Item* item, bool) {
    if (item) item->sceneObject().SetActive(true);
}

void MaterialChanger::Change(int i) {
    DeactivateAll();
    RevealObject(ItemAt(i), false);
    LoadPlaceHolder();
}

void MaterialChanger::LoadPreview(int i) { Change(i <= 1 ? 1 : i); }

void MaterialChanger::LoadAppliedChangesOnConfirm(int i) {
    DeactivateAll();
    RevealObject(ItemAt(i), false);
    OnDecorFinalized(i);
}

void MaterialChanger::LoadAppliedChangesOnCancel(int i) {
    DeactivateAll();
    RevealObject(ItemAt(i), false);
}

void MaterialChanger::InitActionObjects(int i) {
    DeactivateAll();
    ActivateEntry(i);
}

// ---- SceneCleaner: every child is clutter ----

void SceneCleaner::Init() { DecorType = HomeDesign::DecorType::SceneCleaner; }

// ItemData is not consulted, so even a child that other kinds would treat as a placeholder counts
// as clutter.
void SceneCleaner::InitModelVariants() {
    ModelVariants.clear();
    PlaceHolder.clear();
    Items.clear();
    SceneObject& self = sceneObject();
    for (std::size_t i = 0; i < self.childCount(); ++i) {
        SceneObject& child = self.GetChild(i);
        ModelVariants.emplace_back(&child);
        Items.emplace_back(child.GetComponent<Item>());
    }
}

void SceneCleaner::DeactivateClutter() {
    for (auto& m : ModelVariants)
        if (auto* o = m.Get()) o->SetActive(false);
}

void SceneCleaner::Change(int) {
    for (auto& m : ModelVariants) RemoveObject(m.Get());
}

// There is no variant to preview, so the clutter stays as it is until it is cleared.
void SceneCleaner::LoadPreview(int) {}

// The event carries 1 whatever the index, since cleared is the only outcome: 3 also reports 1.
void SceneCleaner::LoadAppliedChangesOnConfirm(int i) {
    if (i == 0) return;
    DeactivateClutter();
    OnDecorFinalized(1);
}

void SceneCleaner::LoadAppliedChangesOnCancel(int i) {
    if (i != 0) DeactivateClutter();
}

// Setup takes the confirm path, so a non-zero index raises DecorFinalized here too, which the
// other kinds do not do.
void SceneCleaner::InitActionObjects(int i) { LoadAppliedChangesOnConfirm(i); }

// The requested types are ignored in favour of a fixed pair of effects.
void SceneCleaner::Play3DParticle(VfxManager* vfx, const std::vector<ParticlesType>&) {
    if (!vfx) return;
    vfx->PlayParticle(ParticlesType::Smoke, &EffectTarget(0));
    vfx->PlayParticle(ParticlesType::CleanParticle, &sceneObject());
}

}  // namespace Quillmoor::HomeDesign
