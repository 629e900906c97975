#include "match3/modules/feature_modules.h"

#include "match3/cells/cell.h"
#include "match3/level/record_forms.h"
#include "match3/views/module_views.h"

namespace Quillmoor::Match3::Cells::Modules {

void ParquetModule::PlayEffect(Point position) {
    if (auto* v = dynamic_cast<View::ParquetModuleView*>(view.get())) v->PlayEffect(position);
}

void CannonModule::WriteStoredMembers(Serialization::MsgpackWriter& w) const {
    w.Int(static_cast<std::int32_t>(direction));
}
void CannonModule::ReadStoredMembers(const Serialization::MsgpackArray& a) {
    direction = static_cast<Direction>(Serialization::Int32At(a, 3));
}
void CannonModule::WriteJsonMembers(nlohmann::ordered_json& j) const {
    j["direction"] = static_cast<std::int32_t>(direction);
}
void CannonModule::ReadJsonMembers(const nlohmann::ordered_json& j) { Level::ReadEnumMember(j, "direction", direction); }

void IronWallModule::WriteStoredMembers(Serialization::MsgpackWriter& w) const {
    Level::WriteRestriction(w, Restriction);
}
void IronWallModule::ReadStoredMembers(const Serialization::MsgpackArray& a) {
    Restriction = a.Has(3) ? Level::ReadRestriction(a[3]) : std::nullopt;
}
void IronWallModule::WriteJsonMembers(nlohmann::ordered_json& j) const {
    j["Restriction"] = Level::RestrictionToJson(Restriction);
    j["NeighbourCell"] = neighbourCell ? Level::PointToJson(neighbourCell->position) : nlohmann::ordered_json(nullptr);
}
void IronWallModule::ReadJsonMembers(const nlohmann::ordered_json& j) {
    if (auto it = j.find("Restriction"); it != j.end()) Restriction = Level::RestrictionFromJson(*it);
}

}  // namespace Quillmoor::Match3::Cells::Modules

namespace Quillmoor::Match3::BoardModules {

void SofaModule::WriteStoredMembers(Serialization::MsgpackWriter& w) const {
    Level::WritePoint(w, position);
    Level::WritePoint(w, size);
}
void SofaModule::ReadStoredMembers(const Serialization::MsgpackArray& a) {
    position = a.Has(3) ? Level::ReadPoint(a[3]) : Cells::Point();
    size = a.Has(4) ? Level::ReadPoint(a[4]) : Cells::Point();
}
void SofaModule::WriteJsonMembers(nlohmann::ordered_json& j) const {
    j["position"] = Level::PointToJson(position);
    j["size"] = Level::PointToJson(size);
}
void SofaModule::ReadJsonMembers(const nlohmann::ordered_json& j) {
    if (auto it = j.find("position"); it != j.end()) position = Level::PointFromJson(*it);
    if (auto it = j.find("size"); it != j.end()) size = Level::PointFromJson(*it);
}

}  // namespace Quillmoor::Match3::BoardModules
