#pragma once
// Small playable levels for the board-machine tests: a layout of letters with the level's
// colours, goals and moves, played through the level player.

#include <memory>
#include <string>
#include <vector>

#include "match3/editor/level_player.h"
#include "match3/puzzle/quest_giver.h"
#include "support/match3/level_builder.h"
#include "support/match3/match3_test.h"
#include "support/match3/recording_views.h"

namespace Quillmoor::Match3::Testing {

inline std::shared_ptr<View::BlockViewData> ViewEntry(const BlockType& t) {
    auto e = std::make_shared<View::BlockViewData>();
    e->blockType = t;
    e->sprite = t.ToString();
    return e;
}

// A goal of blocks of one kind.
inline std::shared_ptr<View::QuestViewData> BlockGoal(const BlockType& t, std::int32_t count) {
    auto g = std::make_shared<View::BlockQuestView>();
    g->blockViewData = ViewEntry(t);
    g->count = count;
    return g;
}

inline std::shared_ptr<View::QuestViewData> ColourGoal(BlockColor c, std::int32_t count) {
    return BlockGoal(LevelBuilder::Simple(c), count);
}

// A goal of cell contents, named by the tile id their cleared modules report.
inline std::shared_ptr<View::QuestViewData> CellGoal(const std::string& tile, std::int32_t count) {
    auto g = std::make_shared<View::CellQuestView>();
    g->tileName = tile;
    g->count = count;
    return g;
}

// A level from rows (top row first) with simple blocks of the given colours.
inline std::unique_ptr<BoardData> MakeLevel(const std::vector<std::string>& rows,
                                            const std::vector<BlockColor>& colours,
                                            std::vector<std::shared_ptr<View::QuestViewData>> goals,
                                            std::int32_t moves) {
    auto builder = LevelBuilder::FromRows(rows);
    // New blocks come in over the top row.
    const auto height = static_cast<std::int32_t>(rows.size());
    for (std::int32_t x = 0; x < static_cast<std::int32_t>(rows.front().size()); ++x)
        if (rows.front()[static_cast<std::size_t>(x)] != '#')
            builder.Add<Cells::Modules::SpawnerModule>(x, height - 1);
    auto data = builder.Build();
    for (auto c : colours) data->blockTypes.push_back(ViewEntry(LevelBuilder::Simple(c)));
    data->questData.questDatas = std::move(goals);
    data->questData.totalMoves = moves;
    return data;
}

inline const std::vector<BlockColor>& FourColours() {
    static const std::vector<BlockColor> c{BlockColor::Red, BlockColor::Green, BlockColor::Cyan,
                                           BlockColor::Purple};
    return c;
}

// A board view whose entries match the level, so the block factory knows every kind.
inline void FillViewData(RecordingBoardView& view, const BoardData& level) {
    view.viewData.blockViewData.blockViewDatas = level.blockTypes;
}

}  // namespace Quillmoor::Match3::Testing
