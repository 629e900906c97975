#include "match3/modules/feature_modules.h"

#include "match3/cells/cell.h"
#include "match3/level/record_forms.h"
#include "match3/views/i_module_views.h"
#include "match3/board/board.h"
#include "match3/puzzle/quest_giver.h"
#include "match3/views/i_board_view.h"

#include <algorithm>

namespace Quillmoor::Match3::Cells::Modules {

void ParquetModule::PlayEffect(Point position) {
    if (auto* v = dynamic_cast<View::IParquetModuleView*>(view.get())) v->PlayEffect(position);
}

void ExitModule::Clear(Cell&, std::int32_t&, HitType, ModuleFinished onFinished) {
    auto self = shared_from_this();
    auto finish = [self, onFinished] {
        if (onFinished) onFinished(self.get());
    };
    if (auto* v = dynamic_cast<View::IExitModuleView*>(view.get())) v->Clear(finish);
    else finish();
}

void CannonModule::Fire(std::function<void()> onFireComplete) {
    if (_cells.empty()) {
        if (onFireComplete) onFireComplete();
        return;
    }
    cellIndex = 0;
    View::BoardViewServices::PlayAudio("CannonFire", 0.3f);
    _onFireComplete = std::move(onFireComplete);
    auto* v = dynamic_cast<View::ICannonModuleView*>(view.get());
    if (!v) {
        auto cells = _cells;
        for (Cell* c : cells) OnCellPassed(c);
        return;
    }
    auto self = shared_from_this();
    v->Fire(_cells, [this, self](Cell* c) { OnCellPassed(c); });
}

void CannonModule::OnCellPassed(Cell* cell) {
    if (cellIndex >= _cells.size()) return;
    if (cell && !cell->IsLocked(ActionType::HitBlock, Direction::Center) && !cell->IsRestrictedBlock(ActionType::HitBlock))
        if (auto* block = cell->GetModule<BlockModule>(); block && QuestGiver::IsInQuest(*block)) block->AddCount(1);
    if (++cellIndex < _cells.size()) return;
    auto* v = dynamic_cast<View::ICannonModuleView*>(view.get());
    if (!v) {
        FinishFire();
        return;
    }
    auto self = shared_from_this();
    v->ShowFireEnd([this, self] {
        if (auto* cv = dynamic_cast<View::ICannonModuleView*>(view.get())) cv->FireComplete();
        FinishFire();
    });
}

void CannonModule::FinishFire() {
    auto done = std::move(_onFireComplete);
    _onFireComplete = nullptr;
    if (done) done();
}

void IronWallModule::SetView(std::shared_ptr<View::IModuleView> moduleView) {
    FixtureModule::SetView(std::move(moduleView));
    _restrictionView = dynamic_cast<View::IRestrictionView*>(view.get());
}

void IronWallModule::Clear(Cell& cell, std::int32_t& damage, HitType, ModuleFinished onFinished) {
    if (cell.HitType != HitType::Direct || !neighbourCell || neighbourCell->HitType != HitType::Direct) {
        if (onFinished) onFinished(nullptr);
        return;
    }
    InvokeClearEvent(this);
    if (!Restriction) Restriction = Match3::Restriction{};
    const std::int32_t left = Restriction->health - damage;
    Restriction->health = std::max(0, left);
    View::BoardViewServices::PlayAudio(left < 1 ? "WallDestroy" : "WallBreak");
    std::string text = IdOrEmpty();
    if (!text.empty()) text.pop_back();
    id = text + std::to_string(Restriction->health);
    if (view) {
        view->SetId(Restriction->health > 0 ? IdOrEmpty() : std::string());
        if (auto* layer = view->Layer()) layer->SetTile(cell.position.x, cell.position.y, view.get());
    }
    if (_restrictionView) _restrictionView->PlayEffect(cell.position, "iron");
    if (onFinished) onFinished(Restriction->health == 0 ? this : nullptr);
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

using Cells::Cell;

void SofaModule::SetView(std::shared_ptr<View::IModuleView> moduleView) {
    FixtureModule::SetView(std::move(moduleView));
    id = size.x == size.y ? "sofa_square" : "sofa_rect";
}

void SofaModule::Init(Board& board) {
    _cells.clear();
    for (std::int32_t x = position.x; x <= position.x + size.x - 1; ++x)
        for (std::int32_t y = position.y - size.y + 1; y <= position.y; ++y)
            if (Cell* c = board.CellAt(x, y)) _cells.push_back(c);
}

bool SofaModule::ShouldClear() {
    for (Cell* c : _cells)
        if (c->IsLocked(ActionType::Collect, Direction::Center)) return false;
    std::int32_t damage = 0;
    if (!_cells.empty()) Clear(*_cells.front(), damage, HitType::None, nullptr);
    else InvokeClearEvent(this);
    return true;
}

void SofaModule::Clear(Cell&, std::int32_t&, HitType, Cells::Modules::ModuleFinished) {
    if (auto* v = dynamic_cast<View::ISofaView*>(view.get())) v->Clear(nullptr);
    InvokeClearEvent(this);
}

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
