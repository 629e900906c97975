#include "match3/modules/booster_module.h"

#include "match3/level/record_forms.h"

#include <cctype>
#include <stdexcept>

namespace Quillmoor::Match3::Cells::Modules {

BoosterModule::BoosterModule() : BoosterModule("BoosterModule") {}

BoosterModule::BoosterModule(std::string typeName) : BaseModule(std::move(typeName)) {
    layerName = LayerName;
    id = LayerName;
    order = Order;
}

void BoosterModule::SetView(std::shared_ptr<View::IModuleView> moduleView) {
    BaseModule::SetView(std::move(moduleView));
    _boosterView = dynamic_cast<View::BoosterModuleView*>(view.get());
}

void BoosterModule::Clear(Cell&, std::int32_t&, HitType, ModuleFinished onFinished) {
    if (onFinished) onFinished(nullptr);
}

void BoosterModule::SetData(Modules::BoosterType boosterType, Point position, bool, Cell*, bool, bool snapView) {
    switch (boosterType) {
        case Modules::BoosterType::Horizontal:
        case Modules::BoosterType::Vertical:
        case Modules::BoosterType::Square:
        case Modules::BoosterType::Cross:
        case Modules::BoosterType::Rainbow:
        case Modules::BoosterType::Explosion:
        case Modules::BoosterType::Bomb:
            break;
        default:
            throw std::out_of_range("type");
    }
    BoosterType = boosterType;
    std::string name = ToString(boosterType);
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    id = name;
    _position = position;
    LifecycleState = BoosterLifecycleState::Idle;
    IsActive = false;
    if (_boosterView) _boosterView->SetType(boosterType);
    if (snapView && _boosterView) _boosterView->SetCellPosition(position);
}

void BoosterModule::SetLifecycleState(BoosterLifecycleState state) {
    LifecycleState = state;
    if (state == BoosterLifecycleState::Activating || state == BoosterLifecycleState::Destroyed) IsActive = true;
}

void BoosterModule::SetSelected(bool selected) {
    if (_boosterView) _boosterView->SetSelected(selected);
}

void BoosterModule::MoveTo(Point position, View::ViewCompletion onFinished, bool sweep) {
    if (_boosterView) _boosterView->MoveTo(position, std::move(onFinished), sweep);
    else if (onFinished) onFinished();
}

void BoosterModule::SnapViewToCell(Point position) {
    _position = position;
    if (_boosterView) _boosterView->SetCellPosition(position);
}

void BoosterModule::WriteStoredMembers(Serialization::MsgpackWriter& w) const {
    w.Int(static_cast<std::int32_t>(BoosterType));
}

void BoosterModule::ReadStoredMembers(const Serialization::MsgpackArray& a) {
    BoosterType = static_cast<Modules::BoosterType>(Serialization::Int32At(a, 3));
}

void BoosterModule::WriteJsonMembers(nlohmann::ordered_json& j) const {
    j["BoosterType"] = static_cast<std::int32_t>(BoosterType);
    j["TargetBlockType"] = Level::BlockTypeToJson(TargetBlockType);
    j["IsActive"] = IsActive;
    j["LifecycleState"] = static_cast<std::int32_t>(LifecycleState);
    j["SuppressOfflinePointerRouting"] = SuppressOfflinePointerRouting;
}

void BoosterModule::ReadJsonMembers(const nlohmann::ordered_json& j) {
    Level::ReadEnumMember(j, "BoosterType", BoosterType);
    if (auto it = j.find("TargetBlockType"); it != j.end()) TargetBlockType = Level::BlockTypeFromJson(*it);
    Level::ReadMember(j, "SuppressOfflinePointerRouting", SuppressOfflinePointerRouting);
}

}  // namespace Quillmoor::Match3::Cells::Modules
