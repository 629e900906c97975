#pragma once
// The campaign's flowers, boxes, gnomes, saucers and plants: their rows and how each is laid.
// Jumbo blocks have no rows: a level record keeps a block's kind and refusals but not its jumbo
// mark, so only the pre-level jumbo power-up brings them to the board.

#include <memory>

#include "campaign_levels.h"
#include "states_fixture.h"

namespace Quillmoor::Match3::Testing {

inline std::vector<CampaignLevel> BlockKindRows() {
    using C = BlockColor;
    using F = CampaignFeature;
    return {
        // Flowers: a match beside one spreads it to two cells a stage further, green to red to
        // colourless; a colourless flower hit goes for good (option 1: laid green, else red).
        {7, 7, 4, {}, 0, F::Flower, 2, 1, {"BoardTutorials/Flower-1", "BoardTutorials/Flower-2"}},
        {8, 8, 4, {}, 0, F::Flower, 2, 1, {}, 1},
        // Boxes fall with the colours; three matched together open into a block of the goal's colour.
        {7, 7, 4, {{C::Red, 12}}, 0, F::Box, 4, 1, {"BoardTutorials/Box-1", "BoardTutorials/Box-2"}},
        {8, 8, 4, {{C::Green, 18}}, 0, F::Box, 6},
        // Gnomes wait in crates; a match beside the crate breaks it and the gnome leaves.
        {7, 7, 4, {}, 0, F::Gnome, 3, 1, {"BoardTutorials/Gnome-1", "BoardTutorials/Gnome-2"}},
        {8, 8, 5, {}, 0, F::Gnome, 6, 2},
        // Saucers break when a match is made beside them.
        {7, 7, 4, {}, 0, F::Nalbaki, 4, 1, {"BoardTutorials/Nalbaki-1", "BoardTutorials/Nalbaki-2"}},
        {8, 8, 4, {}, 0, F::Nalbaki, 6},
        // Plants come down their column and leave through the exit at its floor.
        {7, 7, 4, {}, 0, F::Plant, 2, 1, {"BoardTutorials/Plant-1", "BoardTutorials/Plant-2"}},
        {8, 8, 4, {}, 0, F::Plant, 3},
    };
}

namespace CampaignBlockKind {

inline BlockType Flower(BlockColor stage) { return BlockType(BlockIDs::flower, stage); }
inline BlockType Box() { return BlockType(BlockIDs::Box, BlockColor::None); }

// What a box opens into: a block of the level's first goal colour.
inline BlockColor BoxContent(const CampaignLevel& spec) {
    return spec.goals.empty() ? kCampaignColours[0] : spec.goals.front().first;
}

// Where a plant starts: high in its column, a few falls above the exit.
inline std::int32_t PlantRow(const CampaignLevel& spec) { return spec.height - 3; }

}  // namespace CampaignBlockKind

// Lays one special block at p; false when the level's kind is not one of these.
inline bool LayBlockKind(const CampaignLevel& spec, Cells::Point p, LevelBuilder& b) {
    using namespace CampaignBlockKind;
    switch (spec.feature) {
        case CampaignFeature::Flower:
            // Flowers never match; they wait where they are laid until a match beside them.
            b.Block(p.x, p.y, Flower(spec.option == 1 ? BlockColor::Green : BlockColor::Red),
                    ActionType::Match | ActionType::Swap);
            return true;
        case CampaignFeature::Box:
            // Every third floor cell is left to the colours, so no three boxes start in a line.
            if (p.x % 3 != 0) b.Block(p.x, p.y, Box());
            return true;
        case CampaignFeature::Gnome: {
            Restriction r;
            r.locks = std::vector<Match3::Lock>{
                {ActionType::Swap | ActionType::Move | ActionType::Match, Direction::All}};
            r.hitType = HitType::Direct | HitType::Indirect;
            r.health = spec.health;
            r.order = 9;
            AddCover<Cells::Modules::WoodIronModule>(b, p, "wood" + std::to_string(spec.health), EditorLayer().wood, r);
            b.Block(p.x, p.y, BlockType(BlockIDs::Gnome, BlockColor::None), ActionType::Match);
            return true;
        }
        case CampaignFeature::Nalbaki:
            b.Block(p.x, p.y, BlockType(BlockIDs::Nalbaki, BlockColor::None), ActionType::Match | ActionType::Swap);
            return true;
        case CampaignFeature::Plant:
            // An exit under the column, in place of its floor cell (as the editor lays one); a
            // plant above it leaves.
            b.Hole(p.x, 0);
            b.Add<Cells::Modules::ExitModule>(p.x, 0)->Setup("exit-tile");
            b.Block(p.x, PlantRow(spec), BlockType(BlockIDs::Plant, BlockColor::None),
                    ActionType::HitBlock | ActionType::Match);
            return true;
        default:
            return false;
    }
}

// What the built level still needs once its cells are laid: the box kind with what it opens into.
inline void FinishBlockKind(const CampaignLevel& spec, BoardData& data) {
    using namespace CampaignBlockKind;
    if (spec.feature == CampaignFeature::Box) {
        auto box = ViewEntry(Box());
        box->nestedBlockType = ViewEntry(LevelBuilder::Simple(BoxContent(spec)));
        data.blockTypes.push_back(box);
    }
}

// The goal the level's special blocks make, if any.
inline std::shared_ptr<View::QuestViewData> BlockKindGoal(const CampaignLevel& spec, std::int32_t count) {
    using namespace CampaignBlockKind;
    switch (spec.feature) {
        case CampaignFeature::Flower:
            // Each red flower ends as two colourless ones, each green one as four.
            return BlockGoal(Flower(BlockColor::None), count * (spec.option == 1 ? 4 : 2));
        case CampaignFeature::Gnome:
            return BlockGoal(BlockType(BlockIDs::Gnome, BlockColor::None), count);
        case CampaignFeature::Nalbaki:
            return BlockGoal(BlockType(BlockIDs::Nalbaki, BlockColor::None), count);
        case CampaignFeature::Plant:
            return BlockGoal(BlockType(BlockIDs::Plant, BlockColor::None), count);
        default:
            return nullptr;  // boxes only feed the colour goal
    }
}

}  // namespace Quillmoor::Match3::Testing
