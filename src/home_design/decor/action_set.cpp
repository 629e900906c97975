/*
 * Runs one decoration spot: it keeps the spot's state, passes previews and changes on to its
 * DecorChanger and plays matching effects. Init binds the changer, and until then the preview and
 * change calls do nothing. A tried variant is either finalized, which writes it to the state as
 * purchased, or cancelled, which shows the applied index again.
 */
#include "home_design/decor/action_set.h"

#include "home_design/home_log.h"
#include "home_design/vfx/vfx_manager.h"
#include "platform/scene/scene_object.h"

namespace Quillmoor::HomeDesign {

using namespace Quillmoor::Platform;

void ActionSetData::CollectItemsData() {
    ItemsData.clear();
    for (auto* d : sceneObject().GetComponentsInChildren<ItemData>(false)) ItemsData.emplace_back(d);
}

ActionSetData* ActionSet::Data() {
    if (!_data) _data = Ref<ActionSetData>(GetComponent<ActionSetData>());
    return _data.Get();
}

ActionSetState& ActionSet::State() {
    // Made on first use, so Init can read AppliedIndex even when SetState has not been called.
    if (!_state) {
        ActionSetState s;
        s.Name = ActionName();
        s.HasLuxuryVariant = Data() && Data()->HasLuxuryVariant;
        _state = s;
    }
    return *_state;
}

std::string ActionSet::ActionName() {
    auto* d = Data();
    return d ? d->Info : std::string();
}

void ActionSet::SetChangeableData(const Profile::ActionChangeableData& record) {
    auto* d = Data();
    // Info is the matching key, so callers can offer records meant for other spots.
    if (!d || !record.Info || *record.Info != d->Info) return;
    d->Price = record.Price;
    d->ShowTitle = record.ShowTitle.value_or("");
}

void ActionSet::Init() {
    // Init may run again; dropping the old connections keeps one press from being handled twice.
    _connections.DisconnectAll();
    auto* changer = GetComponent<DecorChanger>();
    if (!changer) {
        HomeLog::Error("Missing DecorChanger on " + sceneObject().name());
        _inert = true;
        return;
    }
    _inert = false;
    _decorChanger = Ref<DecorChanger>(changer);
    _connections += changer->DecorFinalized.Subscribe([this](int i) { OnDecorFinalizedHandler(i); });
    Data();
    _items.clear();
    // The models hidden by the room's first look are models of the spot too.
    for (auto* item : sceneObject().GetComponentsInChildren<Item>(true)) _items.emplace_back(item);
    // The variants are set up before the applied one is shown; ShowApplied keeps the same order.
    changer->InitModelVariants();
    changer->InitActionObjects(State().AppliedIndex);
    changer->Init();
    for (auto& item : _items) {
        if (auto* it = item.Get()) _connections += it->OnModelPressed.Subscribe([this](Item* i) { OnModelPressed(i); });
    }
}

void ActionSet::Init(VfxManager* vfx) { _vfxManager = Ref<VfxManager>(vfx); }

void ActionSet::Play(const std::vector<ParticlesType>& types) {
    if (auto* c = _decorChanger.Get()) c->Play3DParticle(_vfxManager.Get(), types);
}

void ActionSet::Change(ActionSetData*, int index) {
    auto* c = _decorChanger.Get();
    if (!c) return;
    c->Change(index);
    Play({ParticlesType::SmallStars});
}

void ActionSet::LoadPreviewFirstTime(ActionSetData*) {
    auto* c = _decorChanger.Get();
    if (!c) return;
    c->LoadPreview(State().AppliedIndex);
    Play({ParticlesType::Smoke});
}

void ActionSet::LoadPreviewOnClick(ActionSetData*) {
    auto* c = _decorChanger.Get();
    if (!c) return;
    c->LoadPreview(State().AppliedIndex);
    Play({ParticlesType::HorizontalBarStars, ParticlesType::SphereLight});
}

void ActionSet::ActionSelectedFromUi(ActionSetData*) {
    if (auto* c = _decorChanger.Get()) c->LoadPlaceHolder();
}

void ActionSet::ActionReleased() {
    if (auto* c = _decorChanger.Get()) c->HidePlaceHolder();
}

void ActionSet::Record() {
    if (TelemetrySink) TelemetrySink("home_action_completed", std::nullopt);
}

void ActionSet::FinalizeChange(ActionSetData*, int index) {
    auto* c = _decorChanger.Get();
    if (!c) return;
    ActionSetState& s = State();
    // Checked before IsPurchased is set, so only the first decoration is recorded, not a later
    // change of variant.
    if (!s.IsPurchased) Record();
    s.AppliedIndex = index;
    s.IsPurchased = true;
    Play({ParticlesType::LongBeams, ParticlesType::PuffStars, ParticlesType::GreenSphereLight,
          ParticlesType::RisingWhiteStars});
    // The state is already written here, so if the changer raises DecorFinalized during this call,
    // the handler finds the spot purchased and records nothing more.
    c->LoadAppliedChangesOnConfirm(index);
}

void ActionSet::OnDecorFinalizedHandler(int index) {
    ActionSetState& s = State();
    if (!s.IsPurchased) {
        Record();
        s.IsPurchased = true;
    }
    s.AppliedIndex = index;
}

void ActionSet::CancelChange(ActionSetData*) {
    if (auto* c = _decorChanger.Get()) c->LoadAppliedChangesOnCancel(State().AppliedIndex);
}

void ActionSet::SetState(const ActionSetState& state) {
    _state = state;
    // The luxury flag comes from the spot's data, whatever the given state says. Before Init there
    // is no changer, so the state is only stored, and Init shows it later.
    _state->HasLuxuryVariant = Data() && Data()->HasLuxuryVariant;
    if (auto* c = _decorChanger.Get()) c->InitActionObjects(_state->AppliedIndex);
}

void ActionSet::ShowApplied(int appliedIndex) {
    // Looks the changer up itself, so it works without Init, and it leaves the stored state as it
    // was.
    auto* changer = GetComponent<DecorChanger>();
    if (!changer) return;
    changer->InitModelVariants();
    changer->InitActionObjects(appliedIndex);
}

void ActionSet::OnModelPressed(Item*) {
    if (!State().IsPurchased) return;
    OnActionSetPressed.Raise(Data(), &State());
}

void ActionSet::OnDestroy() { _connections.DisconnectAll(); }

}  // namespace Quillmoor::HomeDesign
