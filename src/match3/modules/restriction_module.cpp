/*
 * Applies hits to the obstacles that carry a restriction, and writes and reads their state. A hit
 * reaches Clear with its damage by reference; the module changes it to what may go on to the
 * layers below and calls onFinished with itself when it is cleared or with nullptr when it stays.
 * Health lives in the restriction and is mirrored in the id, so both are updated together before a
 * view is told. Stored records are positional: a derived class writes and reads the base members
 * first, then its own.
 */
#include "match3/modules/restriction_module.h"

#include "match3/cells/cell.h"
#include "match3/level/record_forms.h"
#include "match3/views/i_board_view.h"

#include <algorithm>

namespace Quillmoor::Match3::Cells::Modules {

// The base call comes first: moduleView is moved away by it, so the cast has to read the stored
// view. The raw pointer owns nothing and is null when the view is of another kind, in which case
// hits change the state without being shown.
void RestrictionModule::SetView(std::shared_ptr<View::IModuleView> moduleView) {
    BaseModule::SetView(std::move(moduleView));
    _restrictionView = dynamic_cast<View::IRestrictionView*>(view.get());
}

bool RestrictionModule::AcceptsHit(HitType hitType) const {
    const HitType accepted = Restriction ? Restriction->hitType : HitType::None;
    return HasAll(accepted, hitType);
}

// Without a restriction Health() answers 1. Setting a health creates a default restriction to hold
// it, so from then on the stored value counts.
void RestrictionModule::SetHealthValue(std::int32_t health) {
    if (!Restriction) Restriction = Match3::Restriction{};
    Restriction->health = health;
}

// Swaps exactly one character: "glass2" with health 1 becomes "glass1". An empty id becomes the
// number alone.
void RestrictionModule::SetIdHealth(std::int32_t health) {
    std::string text = IdOrEmpty();
    if (!text.empty()) text.pop_back();
    id = text + std::to_string(health);
}

// The old health and the shielding are read before SetHealthValue changes the restriction or
// creates one. With health 2 and damage 3 the health drops to 0, and a restriction that blocks
// hits at the centre passes on 1, any other the full 3. With damage 1 the shielding one passes on
// 0.
std::int32_t RestrictionModule::CalculateRemainingDamage(std::int32_t damage) {
    const std::int32_t before = Health();
    const bool shields = Restriction && Restriction->Contains(ActionType::HitBlock, Direction::Center);
    SetHealthValue(std::max(0, before - damage));
    return shields ? std::max(0, damage - before) : damage;
}

void RestrictionModule::Clear(Cell& cell, std::int32_t& damage, HitType hitType, ModuleFinished onFinished) {
    if (AcceptsHit(hitType)) {
        const std::int32_t passed = CalculateRemainingDamage(damage);
        SetIdHealth(Health());
        if (_restrictionView) _restrictionView->SetHealth(cell.position, IdOrEmpty(), Health());
        damage = passed;
    }
    // This test stands outside the accepted branch, so a module already at health 0 reports itself
    // cleared even when the hit type is refused. A refused hit leaves the damage as it came.
    if (Health() == 0) {
        // Only the id goes back to 1; the restriction's health stays 0. The clear event is raised
        // before onFinished here, while a candle does it the other way round.
        SetIdHealth(Health() + 1);
        InvokeClearEvent(this);
        if (onFinished) onFinished(this);
        return;
    }
    if (onFinished) onFinished(nullptr);
}

// An activation does not outlast a change of view, but the fill level does and is shown again at
// once.
template <typename ViewT>
void CollectorModule<ViewT>::SetView(std::shared_ptr<View::IModuleView> moduleView) {
    RestrictionModule::SetView(std::move(moduleView));
    IsActive = false;
    if (auto* v = dynamic_cast<ViewT*>(view.get())) v->SetHealth(color, Health(), false);
}

template <typename ViewT>
void CollectorModule<ViewT>::Clear(Cell&, std::int32_t& damage, HitType hitType, ModuleFinished onFinished) {
    if (AcceptsHit(hitType)) {
        // Health counts the fill from 1 to 3. Starting at 1, two hits give 2 and 3; the third
        // reaches 4, which wraps to 1 and activates the collector. IsActive then stays set until
        // BurstComplete or a new view.
        std::int32_t health = Health() + 1;
        const char* sound = "bucket-fill";
        if (health >= 4) {
            health = 1;
            IsActive = true;
            sound = "bucket-active";
        }
        SetHealthValue(health);
        Match3::View::BoardViewServices::PlayAudio(sound);
        SetIdHealth(health);
        if (auto* v = dynamic_cast<ViewT*>(view.get())) v->SetHealth(color, health, IsActive);
    }
    // Even a refused hit is used up here, and no hit clears a collector, so onFinished gets
    // nullptr on both paths.
    damage = 0;
    if (onFinished) onFinished(nullptr);
}

// IsActive goes into the JSON form only; the stored record keeps just the restriction and the
// colour.
template <typename ViewT>
void CollectorModule<ViewT>::WriteJsonMembers(nlohmann::ordered_json& j) const {
    ColoredRestrictionModule::WriteJsonMembers(j);
    j["IsActive"] = IsActive;
}

// The member bodies live in this source file, so a collector for a further view type needs its own
// instantiation here and the matching extern line in the header.
template class CollectorModule<View::IBucketModuleView>;
template class CollectorModule<View::IFlowerModuleView>;

// Whether the candle is lit is kept, since it is part of the stored state; readiness has to be
// granted anew through SetReadyToClear.
void CandleModule::SetView(std::shared_ptr<View::IModuleView> moduleView) {
    RestrictionModule::SetView(std::move(moduleView));
    ReadyToClear = false;
    if (auto* v = dynamic_cast<View::ICandleModuleView*>(view.get())) v->SetState(active);
}

// An accepted hit only lights the candle and uses up the damage. Once SetReadyToClear has been
// called, the next Clear removes the candle, whatever the hit type.
void CandleModule::Clear(Cell&, std::int32_t& damage, HitType hitType, ModuleFinished onFinished) {
    auto* v = dynamic_cast<View::ICandleModuleView*>(view.get());
    if (AcceptsHit(hitType)) {
        active = true;
        if (v) v->SetState(true);
        damage = 0;
    }
    if (!ReadyToClear) {
        if (onFinished) onFinished(nullptr);
        return;
    }
    _pendingCompletion = std::move(onFinished);
    // The view may call finish long after this method has returned; the captured self keeps the
    // module alive until then.
    auto self = shared_from_this();
    auto finish = [this, self] {
        id = "candle_on";
        // The completion is taken out of the member before it runs, so it runs once and may itself
        // start another Clear. The explicit null is needed because a moved-from std::function has
        // no guaranteed state.
        auto done = std::move(_pendingCompletion);
        _pendingCompletion = nullptr;
        if (done) done(this);
        InvokeClearEvent(this);
    };
    if (v) v->Clear(finish);
    else finish();
}

namespace {
// The opening of a lock or of its goal: health and id go to zero, the damage is used up, and the
// module reports itself cleared once its view has played the opening (at once without a view).
template <typename ViewT, typename PlayOpening>
void OpenLock(RestrictionModule& module, ViewT* view, std::int32_t& damage, ModuleFinished onFinished,
              PlayOpening play) {
    module.SetHealthValue(0);
    module.SetIdHealth(0);
    damage = 0;
    auto self = module.shared_from_this();
    // Holds the module and onFinished by value because the view may call it later. The damage is a
    // reference into the caller, so it is settled above and not captured.
    View::ViewCompletion finish = [self, onFinished] {
        if (onFinished) onFinished(self.get());
    };
    if (view) play(*view, finish);
    else finish();
}
}  // namespace

void LockModule::Clear(Cell& cell, std::int32_t& damage, HitType, ModuleFinished onFinished) {
    // The hit type plays no part. Only a damage of exactly 10 opens the lock; 9 or 11 is
    // swallowed.
    if (damage != OpeningDamage) {
        damage = 0;
        if (onFinished) onFinished(nullptr);
        return;
    }
    // Capturing cell by reference is enough, as OpenLock calls this lambda before it returns.
    OpenLock(*this, dynamic_cast<View::ILockModuleView*>(view.get()), damage, std::move(onFinished),
             [&](View::ILockModuleView& v, const View::ViewCompletion& finish) {
                 v.Clear(cell.position, finish);
             });
}

void RestrictionModule::WriteStoredMembers(Serialization::MsgpackWriter& w) const {
    Level::WriteRestriction(w, Restriction);
}

// The restriction is entry 3 of the record. A record without that entry resets it to none, whereas
// a JSON object without the key leaves it as it was.
void RestrictionModule::ReadStoredMembers(const Serialization::MsgpackArray& a) {
    Restriction = a.Has(3) ? Level::ReadRestriction(a[3]) : std::nullopt;
}

void RestrictionModule::WriteJsonMembers(nlohmann::ordered_json& j) const {
    j["Restriction"] = Level::RestrictionToJson(Restriction);
}

void RestrictionModule::ReadJsonMembers(const nlohmann::ordered_json& j) {
    if (auto it = j.find("Restriction"); it != j.end()) Restriction = Level::RestrictionFromJson(*it);
}

namespace {
// Checks before the cast: 0 and 255 pass, -1 and 256 throw and so end the reading of the record.
BlockColor ColorFrom(std::int32_t v) {
    if (v < 0 || v > 255) throw Serialization::SerializationError("level: colour out of range");
    return static_cast<BlockColor>(v);
}
}  // namespace

void ColoredRestrictionModule::WriteStoredMembers(Serialization::MsgpackWriter& w) const {
    RestrictionModule::WriteStoredMembers(w);
    w.Int(static_cast<std::int32_t>(color));
}

void ColoredRestrictionModule::ReadStoredMembers(const Serialization::MsgpackArray& a) {
    RestrictionModule::ReadStoredMembers(a);
    color = ColorFrom(Serialization::Int32At(a, 4));
}

void ColoredRestrictionModule::WriteJsonMembers(nlohmann::ordered_json& j) const {
    RestrictionModule::WriteJsonMembers(j);
    j["color"] = static_cast<std::int32_t>(color);
}

// The colour passes through a plain integer so that JSON values meet the same range check as
// stored ones.
void ColoredRestrictionModule::ReadJsonMembers(const nlohmann::ordered_json& j) {
    RestrictionModule::ReadJsonMembers(j);
    std::int32_t c = static_cast<std::int32_t>(color);
    Level::ReadMember(j, "color", c);
    color = ColorFrom(c);
}

// Refusing null and repeated cells keeps GetCellCount equal to the number of distinct cells.
bool LockQuestModule::AddCell(Cell* cell) {
    if (!cell || std::find(Cells.begin(), Cells.end(), cell) != Cells.end()) return false;
    Cells.push_back(cell);
    return true;
}

// Stops at zero: a count of 2 reduced by 3 gives 0.
void LockQuestModule::ReduceCount(std::int32_t n) { Count = std::max(0, Count - n); }

void LockQuestModule::PlayCollectEffect() {
    if (auto* v = dynamic_cast<View::ILockModuleQuestView*>(view.get())) {
        v->SetCount(Count);
        v->PlayCollectEffect();
    }
}

// The cell pointers belong to one board, so a new view drops them. Cells must therefore be added
// after the view is set.
void LockQuestModule::SetView(std::shared_ptr<View::IModuleView> moduleView) {
    RestrictionModule::SetView(std::move(moduleView));
    Cells.clear();
}

void LockQuestModule::Clear(Cell&, std::int32_t& damage, HitType, ModuleFinished onFinished) {
    // Unlike a lock, any other damage passes through untouched.
    if (damage != LockModule::OpeningDamage) {
        if (onFinished) onFinished(nullptr);
        return;
    }
    OpenLock(*this, dynamic_cast<View::ILockModuleQuestView*>(view.get()), damage, std::move(onFinished),
             [](View::ILockModuleQuestView& v, const View::ViewCompletion& finish) { v.Clear(finish); });
}

// Cells is written as an empty list whatever it holds, since pointers mean nothing outside the
// running board. Count appears in JSON only.
void LockQuestModule::WriteJsonMembers(nlohmann::ordered_json& j) const {
    ColoredRestrictionModule::WriteJsonMembers(j);
    j["Count"] = Count;
    j["Cells"] = nlohmann::ordered_json::array();
}

void CandleModule::WriteStoredMembers(Serialization::MsgpackWriter& w) const {
    RestrictionModule::WriteStoredMembers(w);
    w.Bool(active);
}

// The lit flag takes entry 4, right after the restriction.
void CandleModule::ReadStoredMembers(const Serialization::MsgpackArray& a) {
    RestrictionModule::ReadStoredMembers(a);
    active = Serialization::BoolAt(a, 4);
}

// ReadyToClear is written for the reader's eye; ReadJsonMembers does not take it back.
void CandleModule::WriteJsonMembers(nlohmann::ordered_json& j) const {
    RestrictionModule::WriteJsonMembers(j);
    j["active"] = active;
    j["ReadyToClear"] = ReadyToClear;
}

void CandleModule::ReadJsonMembers(const nlohmann::ordered_json& j) {
    RestrictionModule::ReadJsonMembers(j);
    Level::ReadMember(j, "active", active);
}

}  // namespace Quillmoor::Match3::Cells::Modules
