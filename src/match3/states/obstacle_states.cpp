#include "match3/states/obstacle_states.h"

#include <algorithm>

#include "match3/cells/cell.h"
#include "match3/modules/feature_modules.h"
#include "match3/modules/restriction_module.h"
#include "match3/puzzle/quest_giver.h"
#include "match3/states/behaviour_bridge.h"
#include "match3/views/i_board_view.h"

namespace Quillmoor::Match3::BoardStates {

using Cells::Cell;
using Cells::Point;
using namespace Cells::Modules;

namespace {
std::vector<Cell*>* FindPaint(PaintMap& map, const BlockType& type) {
    for (auto& [t, cells] : map)
        if (t == type) return &cells;
    map.emplace_back(type, std::vector<Cell*>{});
    return &map.back().second;
}
bool IsSimpleNonFlower(const BlockModule& b) {
    const std::string id = b.IdOrEmpty();
    return id.find("simple") != std::string::npos && id.find("flower") == std::string::npos;
}
}  // namespace

// ---- cannons ----

std::vector<Cell*> CannonFireState::GetCellsInDirection(Board& board, Cell& cell, Direction direction) {
    std::vector<Cell*> line;
    std::int32_t dx = 0, dy = 0;
    Direction near, far;
    switch (direction) {
        case Direction::Top:
            dy = 1, near = Direction::Bottom, far = Direction::Top;
            break;
        case Direction::Bottom:
            dy = -1, near = Direction::Top, far = Direction::Bottom;
            break;
        case Direction::Left:
            dx = -1, near = Direction::Right, far = Direction::Left;
            break;
        case Direction::Right:
            dx = 1, near = Direction::Left, far = Direction::Right;
            break;
        default:
            return line;
    }
    for (Point p(cell.position.x + dx, cell.position.y + dy); board.IsInBounds(p);
         p = Point(p.x + dx, p.y + dy)) {
        Cell* c = board.CellAt(p);
        if (c->IsLocked(ActionType::BlockCannon, near)) break;
        line.push_back(c);
        if (c->IsLocked(ActionType::BlockCannon, far)) break;
    }
    return line;
}

void CannonFireState::OnEnter() {
    FlagState::OnEnter();
    cannons.clear();
    std::vector<Cell*> cells;
    // Most boards hold no cannon: then the walk would find none.
    const std::int32_t columns = Cells::CellContext::Holding<CannonModule>() > 0 ? Width() : 0;
    for (std::int32_t x = 0; x < columns; ++x)
        for (std::int32_t y = 0; y < Height(); ++y) {
            Cell* c = CellAt(x, y);
            if (!c || c->IsLocked(ActionType::HitBlock, Direction::Center)) continue;
            if (auto* cannon = c->GetModule<CannonModule>()) {
                cannon->SetCells(GetCellsInDirection(board(), *c, cannon->direction));
                cannons.push_back(cannon);
                cells.push_back(c);
            }
        }
    if (cannons.empty()) {
        _finished = true;
        return;
    }
    _visit.DisconnectAll();
    cannonFireCounter = static_cast<std::int32_t>(cannons.size());
    for (std::size_t i = 0; i < cannons.size(); ++i)
        BehaviourBridge::FireCannon(board(), *cells[i], *cannons[i], Platform::Guarded(_visit, [this] {
            if (cannonFireCounter-- == 1) _finished = true;
        }));
}

// ---- flowers ----

namespace {
// The flower kind of a stage. A board without view data knows no kind beyond the level's own,
// and a flower spread as "None" would leave a kindless block behind, so the stage's own kind
// stands in.
BlockType FlowerStageType(Board& board, BlockColor stage) {
    BlockType known = BehaviourBridge::BlockTypeByIdAndColor(board, BlockIDs::flower, stage);
    return known == BlockType::None() ? BlockType(BlockIDs::flower, stage) : known;
}
}  // namespace

std::vector<Cell*> FlowerState::GetTwoFlowerTarget() {
    std::vector<Cell*> chosen;
    auto take = [&](Cell* c) {
        c->IsCached = true;
        tempPosition = c->position;
        chosen.push_back(c);
    };
    auto usable = [&](Cell* c) { return !c->IsCached && !(c->position == tempPosition); };
    auto noExtras = [](Cell* c) {
        return !c->Contains<GrassModule>() && !c->Contains<WoodIronModule>() && !c->Contains<CannonModule>();
    };
    for (int pass = 0; pass < 3 && chosen.size() < 2; ++pass) {
        for (Cell* c : _simpleCacheBlockCells) {
            if (chosen.size() >= 2) break;
            if (!usable(c)) continue;
            auto* block = c->GetModule<BlockModule>();
            bool ok = false;
            if (pass == 0)
                ok = !block && c->IsEmptyCell() && !c->IsLocked(ActionType::Move, Direction::Center) &&
                     !c->Contains<CannonModule>() && !c->Contains<ParquetModule>();
            else
                ok = block && IsSimpleNonFlower(*block) && !block->IsJumbo && noExtras(c) &&
                     (pass == 2 || c->IsEmptyCell());
            if (ok) take(c);
        }
    }
    return chosen;
}

void FlowerState::OnEnter() {
    FlagState::OnEnter();
    hasAnyFlowersHit = 0;
    _flights = 0;
    _clears = 0;
    _painted = false;
    hit_FlowerCells.clear();
    _simpleCacheBlockCells.clear();
    finalResultToPaint.clear();
    _visit.DisconnectAll();
    ForEachPlayable([&](Cell& c) {
        // The cell's own flag first: most cells were not hit.
        if (c.HitType == HitType::None || c.IsLocked(ActionType::HitBlock, Direction::Center)) return;
        auto* block = c.GetModule<BlockModule>();
        if (block && block->blockType.IdIs("flower")) {
            hit_FlowerCells.push_back(&c);
            ++hasAnyFlowersHit;
        }
    });
    if (hit_FlowerCells.empty()) {
        _finished = true;
        return;
    }
    // Only the flowers' targets read the marks and the list: most turns hit no flower.
    ForEachPlayable([&](Cell& c) {
        c.IsCached = false;
        _simpleCacheBlockCells.push_back(&c);
    });
    auto cleared = Platform::Guarded<BaseModule*>(_visit, [this](BaseModule*) { OnClearDone(); });
    auto landed = Platform::Guarded(_visit, [this] { OnFlightLanded(); });
    // Everything is counted before any completion can report, so an instant view cannot end the
    // state half-way.
    ++_clears;
    ++_flights;
    for (Cell* flower : hit_FlowerCells) {
        auto* block = flower->GetModule<BlockModule>();
        if (!block) continue;
        const BlockColor stage = block->blockType.color;
        if (stage == BlockColor::Green || stage == BlockColor::Red) {
            const BlockType next =
                FlowerStageType(board(), stage == BlockColor::Green ? BlockColor::Red : BlockColor::None);
            auto targets = GetTwoFlowerTarget();
            auto* paint = FindPaint(finalResultToPaint, next);
            paint->insert(paint->end(), targets.begin(), targets.end());
            _flights += static_cast<std::int32_t>(targets.size());
            ++_clears;
            for (Cell* t : targets) {
                if (_boardView)
                    _boardView->PlayFlowerBlockEffect(flower->position, t->position, next, landed);
                else
                    landed();
            }
            std::int32_t damage = 1;
            flower->ClearBlock(damage, HitType::Direct, cleared);
        } else if (stage == BlockColor::None) {
            ++_clears;
            std::int32_t damage = 1;
            flower->Selected_ClearBlock(damage, HitType::Direct, cleared);
        }
    }
    OnFlightLanded();
    OnClearDone();
}

void FlowerState::OnFlightLanded() {
    if (_flights > 0) --_flights;
    CheckDone();
}

void FlowerState::OnClearDone() {
    if (_clears > 0) --_clears;
    if (hasAnyFlowersHit > 0) --hasAnyFlowersHit;
    CheckDone();
}

void FlowerState::CheckDone() {
    // The paint runs once, after the last flight; the state ends when the clears are done too.
    if (_flights == 0 && !_painted) {
        _painted = true;
        if (!finalResultToPaint.empty()) ChangeTargetBlockColor();
    }
    if (_flights == 0 && _clears == 0) _finished = true;
}

void FlowerState::ChangeTargetBlockColor() {
    for (auto& [type, cells] : finalResultToPaint)
        for (Cell* c : cells) {
            if (auto* block = c->GetModule<BlockModule>())
                block->ChangeType(type);
            else
                BehaviourBridge::CreateBlock(board(), *c, FlowerStageType(board(), type.color), false);
        }
    View::BoardViewServices::PlayAudio("bucket-splash-onboard");
}

// ---- locks ----

void LockState::OnEnter() {
    FlagState::OnEnter();
    clearedModule = 0;
    _visit.DisconnectAll();
    const std::vector<Cell*> quests = QuestGiver::LockQuests();
    ++clearedModule;  // held while the clears start
    for (Cell* cell : quests) {
        auto* quest = cell ? cell->GetModule<LockQuestModule>() : nullptr;
        if (!quest || quest->Count != 0) continue;
        ++clearedModule;
        std::int32_t damage = 10;
        auto opened = Platform::Guarded<BaseModule*>(_visit, [this, cell, quest](BaseModule*) {
            for (Cell* lockCell : quest->Cells)
                if (auto lock = lockCell ? lockCell->RemoveModule<LockModule>() : nullptr) {
                    std::int32_t d = 10;
                    lock->Clear(*lockCell, d, HitType::Direct, nullptr);
                }
            auto keep = cell->RemoveModule<LockQuestModule>();
            QuestGiver::RemoveLockQuest(cell);
            if (--clearedModule == 0) _finished = true;
        });
        quest->Clear(*cell, damage, HitType::Direct, opened);
    }
    if (--clearedModule == 0) _finished = true;
}

// ---- sofas ----

void ClearSofas::OnEnter() {
    FlagState::OnEnter();
    _finished = true;
    auto& sofas = board().GetSofaList();
    sofas.erase(std::remove_if(sofas.begin(), sofas.end(),
                               [&](const auto& sofa) {
                                   return sofa && BehaviourBridge::SofaShouldClear(board(), *sofa);
                               }),
                sofas.end());
}

// ---- buckets ----

std::vector<Cell*> ActiveBucketsState::GetRandomFreeBlocks(std::int32_t count, BlockColor color) {
    std::vector<Cell*> candidates;
    ForEachPlayable([&](Cell& c) {
        if (c.IsLocked(ActionType::Move, Direction::Center)) return;
        auto* b = c.GetModule<BlockModule>();
        if (!b || !IsSimpleNonFlower(*b) || b->IsJumbo || b->blockType.color == color) return;
        if (std::find(coloredCells.begin(), coloredCells.end(), &c) != coloredCells.end()) return;
        candidates.push_back(&c);
    });
    std::vector<Cell*> result;
    for (std::int32_t i = 0; i < count && !candidates.empty(); ++i) {
        const auto n = static_cast<std::int32_t>(candidates.size());
        // The upper bound is exclusive, so the last candidate comes only when it is alone.
        const std::int32_t index = n > 1 ? _rand->Next(0, n - 1) : 0;
        Cell* c = candidates[static_cast<std::size_t>(index)];
        result.push_back(c);
        coloredCells.push_back(c);
        candidates.erase(candidates.begin() + index);
    }
    return result;
}

void ActiveBucketsState::OnEnter() {
    FlagState::OnEnter();
    coloredCells.clear();
    finalResultToPaint.clear();
    effectMoveCount = 0;
    if (!_initialized) {
        _initialized = true;
        ForEachPlayable([&](Cell& c) {
            if (c.Contains<BucketModule>()) allBuckets.push_back(&c);
        });
    }
    _visit.DisconnectAll();
    auto landed = Platform::Guarded(_visit, [this] {
        if (effectMoveCount-- == 1) {
            for (auto& [type, cells] : finalResultToPaint)
                for (Cell* c : cells)
                    if (auto* b = c->GetModule<BlockModule>()) b->ChangeType(type);
            _finished = true;
            View::BoardViewServices::PlayAudio("bucket-splash-onboard");
        }
    });
    ++effectMoveCount;  // held while the splashes start
    bool any = false;
    for (Cell* cell : allBuckets) {
        auto* bucket = cell->GetModule<BucketModule>();
        if (!bucket || cell->Contains<GrassModule>() || !bucket->IsActive) continue;
        const BlockType next = BehaviourBridge::BlockTypeByIdAndColor(board(), "simple", bucket->color);
        auto targets = GetRandomFreeBlocks(4, bucket->color);
        effectMoveCount += static_cast<std::int32_t>(targets.size());
        auto* paint = FindPaint(finalResultToPaint, next);
        paint->insert(paint->end(), targets.begin(), targets.end());
        any = any || !targets.empty();
        bucket->IsActive = false;
        for (Cell* t : targets) {
            if (_boardView)
                _boardView->PlayBucketBlockEffect(cell->position, t->position, next, landed);
            else
                landed();
        }
    }
    if (!any) {
        effectMoveCount = 0;
        _finished = true;
        return;
    }
    landed();
}

// ---- iron walls ----

void ClearIronWalls::OnEnter() {
    FlagState::OnEnter();
    _counter = 0;
    _visit.DisconnectAll();
    ++_counter;
    const std::int32_t columns = Cells::CellContext::Holding<IronWallModule>() > 0 ? Width() : 0;
    for (std::int32_t x = 0; x < columns; ++x)
        for (std::int32_t y = 0; y < Height(); ++y) {
            Cell* c = CellAt(x, y);
            auto* wall = c ? c->GetModule<IronWallModule>() : nullptr;
            if (!wall) continue;
            ++_counter;
            std::int32_t damage = 1;
            auto cleared = Platform::Guarded<BaseModule*>(_visit, [this](BaseModule*) {
                if (_counter-- == 1) _finished = true;
            });
            wall->Clear(*c, damage, HitType::Direct, cleared);
            if (BehaviourBridge::IronWallBroken(*c, *wall)) c->RemoveModule<IronWallModule>();
        }
    if (_counter-- == 1) _finished = true;
}

// ---- candles ----

void CandleState::OnEnter() {
    FlagState::OnEnter();
    if (!_initialized) {
        _initialized = true;
        for (std::int32_t x = 0; x < Width(); ++x)
            for (std::int32_t y = 0; y < Height(); ++y)
                if (Cell* c = CellAt(x, y))
                    if (auto* candle = c->GetModule<CandleModule>()) allCandles.emplace_back(c, candle);
    }
    const bool allLit = !allCandles.empty() && std::all_of(allCandles.begin(), allCandles.end(),
                                                           [](const auto& e) { return e.second->active; });
    if (!allLit) {
        _finished = true;
        return;
    }
    _visit.DisconnectAll();
    totalCandles = static_cast<std::int32_t>(allCandles.size()) + 1;  // held while the clears start
    for (auto& [cell, candle] : allCandles) candle->ReadyToClear = true;
    auto candles = std::move(allCandles);
    allCandles.clear();
    for (auto& [cell, candle] : candles) {
        cell->Hit(HitType::Direct, 1);
        cell->Clear(Platform::Guarded<Cell*>(_visit, [this](Cell*) {
            if (totalCandles-- == 1) _finished = true;
        }));
    }
    View::BoardViewServices::PlayAudio("candle-clear");
    if (totalCandles-- == 1) _finished = true;
}

// ---- clear flags ----

void ClearFlagsState::OnEnter() {
    FlagState::OnEnter();
    ForEachPlayable([](Cell& c) { c.ClearFlags(); });
    board().MatchInfos().clear();
    board().GetBoosterInfo().clear();
    _finished = true;
}

// ---- meters ----

void MeterState::OnEnter() {
    FlagState::OnEnter();
    if (!initialized) {
        initialized = true;
        hasAnyMeters = QuestGiver::IsInQuest("meter");
        for (std::int32_t x = 0; x < Width(); ++x)
            for (std::int32_t y = 0; y < Height(); ++y)
                if (Cell* c = CellAt(x, y); c && c->Contains<MeterSpawnerModule>())
                    meterSpawnerCells.push_back(c);
    }
    if (!hasAnyMeters) {
        _finished = true;
        return;
    }
    updatingMeterCounter = 0;
    meterCells.clear();
    ForEachPlayable([&](Cell& c) {
        if (auto* b = c.GetModule<BlockModule>(); b && b->blockType.IdIs("meter")) meterCells.push_back(&c);
    });
    _visit.DisconnectAll();
    ++updatingMeterCounter;  // held while the climbs start
    bool anyClimb = false;
    for (Cell* c : meterCells) {
        if (c->IsLocked(ActionType::Move, Direction::Top)) continue;
        Cell* above = CellAt(c->position.x, c->position.y + 1);
        if (!above) continue;
        auto* meter = c->GetModule<BlockModule>();
        auto* other = above->GetModule<BlockModule>();
        if (!meter || !other || other->blockType.IdIs("meter")) continue;
        if (above->IsLocked(ActionType::Swap, Direction::Bottom)) continue;
        ++updatingMeterCounter;
        anyClimb = true;
        meter->PlayMeterEffect(Platform::Guarded(_visit, [this, c, above] {
            c->ExchangeBlocks(*above);
            auto* up = above->GetModule<BlockModule>();
            auto* down = c->GetModule<BlockModule>();
            ++updatingMeterCounter;  // the first animation
            auto first = Platform::Guarded(_visit, [this] { --updatingMeterCounter; });
            auto second = Platform::Guarded(_visit, [this] {
                if (updatingMeterCounter-- == 1) SpawnMeter();
            });
            if (up)
                up->MoveTo(above->position, first, false);
            else
                first();
            if (down)
                down->MoveTo(c->position, second, false);
            else
                second();
        }));
    }
    if (anyClimb) View::BoardViewServices::PlayAudio("meter-sfx");
    if (updatingMeterCounter-- == 1) SpawnMeter();
}

void MeterState::SpawnMeter() {
    const double r = _random->NextDouble();
    if (r > 0.5 && static_cast<std::int32_t>(meterCells.size()) < QuestGiver::GetMaxCount("meter")) {
        std::vector<Cell*> spawners = meterSpawnerCells;
        for (std::size_t i = spawners.size(); i > 1; --i)
            std::swap(spawners[i - 1],
                      spawners[static_cast<std::size_t>(_random->Next(static_cast<std::int32_t>(i)))]);
        for (Cell* c : spawners) {
            auto* b = c->GetModule<BlockModule>();
            if (!b || b->blockType.IdIs("meter") || c->IsLocked(ActionType::Spawn, Direction::Center))
                continue;
            const BlockColor colour = b->blockType.color;
            std::int32_t damage = 10;
            c->ClearBlock(damage, HitType::Direct, nullptr);
            if (auto left = c->RemoveBlock()) left->Dispose();
            BehaviourBridge::CreateBlock(board(), *c, BlockType("meter", colour), false);
            break;
        }
    }
    _finished = true;
}

}  // namespace Quillmoor::Match3::BoardStates
