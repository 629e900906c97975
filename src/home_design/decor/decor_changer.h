#pragma once
// DecorChanger: how a decoration spot's look changes, one kind per DecorType.
//   GameObjChanger               a model appears where there was none; variant k is ModelVariants[k-1]
//   GameObjChangerWithPrevModel  the previous model (index 0, ModelVariants[0]) is replaced; variant k is entry k
//   MaterialChanger              as the previous kind, shown without any bounce
//   SceneCleaner                 clutter (every child) is cleared; no choice of variant
// Children without ItemData are placeholders (guides shown while the player chooses); a cleaner has none.
// Effects go on ModelVariants[1] (a cleaner: its clutter's entry 0, then the cleaner itself); a
// spot with fewer models plays them on its own object.

#include <vector>

#include "home_design/decor/decor_types.h"
#include "home_design/decor/item.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/util/event.h"

namespace Quillmoor::HomeDesign {

class VfxManager;

class DecorChanger : public Platform::Component {
public:
    DecorChanger() = default;
    DecorChanger(const DecorChanger& other) : Component(other), DecorType(other.DecorType) {}

    Platform::Event<int> DecorFinalized;
    std::vector<Platform::Ref<Platform::SceneObject>> ModelVariants;
    std::vector<Platform::Ref<Platform::SceneObject>> PlaceHolder;
    std::vector<Platform::Ref<Item>> Items;
    HomeDesign::DecorType DecorType = HomeDesign::DecorType::GameObjChanger;

    virtual void Init() = 0;
    virtual void InitModelVariants() = 0;
    virtual void Change(int index) = 0;
    virtual void LoadPreview(int index) = 0;
    virtual void LoadAppliedChangesOnConfirm(int appliedIndex) = 0;
    virtual void LoadAppliedChangesOnCancel(int appliedIndex) = 0;
    virtual void InitActionObjects(int index) = 0;
    virtual void RevealObject(Item* item, bool fullBounce);
    virtual void RemoveObject(Platform::SceneObject* object);
    virtual void Play3DParticle(VfxManager* vfx, const std::vector<ParticlesType>& types);
    virtual void LoadPlaceHolder();
    virtual void HidePlaceHolder();
    virtual void OnDecorFinalized(int index);

protected:
    // Children in order, sorted into variants and placeholders; withPrev puts index 0 first.
    void CollectVariants(bool withPrev);
    Item* ItemAt(int entry) const;
    Platform::SceneObject* ModelAt(int entry) const;
    void ActivateEntry(int entry);
    void HideModels(bool throughRemove);
    // The object the effects go on: the given model entry, else the spot itself.
    Platform::SceneObject& EffectTarget(int entry);
};

class GameObjChanger : public DecorChanger {
public:
    void Init() override;
    void InitModelVariants() override;
    void Change(int index) override;
    void LoadPreview(int index) override;
    void LoadAppliedChangesOnConfirm(int appliedIndex) override;
    void LoadAppliedChangesOnCancel(int appliedIndex) override;
    void InitActionObjects(int index) override;
    void DeactivateAll();
};

class GameObjChangerWithPrevModel : public DecorChanger {
public:
    Platform::Ref<Platform::SceneObject> PrevModel;
    void Init() override;
    void InitModelVariants() override;
    void Change(int index) override;
    void LoadPreview(int index) override;
    void LoadAppliedChangesOnConfirm(int appliedIndex) override;
    void LoadAppliedChangesOnCancel(int appliedIndex) override;
    void InitActionObjects(int index) override;
    void DeactivateAll();
};

class MaterialChanger : public DecorChanger {
public:
    Platform::Ref<Platform::SceneObject> PrevModel;
    void Init() override;
    void InitModelVariants() override;
    void Change(int index) override;
    void LoadPreview(int index) override;
    void LoadAppliedChangesOnConfirm(int appliedIndex) override;
    void LoadAppliedChangesOnCancel(int appliedIndex) override;
    void InitActionObjects(int index) override;
    void RevealObject(Item* item, bool fullBounce) override;
    void DeactivateAll();
};

class SceneCleaner : public DecorChanger {
public:
    void Init() override;
    void InitModelVariants() override;
    void Change(int index) override;
    void LoadPreview(int index) override;
    void LoadAppliedChangesOnConfirm(int appliedIndex) override;
    void LoadAppliedChangesOnCancel(int appliedIndex) override;
    void InitActionObjects(int index) override;
    void Play3DParticle(VfxManager* vfx, const std::vector<ParticlesType>& types) override;
    void LoadPlaceHolder() override {}
    void HidePlaceHolder() override {}

private:
    void DeactivateClutter();
};

}  // namespace Quillmoor::HomeDesign
