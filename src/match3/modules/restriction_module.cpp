#include "match3/modules/restriction_module.h"

#include "match3/level/record_forms.h"

#include <algorithm>

namespace Quillmoor::Match3::Cells::Modules {

void RestrictionModule::SetView(std::shared_ptr<View::IModuleView> moduleView) {
    BaseModule::SetView(std::move(moduleView));
    _restrictionView = dynamic_cast<View::RestrictionView*>(view.get());
}

void RestrictionModule::Clear(Cell&, std::int32_t&, HitType, ModuleFinished onFinished) {
    if (onFinished) onFinished(nullptr);
}

void RestrictionModule::WriteStoredMembers(Serialization::MsgpackWriter& w) const {
    Level::WriteRestriction(w, Restriction);
}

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

void ColoredRestrictionModule::ReadJsonMembers(const nlohmann::ordered_json& j) {
    RestrictionModule::ReadJsonMembers(j);
    std::int32_t c = static_cast<std::int32_t>(color);
    Level::ReadMember(j, "color", c);
    color = ColorFrom(c);
}

void BucketModule::WriteJsonMembers(nlohmann::ordered_json& j) const {
    ColoredRestrictionModule::WriteJsonMembers(j);
    j["IsActive"] = IsActive;
}

void FlowerModule::WriteJsonMembers(nlohmann::ordered_json& j) const {
    ColoredRestrictionModule::WriteJsonMembers(j);
    j["IsActive"] = IsActive;
}

bool LockQuestModule::AddCell(Cell* cell) {
    if (!cell || std::find(Cells.begin(), Cells.end(), cell) != Cells.end()) return false;
    Cells.push_back(cell);
    return true;
}

void LockQuestModule::ReduceCount(std::int32_t n) { Count = std::max(0, Count - n); }

void LockQuestModule::WriteJsonMembers(nlohmann::ordered_json& j) const {
    ColoredRestrictionModule::WriteJsonMembers(j);
    j["Count"] = Count;
    j["Cells"] = nlohmann::ordered_json::array();
}

void CandleModule::WriteStoredMembers(Serialization::MsgpackWriter& w) const {
    RestrictionModule::WriteStoredMembers(w);
    w.Bool(active);
}

void CandleModule::ReadStoredMembers(const Serialization::MsgpackArray& a) {
    RestrictionModule::ReadStoredMembers(a);
    active = Serialization::BoolAt(a, 4);
}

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
