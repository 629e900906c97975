#include "match3/modules/booster_module.h"

#include "match3/board/board.h"
#include "match3/boosters/booster.h"
#include "match3/cells/cell.h"
#include "match3/level/record_forms.h"
#include "match3/states/match_state.h"
#include "match3/views/i_board_view.h"

#include <cctype>
#include <stdexcept>

namespace Quillmoor::Match3::Cells::Modules {

BoosterModule::BoosterModule() : BoosterModule("BoosterModule") {}

BoosterModule::BoosterModule(std::string typeName) : BaseModule(std::move(typeName)) {
    s_live.fetch_add(1, std::memory_order_relaxed);
    layerName = LayerName;
    id = LayerName;
    order = Order;
}

BoosterModule::~BoosterModule() { s_live.fetch_sub(1, std::memory_order_relaxed); }

void BoosterModule::SetView(std::shared_ptr<View::IModuleView> moduleView) {
    BaseModule::SetView(std::move(moduleView));
    _swapConnection.Disconnect();
    _pressConnection.Disconnect();
    _boosterView = dynamic_cast<View::IBoosterModuleView*>(view.get());
    if (!_boosterView) return;
    _swapConnection = _boosterView->SwapRequest.Subscribe([this](Direction d) { OnViewSwapRequest(d); });
    _pressConnection = _boosterView->PressRequest.Subscribe([this] { OnViewPressRequest(); });
}

void BoosterModule::Dispose() {
    _swapConnection.Disconnect();
    _pressConnection.Disconnect();
    BaseModule::Dispose();
}

void BoosterModule::SetBoard(Board* board) {
    _board = board;
    if (_boosterBehaviour) _boosterBehaviour->board = board;
}

void BoosterModule::OnViewSwapRequest(Direction direction) {
    if (!CanInteract() || BoosterType == Modules::BoosterType::Square) return;
    if (SuppressOfflinePointerRouting) {
        if (BoosterPointerRoutingBridge::OnlineSwap) BoosterPointerRoutingBridge::OnlineSwap(this, direction);
        return;
    }
    Cell::RaiseBoosterSwapRequest(ResolveLivePosition(), direction);
}

void BoosterModule::OnViewPressRequest() {
    if (!CanInteract()) return;
    if (SuppressOfflinePointerRouting) {
        if (BoosterPointerRoutingBridge::OnlinePress) BoosterPointerRoutingBridge::OnlinePress(this);
        return;
    }
    Cell::RaiseBoosterPressRequest(ResolveLivePosition());
}

namespace {
const char* ClearSound(Modules::BoosterType type) {
    switch (type) {
        case Modules::BoosterType::Horizontal:
        case Modules::BoosterType::Vertical:
        case Modules::BoosterType::Cross: return "LaiserBusterAction";
        case Modules::BoosterType::Square: return "StarBusterAction";
        case Modules::BoosterType::Rainbow: return "RainbowAction";
        case Modules::BoosterType::Explosion:
        case Modules::BoosterType::Bomb: return "JumboBlockExplotion";
        default: return nullptr;
    }
}

const char* AppearSound(Modules::BoosterType type) {
    switch (type) {
        case Modules::BoosterType::Square: return "StarApear";
        case Modules::BoosterType::Rainbow: return "RainbowAppear";
        default: return "BoosterApear";
    }
}
}  // namespace

void BoosterModule::Clear(Cell& cell, std::int32_t& damage, HitType, ModuleFinished onFinished) {
    if (damage == 0 || LifecycleState == BoosterLifecycleState::Destroyed) {
        if (onFinished) onFinished(nullptr);
        return;
    }
    if (!_boosterBehaviour && IsAssignable(BoosterType)) AssignBoosterType(BoosterType, cell.position, false);
    if (_boosterBehaviour && !_boosterBehaviour->board) _boosterBehaviour->board = _board ? _board : Board::Current();
    LifecycleState = BoosterLifecycleState::Activating;
    if (_boosterBehaviour) _boosterBehaviour->Activate();
    LifecycleState = BoosterLifecycleState::ResolvingEffects;
    if (_boosterView) _boosterView->blockType = _boosterBehaviour ? _boosterBehaviour->GetBlockType() : BlockType::None();
    if (const char* sound = ClearSound(BoosterType)) View::BoardViewServices::PlayAudio(sound);
    std::vector<Point> targets;
    if (_boosterBehaviour) targets = _boosterBehaviour->GetCellPositions();
    auto self = std::static_pointer_cast<BoosterModule>(shared_from_this());
    auto finished = std::make_shared<bool>(false);
    auto done = [self, finished, onFinished] {
        if (*finished) return;
        *finished = true;
        View::BoardViewServices::PlayAudio("Match_chrom_" + std::to_string(BoardStates::MatchState::AudioChromIndex));
        self->SetLifecycleState(BoosterLifecycleState::Destroyed);
        if (onFinished) onFinished(self.get());
    };
    const std::string trail = _boosterBehaviour ? _boosterBehaviour->TrailID : std::string();
    if (_boosterView) {
        _boosterView->Hit(trail, cell.position, targets, done);
        IsActive = true;
    } else {
        IsActive = true;
        done();
    }
}

bool BoosterModule::IsAssignable(Modules::BoosterType type) {
    switch (type) {
        case Modules::BoosterType::Horizontal:
        case Modules::BoosterType::Vertical:
        case Modules::BoosterType::Square:
        case Modules::BoosterType::Cross:
        case Modules::BoosterType::Rainbow:
        case Modules::BoosterType::Explosion:
        case Modules::BoosterType::Bomb: return true;
        default: return false;
    }
}

void BoosterModule::AssignBoosterType(Modules::BoosterType type, Point position, bool playAudio) {
    if (!IsAssignable(type)) throw std::out_of_range("type");
    _boosterBehaviour = MakeBooster(type, _board, position, 1, TargetBlockType);
    if (playAudio) View::BoardViewServices::PlayAudio(AppearSound(type));
    if (_boosterView) _boosterView->SetType(BoosterType);
}

void BoosterModule::SetData(Modules::BoosterType boosterType, Point position, bool playAudio, Cell* hostCell,
                            bool captureRainbowTarget, bool snapView) {
    if (!IsAssignable(boosterType)) throw std::out_of_range("type");
    BoosterType = boosterType;
    std::string name = ToString(boosterType);
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    id = name;
    _position = position;
    LifecycleState = BoosterLifecycleState::Idle;
    IsActive = false;
    if (boosterType == Modules::BoosterType::Rainbow && captureRainbowTarget) RememberRainbowTarget(position, hostCell);
    AssignBoosterType(boosterType, position, playAudio);
    if (snapView && _boosterView) _boosterView->SetCellPosition(position);
}

void BoosterModule::RememberRainbowTarget(Point position, Cell* hostCell) {
    Cell* cell = hostCell;
    if (!cell && _board && _board->IsInBounds(position)) cell = _board->CellAt(position);
    RememberRainbowTargetFrom(cell);
}

void BoosterModule::RememberRainbowTargetFrom(Cell* cell) {
    if (!cell) return;
    BlockType type = cell->GetBlockType();
    if (!RainbowBooster::HasTarget(type)) type = cell->GetPreviousBlockType();
    if (RainbowBooster::HasTarget(type)) TargetBlockType = type;
}

void BoosterModule::UpdateBoosterType(Modules::BoosterType hitType, Point position) {
    if (hitType == Modules::BoosterType::Vertical && BoosterType == Modules::BoosterType::Vertical)
        SetData(Modules::BoosterType::Horizontal, position, true, nullptr, true, true);
    else if (hitType == Modules::BoosterType::Horizontal && BoosterType == Modules::BoosterType::Horizontal)
        SetData(Modules::BoosterType::Vertical, position, true, nullptr, true, true);
}

Point BoosterModule::ResolveLivePosition() const {
    if (!_board) return _position;
    for (std::int32_t x = 0; x < _board->Width(); ++x)
        for (std::int32_t y = 0; y < _board->Height(); ++y)
            if (_board->CellAt(x, y)->GetModule<BoosterModule>() == this) return Point(x, y);
    return _position;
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
