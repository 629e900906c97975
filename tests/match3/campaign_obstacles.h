#pragma once
// The campaign's locks, iron walls, cannons, sofas and parquet: their rows and how each is laid.
// These obstacles are laid as a whole (a lock region with its key, a fence of walls, sofas with
// their covers), not cell by cell.

#include <memory>

#include "campaign_levels.h"
#include "states_fixture.h"

namespace Quillmoor::Match3::Testing {

inline std::vector<CampaignLevel> ObstacleRows() {
    using C = BlockColor;
    using F = CampaignFeature;
    return {
        // Locks over glass: collecting the key colour opens them (option: how many to collect).
        {7, 7, 4, {}, 0, F::Lock, 5, 1, {"BoardTutorials/Lock-1", "BoardTutorials/Lock-2"}, 8},
        {8, 8, 4, {}, 0, F::Lock, 6, 1, {}, 12},
        // Iron walls between floor cells: hit both sides in one move to break one.
        {7, 7, 4, {}, 0, F::IronWall, 4, 1, {"BoardTutorials/IronWall-1", "BoardTutorials/IronWall-2"}},
        {8, 8, 4, {{C::Cyan, 10}}, 0, F::IronWall, 6, 1},
        // Cannons on the floor fire up their column before each turn, doubling goal blocks.
        {7, 7, 4, {{C::Red, 24}}, 0, F::Cannon, 2, 1, {"BoardTutorials/Cannon-1", "BoardTutorials/Cannon-2"}},
        {8, 8, 5, {{C::Green, 20}, {C::Yellow, 20}}, 0, F::Cannon, 3},
        // Sofas under glass come free once every glass over them is broken (count: sofas).
        {7, 7, 4, {}, 0, F::Sofa, 1, 1, {"BoardTutorials/Sofa-1", "BoardTutorials/Sofa-2"}},
        {8, 8, 4, {}, 0, F::Sofa, 2},
        // Parquet spreads over every cell of a match that touches it (option: cells to cover).
        {7, 7, 4, {}, 0, F::Parquet, 3, 1, {"BoardTutorials/Parquet-1", "BoardTutorials/Parquet-2"}, 12},
        {8, 8, 5, {}, 0, F::Parquet, 2, 1, {}, 20},
    };
}

namespace CampaignObstacle {

inline BlockColor KeyColour(const CampaignLevel&) { return kCampaignColours[0]; }

inline Restriction Cover(ActionType locked, HitType hits, std::int32_t health, std::int32_t order) {
    Restriction r;
    r.locks = std::vector<Match3::Lock>{{locked, Direction::All}};
    r.hitType = hits;
    r.health = health;
    r.order = order;
    return r;
}

// The sofas' top-left cells: 2 by 2 sofas on the floor, from the sides inwards.
inline std::vector<Cells::Point> SofaCorners(const CampaignLevel& spec) {
    std::vector<Cells::Point> at;
    for (std::int32_t i = 0; i < spec.featureCount; ++i)
        at.emplace_back(i % 2 == 0 ? 1 + (i / 2) * 3 : spec.width - 3 - (i / 2) * 3, 1);
    return at;
}

}  // namespace CampaignObstacle

// Lays the level's obstacles; false when its kind is not one of these.
inline bool LayObstacles(const CampaignLevel& spec, LevelBuilder& b) {
    using namespace CampaignObstacle;
    const auto cells = FeatureCells(spec);
    switch (spec.feature) {
        case CampaignFeature::Lock:
            // A block and glass under every lock (nothing falls into a locked cell); the first
            // cell carries the key with its count.
            for (std::size_t i = 0; i < cells.size(); ++i) {
                b.Block(cells[i].x, cells[i].y,
                        LevelBuilder::Simple(kCampaignColours[(cells[i].x + 2 * cells[i].y) % spec.colours]));
                AddCover<Cells::Modules::GlassModule>(b, cells[i], "glass1", EditorLayer().glass, UnderBlock(1));
                const Restriction lock = Cover(ActionType::Swap | ActionType::Move | ActionType::Match |
                                                   ActionType::HitBlock,
                                               HitType::Direct | HitType::Indirect, 1, 10);
                if (i == 0) {
                    // Its colour and count come from the level's lock-goal pair.
                    AddCover<Cells::Modules::LockQuestModule>(b, cells[i], "lock-goal", EditorLayer().lockQuest, lock);
                } else {
                    AddCover<Cells::Modules::LockModule>(b, cells[i], "lock-tile", EditorLayer().lock, lock)->color =
                        KeyColour(spec);
                }
            }
            return true;
        case CampaignFeature::IronWall:
            // A wall on the right side of each cell: no swap across it.
            for (auto p : cells) {
                auto* wall = b.Add<Cells::Modules::IronWallModule>(p.x, p.y);
                Restriction r;
                r.locks = std::vector<Match3::Lock>{{ActionType::Swap, Direction::Right}};
                r.hitType = HitType::Direct;
                r.health = spec.health;
                r.order = 11;
                wall->Restriction = r;
                wall->Setup("iron-wall" + std::to_string(spec.health));
                wall->layerName = EditorLayer().ironWall.Name();
                wall->order = EditorLayer().ironWall.Order();
            }
            return true;
        case CampaignFeature::Cannon:
            // On the floor, spread over the middle columns.
            for (std::int32_t i = 0; i < spec.featureCount; ++i) {
                const std::int32_t x = (i + 1) * spec.width / (spec.featureCount + 1);
                auto* cannon = b.Add<Cells::Modules::CannonModule>(x, 0);
                cannon->direction = Direction::Top;
                cannon->Setup("cannon");
                cannon->order = EditorLayer().cannon.Order();
            }
            return true;
        case CampaignFeature::Sofa:
            for (auto corner : SofaCorners(spec))
                for (std::int32_t dx = 0; dx < 2; ++dx)
                    for (std::int32_t dy = 0; dy < 2; ++dy)
                        AddCover<Cells::Modules::GlassModule>(
                            b, {corner.x + dx, corner.y - dy}, "glass1", EditorLayer().glass,
                            [] {
                                Restriction r = UnderBlock(1);
                                r.locks = std::vector<Match3::Lock>{{ActionType::Collect, Direction::Center}};
                                return r;
                            }());
            return true;
        case CampaignFeature::Parquet:
            for (auto p : cells) {
                auto* parquet = b.Add<Cells::Modules::ParquetModule>(p.x, p.y);
                parquet->Setup("parquet");
                parquet->layerName = EditorLayer().parquet.Name();
            }
            return true;
        default:
            return false;
    }
}

// What the built level still needs once its cells are laid: the lock's key, the sofas.
inline void FinishObstacles(const CampaignLevel& spec, BoardData& data) {
    using namespace CampaignObstacle;
    if (spec.feature == CampaignFeature::Lock) {
        LockQuestPair key;
        key.position = FeatureCells(spec).front();
        key.color = KeyColour(spec);
        key.count = spec.option;
        data.lockQuestPairs.push_back(key);
    }
    if (spec.feature == CampaignFeature::Sofa) {
        data.sofaList.emplace();
        for (auto corner : SofaCorners(spec)) {
            auto sofa = std::make_shared<BoardModules::SofaModule>();
            sofa->position = corner;
            sofa->size = Cells::Point(2, 2);
            sofa->Setup("sofa_square");
            sofa->layerName = EditorLayer().sofa.Name();
            sofa->order = EditorLayer().sofa.Order();
            data.sofaList->push_back(sofa);
        }
    }
}

// The goal the level's obstacles make, if any.
inline std::shared_ptr<View::QuestViewData> ObstacleGoal(const CampaignLevel& spec) {
    const auto laid = static_cast<std::int32_t>(FeatureCells(spec).size());
    switch (spec.feature) {
        case CampaignFeature::Lock:
            return CellGoal("glass1", laid);  // the glass the locks keep
        case CampaignFeature::IronWall:
            return CellGoal("iron-wall1", laid);
        case CampaignFeature::Sofa:
            return CellGoal("sofa_square", spec.featureCount);
        case CampaignFeature::Parquet:
            return CellGoal("parquet", spec.option);
        default:
            return nullptr;  // cannons only help the colour goals
    }
}

}  // namespace Quillmoor::Match3::Testing
