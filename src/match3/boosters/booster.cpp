#include "match3/boosters/booster.h"

#include "match3/board/board.h"
#include "match3/board/match_info.h"
#include "match3/cells/cell.h"
#include "match3/puzzle/quest_giver.h"
#include "match3/views/i_board_view.h"

#include <algorithm>
#include <array>

namespace Quillmoor::Match3 {

using Cells::Cell;
using Cells::Point;
using namespace Cells::Modules;

// ---- shared ----

Cell* Booster::CellAt(Point p) const { return board ? board->CellAt(p) : nullptr; }

void Booster::PlayParquetSound() const { View::BoardViewServices::PlayAudio("parquet"); }

void Booster::HitCell(Cell* cell, BoosterType boosterType, std::int32_t hitDamage) {
    if (!cell) return;
    if (auto* booster = cell->GetModule<BoosterModule>()) {
        if (booster->LifecycleState == BoosterLifecycleState::PendingActivation) return;
        if (cell->HitType == HitType::None) {
            cell->MarkHitByBoosterChain();
            // A booster that is firing keeps its type (and its behaviour, which may be this one).
            if ((boosterType == BoosterType::Horizontal || boosterType == BoosterType::Vertical ||
                 boosterType == BoosterType::Cross) &&
                booster->CanInteract() && !booster->IsActive)
                booster->UpdateBoosterType(boosterType, cell->position);
        }
    }
    cell->Hit(HitType::Direct, hitDamage);
}

void Booster::HitListed(const std::vector<Point>& points, BoosterType type) {
    if (!board) return;
    MatchInfo record;
    record.OriginCell = CellAt(pos);
    record.matchType = MatchType::Booster;
    for (Point p : points) {
        Cell* cell = CellAt(p);
        if (!cell) continue;
        HitCell(cell, type, damage);
        record.MatchedCells.push_back(cell);
    }
    board->MatchInfos().push_back(std::move(record));
}

std::unique_ptr<Booster> MakeBooster(BoosterType type, Board* board, Point origin, std::int32_t damage,
                                     const BlockType& rainbowTarget) {
    switch (type) {
        case BoosterType::Horizontal: return std::make_unique<HorizontalBooster>(board, origin, damage);
        case BoosterType::Vertical: return std::make_unique<VerticalBooster>(board, origin, damage);
        case BoosterType::Square: return std::make_unique<SquareBooster>(board, origin, damage);
        case BoosterType::Cross: return std::make_unique<CrossBooster>(board, origin, damage);
        case BoosterType::Rainbow: return std::make_unique<RainbowBooster>(board, origin, damage, rainbowTarget);
        case BoosterType::Explosion:
        case BoosterType::Bomb: return std::make_unique<JumboBooster>(board, origin, damage);
        default: return nullptr;
    }
}

// ---- lines ----

std::vector<Point> HorizontalBooster::GetCellPositions() {
    std::vector<Point> points;
    if (!board) return points;
    for (std::int32_t x = 0; x < board->Width(); ++x) points.emplace_back(x, pos.y);
    return points;
}

std::vector<Point> VerticalBooster::GetCellPositions() {
    std::vector<Point> points;
    if (!board) return points;
    for (std::int32_t y = 0; y < board->Height(); ++y) points.emplace_back(pos.x, y);
    return points;
}

void LineBooster::Activate() {
    if (cellPoints.empty()) cellPoints = GetCellPositions();
    UpdateAffectedParquets();
    HitListed(cellPoints, _isHorizontal ? BoosterType::Horizontal : BoosterType::Vertical);
}

void LineBooster::UpdateAffectedParquets() {
    if (!board) return;
    auto line = GetCellPositions();  // increasing order along the line
    auto coord = [this](Point p) { return _isHorizontal ? p.x : p.y; };
    const std::int32_t origin = _isHorizontal ? pos.x : pos.y;
    Cell* originCell = CellAt(pos);
    if (originCell && originCell->CanDistributeparquet()) {
        PlayParquetSound();
        for (Point p : line)
            if (Cell* c = CellAt(p)) c->MarkForParquet();
        return;
    }
    std::int32_t lower = -1, higher = -1;
    for (Point p : line) {
        Cell* c = CellAt(p);
        if (!c || !c->CanDistributeparquet()) continue;
        if (coord(p) < origin) lower = coord(p);        // the nearest below the origin
        else if (coord(p) > origin) higher = coord(p);  // the farthest above it
    }
    if (lower < 0 && higher < 0) return;
    PlayParquetSound();
    for (Point p : line) {
        Cell* c = CellAt(p);
        if (!c) continue;
        if ((higher >= 0 && coord(p) > higher) || (lower >= 0 && coord(p) < lower)) c->MarkForParquet();
    }
}

// ---- cross ----

CrossBooster::CrossBooster(Board* board, Point origin, std::int32_t damage)
    : Booster(board, origin, damage), _horizontal(board, origin, damage), _vertical(board, origin, damage) {}

void CrossBooster::Activate() {
    _horizontal.board = _vertical.board = board;
    _horizontal.Activate();
    _vertical.Activate();
}

std::vector<Point> CrossBooster::GetCellPositions() {
    _horizontal.board = _vertical.board = board;
    auto points = _horizontal.GetCellPositions();
    auto column = _vertical.GetCellPositions();
    points.insert(points.end(), column.begin(), column.end());
    return points;
}

// ---- jumbo ----

void JumboBooster::AddCellPoint(std::vector<Point>& points, Point p) const {
    if (p == pos || !board || !board->IsInBounds(p)) return;
    points.push_back(p);
}

std::vector<Point> JumboBooster::GetCellPositions() {
    std::vector<Point> points;
    for (std::int32_t x = pos.x - 2; x <= pos.x + 2; ++x) AddCellPoint(points, Point(x, pos.y));
    for (std::int32_t y = pos.y - 2; y <= pos.y + 2; ++y) AddCellPoint(points, Point(pos.x, y));
    for (auto [dx, dy] : std::array<std::pair<int, int>, 4>{{{-1, -1}, {-1, 1}, {1, -1}, {1, 1}}})
        AddCellPoint(points, Point(pos.x + dx, pos.y + dy));
    cellPoints = points;
    return points;
}

void JumboBooster::Activate() {
    if (cellPoints.empty()) GetCellPositions();
    UpdateAffectedParquets();
    HitListed(cellPoints, BoosterType::Explosion);
}

BlockType JumboBooster::GetBlockType() {
    Cell* c = CellAt(pos);
    return c ? c->GetBlockType() : BlockType::None();
}

void JumboBooster::UpdateAffectedParquets() {
    auto points = cellPoints.empty() ? GetCellPositions() : cellPoints;
    bool any = false;
    for (Point p : points)
        if (Cell* c = CellAt(p); c && c->CanDistributeparquet()) any = true;
    if (!any) return;
    PlayParquetSound();
    for (Point p : points)
        if (Cell* c = CellAt(p)) c->MarkForParquet();
}

// ---- square ----

std::vector<Point> SquareBooster::GetCellPositions() {
    if (questPositions.empty()) {
        Point p = QuestGiver::GetQuestPos();
        if (p != Point::None()) questPositions = {p};
    }
    return questPositions;
}

void SquareBooster::Activate() {
    if (questPositions.empty()) GetCellPositions();
    UpdateAffectedParquets();
    HitListed(questPositions, BoosterType::Square);
}

void SquareBooster::UpdateAffectedParquets() {
    Cell* origin = CellAt(pos);
    if (!origin || !origin->CanDistributeparquet()) return;
    PlayParquetSound();
    for (Point p : questPositions)
        if (Cell* c = CellAt(p)) c->MarkForParquet();
}

// ---- rainbow ----

RainbowBooster::RainbowBooster(Board* board, Point origin, std::int32_t damage, BlockType forcedTarget)
    : Booster(board, origin, damage), _forcedTarget(std::move(forcedTarget)), _blockType(BlockType::None()) {
    TrailID = "trail";
    _cells.reserve(10);
}

bool RainbowBooster::HasTarget(const BlockType& type) {
    if (type == BlockType::None()) return false;
    return type.id && !type.id->empty() && *type.id != BlockIDs::None;
}

bool RainbowBooster::IsColorFamilyId(const std::string& id) {
    return id == BlockIDs::Simple || id == BlockIDs::Meter || id == BlockIDs::Box;
}

bool RainbowBooster::ShouldHit(const BlockType& target, const BlockType& candidate) {
    if (!HasTarget(target) || !HasTarget(candidate)) return false;
    if (target.color != BlockColor::None && IsColorFamilyId(target.IdOrEmpty()) &&
        IsColorFamilyId(candidate.IdOrEmpty()) && target.color == candidate.color)
        return true;
    return target == candidate;
}

BlockType RainbowBooster::ResolveTarget(const Board* board, const Cell* origin, const BlockType& stored) {
    if (HasTarget(stored)) return stored;
    if (!origin) return FindMostCommonMatchableType(board);
    BlockType previous = origin->GetPreviousBlockType();
    if (HasTarget(previous) && previous.IdOrEmpty().find(BlockIDs::Box) != std::string::npos) return previous;
    BlockType current = origin->GetBlockType();
    if (HasTarget(current)) return current;
    if (origin->Contains<BoosterModule>() && HasTarget(previous)) return previous;
    return FindMostCommonMatchableType(board);
}

BlockType RainbowBooster::FindMostCommonMatchableType(const Board* board) {
    if (!board || board->Width() <= 0 || board->Height() <= 0) return BlockType::None();
    std::vector<BlockType> types;
    for (std::int32_t x = 0; x < board->Width(); ++x)
        for (std::int32_t y = 0; y < board->Height(); ++y)
            if (auto* block = board->CellAt(x, y)->GetModule<BlockModule>()) types.push_back(block->blockType);
    return FindMostCommonMatchableType(types);
}

BlockType RainbowBooster::FindMostCommonMatchableType(const std::vector<BlockType>& types) {
    std::array<std::int32_t, 7> counts{};
    for (auto& t : types)
        if (t.color != BlockColor::None && IsColorFamilyId(t.IdOrEmpty()))
            counts[static_cast<std::size_t>(t.color)] += 1;
    std::size_t best = 0;
    for (std::size_t c = 1; c < counts.size(); ++c)
        if (counts[c] > 0 && (best == 0 || counts[c] > counts[best])) best = c;
    if (best == 0) return BlockType::None();
    return BlockType(BlockIDs::Simple, static_cast<BlockColor>(best));
}

void RainbowBooster::GetCells() {
    if (!board) return;
    BlockType target = _forcedTarget;
    Cell* origin = CellAt(pos);
    if (!HasTarget(target) && origin)
        if (auto* module = origin->GetModule<BoosterModule>()) target = module->TargetBlockType;
    target = ResolveTarget(board, origin, target);
    for (std::int32_t x = 0; x < board->Width(); ++x)
        for (std::int32_t y = 0; y < board->Height(); ++y) {
            Cell* c = board->CellAt(x, y);
            if (auto* block = c->GetModule<BlockModule>(); block && ShouldHit(target, block->blockType))
                _cells.push_back(c);
        }
    _blockType = target;
}

std::vector<Point> RainbowBooster::GetCellPositions() {
    if (_cells.empty()) GetCells();
    std::vector<Point> points;
    points.reserve(_cells.size());
    for (Cell* c : _cells) points.push_back(c->position);
    return points;
}

void RainbowBooster::Activate() {
    GetCells();
    UpdateAffectedParquets();
    if (!HasTarget(_blockType)) return;
    std::vector<Point> points;
    for (Cell* c : _cells) points.push_back(c->position);
    HitListed(points, BoosterType::Rainbow);
}

void RainbowBooster::UpdateAffectedParquets() {
    Cell* origin = CellAt(pos);
    if (!origin || !origin->CanDistributeparquet()) return;
    PlayParquetSound();
    for (Cell* c : _cells) c->MarkForParquet();
}

}  // namespace Quillmoor::Match3
