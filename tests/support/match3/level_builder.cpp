/*
 * Creates a full grid of visible cells up front, then changes those cells in place. FromRows turns
 * each letter into a call to Hole, Booster or Block, and these reach their cell through At, which
 * relies on the row-by-row order the constructor laid down. Build passes the finished grid on as
 * BoardData.
 */
#include "support/match3/level_builder.h"

#include <stdexcept>

namespace Quillmoor::Match3::Testing {

using namespace Cells::Modules;

LevelBuilder::LevelBuilder(std::int32_t width, std::int32_t height) : width_(width), height_(height) {
    for (std::int32_t i = 0; i < width * height; ++i) {
        auto cell = std::make_shared<Cells::Cell>();
        // Cells run left to right and then up by y: in a grid 3 wide, index 7 lands at (1, 2).
        cell->position = Cells::Point(i % width, i / width);
        auto* visible = cell->AddModule<VisibleModule>();
        visible->Setup("background-tile");
        cell->IsVisible = true;
        cells_.push_back(cell);
    }
}

LevelBuilder LevelBuilder::FromRows(const std::vector<std::string>& rows) {
    const auto height = static_cast<std::int32_t>(rows.size());
    // The first row sets the width, and an empty list makes a 0 by 0 level. A later row that is
    // shorter throws from at(x) below, while extra letters in a longer one are ignored.
    const auto width = height ? static_cast<std::int32_t>(rows[0].size()) : 0;
    LevelBuilder b(width, height);
    for (std::int32_t row = 0; row < height; ++row) {
        // Text runs from the top down but y grows upwards, so with 3 rows the first one becomes y
        // = 2 and the last y = 0.
        const std::int32_t y = height - 1 - row;
        for (std::int32_t x = 0; x < width; ++x) {
            char c = rows[row].at(x);
            // Accepts both cases, as the meter and simple-block branches share it. None doubles as
            // the sign that a letter is no colour.
            auto colour = [](char ch) {
                switch (ch) {
                    case 'R': case 'r': return BlockColor::Red;
                    case 'G': case 'g': return BlockColor::Green;
                    case 'C': case 'c': return BlockColor::Cyan;
                    case 'P': case 'p': return BlockColor::Purple;
                    case 'Y': case 'y': return BlockColor::Yellow;
                    case 'O': case 'o': return BlockColor::Orange;
                    default: return BlockColor::None;
                }
            };
            switch (c) {
                case '.': break;
                case '#': b.Hole(x, y); break;
                case 'H': b.Booster(x, y, BoosterType::Horizontal); break;
                case 'V': b.Booster(x, y, BoosterType::Vertical); break;
                case 'S': b.Booster(x, y, BoosterType::Square); break;
                case 'X': b.Booster(x, y, BoosterType::Cross); break;
                case 'W': b.Booster(x, y, BoosterType::Rainbow); break;
                case 'B': b.Block(x, y, BlockType(BlockIDs::Box, BlockColor::None)); break;
                case 'r': case 'g': case 'c': case 'p': case 'y': case 'o':
                    b.Block(x, y, BlockType(BlockIDs::Meter, colour(c)));
                    break;
                default:
                    // Lower-case colours were taken by the meter case, so what arrives here is an
                    // upper-case colour or a letter with no meaning.
                    if (colour(c) == BlockColor::None) throw std::invalid_argument(std::string("unknown cell letter ") + c);
                    b.Block(x, y, Simple(colour(c)));
            }
        }
    }
    return b;
}

// The range check covers the combined index, not x by itself, so x must stay below the width: in a
// grid 3 wide, At(3, 0) answers the cell at (0, 1).
Cells::Cell& LevelBuilder::At(std::int32_t x, std::int32_t y) { return *cells_.at(static_cast<std::size_t>(width_ * y + x)); }

// The block is set up in full before the cell receives it. The returned pointer does not own the
// block and is good for as long as the cell keeps it.
BlockModule* LevelBuilder::Block(std::int32_t x, std::int32_t y, const BlockType& type, ActionType refused) {
    auto block = std::make_shared<BlockModule>();
    block->Setup(type);
    block->restrictionType = refused;
    BlockModule* raw = block.get();
    At(x, y).AddBlock(block);
    return raw;
}

BoosterModule* LevelBuilder::Booster(std::int32_t x, std::int32_t y, BoosterType type) {
    auto* booster = At(x, y).AddModule<BoosterModule>();
    booster->SetData(type, At(x, y).position, false, nullptr, false, false);
    return booster;
}

// Undoes both halves of what the constructor did for visibility, the module and the flag. Blocks
// or boosters put in the cell earlier are not removed.
void LevelBuilder::Hole(std::int32_t x, std::int32_t y) {
    auto& cell = At(x, y);
    cell.RemoveModule<VisibleModule>();
    cell.IsVisible = false;
}

// The cells are shared, not cloned: a later change through the builder shows in data already
// built, and two calls give levels made of the same cells.
std::unique_ptr<BoardData> LevelBuilder::Build() {
    auto data = std::make_unique<BoardData>();
    data->width = width_;
    data->height = height_;
    data->cells = cells_;
    data->sofaList = SofaList{};
    return data;
}

}  // namespace Quillmoor::Match3::Testing
