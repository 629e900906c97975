#pragma once
// A board with recording views and a fixed seed for the behaviour tests: block kinds of the
// level, spawners over columns, and a text dump of the board to compare runs.

#include "match3/behaviours/block_factory.h"
#include "match3/behaviours/board_flow.h"
#include "match3/behaviours/create_behaviour.h"
#include "match3/behaviours/fall_behaviour.h"
#include "match3/board/board.h"
#include "match3/boosters/booster_activation_service.h"
#include "match3/cells/cell.h"
#include "support/match3/level_builder.h"
#include "support/match3/match3_test.h"
#include "support/match3/recording_views.h"

#include <memory>
#include <string>
#include <vector>

namespace Quillmoor::Match3::Testing {

class BehaviourTest : public Match3Test {
protected:
    static std::vector<BlockColor> FourColours() {
        return {BlockColor::Red, BlockColor::Green, BlockColor::Cyan, BlockColor::Purple};
    }

    // The level's kinds become simple blocks of these colours, known to the view data too.
    Board& Make(LevelBuilder& builder, std::vector<BlockColor> colours = FourColours(), std::int32_t seed = 7) {
        data = builder.Build();
        for (auto c : colours) {
            auto entry = std::make_shared<View::BlockViewData>();
            entry->blockType = LevelBuilder::Simple(c);
            data->blockTypes.push_back(entry);
            view.viewData.blockViewData.blockViewDatas.push_back(entry);
        }
        board = std::make_unique<Board>(*data, &view);
        board->Random().Reseed(seed);
        return *board;
    }

    // A spawner in a hole above each listed column of the top row.
    static void SpawnersOnTop(LevelBuilder& b, std::int32_t height, const std::vector<std::int32_t>& columns) {
        for (auto x : columns) {
            b.Hole(x, height - 1);
            b.Add<Cells::Modules::SpawnerModule>(x, height - 1)->Setup("spawner");
        }
    }

    Cells::Cell& At(std::int32_t x, std::int32_t y) { return *board->CellAt(x, y); }

    // One letter per cell, rows from the top: the block's colour initial, '*' a booster, '.' empty.
    std::string Dump() const {
        std::string out;
        for (std::int32_t y = board->Height() - 1; y >= 0; --y) {
            for (std::int32_t x = 0; x < board->Width(); ++x) {
                auto* c = board->CellAt(x, y);
                if (c->Contains<Cells::Modules::BoosterModule>()) out += '*';
                else if (auto* b = c->GetModule<Cells::Modules::BlockModule>())
                    out += ToString(b->blockType.color).substr(0, 1);
                else out += c->IsVisible ? '.' : ' ';
            }
            out += '\n';
        }
        return out;
    }

    RecordingBoardView view;
    RecordingBoardServices services;
    std::unique_ptr<BoardData> data;
    std::unique_ptr<Board> board;
};

}  // namespace Quillmoor::Match3::Testing
