#pragma once
// How an online board is fitted to its playable cells. The server's level configuration may
// carry a "playableMask" (columns of booleans, x the column, y the row from the bottom):
//   OnlineMatch3BoardFramer   - points the match camera at the playable cells and sizes it so
//                               they fit between the head-up display and the footer
//   OnlineMatch3BoardViewClip - tells the board view which cells to hide: those the level record
//                               hides and those outside the mask
// Both are stateless. Board sides from the server are read through ReadBoardSide: anything
// outside 1 ... LevelLoader::kMaxSide counts as absent, so a hostile size never reaches a loop.

#include <cstdint>
#include <optional>
#include <string_view>

#include "match3/level/board_data.h"
#include "online/online_json.h"
#include "online/presentation/online_board_view.h"

namespace Quillmoor::Platform {
class Camera;
}

namespace Quillmoor::Online {

// The configuration's "width" or "height" when it is an integer in 1 ... 32, else none.
std::optional<std::int32_t> ReadBoardSide(const Json* config, std::string_view key);

class OnlineMatch3BoardFramer {
public:
    static constexpr float ViewPaddingCells = 0.75f;
    static constexpr float HudTopFraction = 0.22f;
    static constexpr float FooterFraction = 0.14f;

    // Nothing when any argument is missing.
    static void FramePlayableBoard(Platform::Camera* camera, const IOnlineBoardView* boardView, const Json* levelConfig);
    // The bounding box of the true entries of the columns present (up to width); false when
    // there is none, the mask is missing or empty, or the width is not positive.
    static bool TryGetPlayableBounds(const Json* mask, std::int32_t width, std::int32_t height, std::int32_t& minX,
                                     std::int32_t& maxX, std::int32_t& minY, std::int32_t& maxY);
    // Outside the grid: false. A missing or empty mask, or one with another column count than
    // the width: true. A column that is not an array or is too short, or an entry that is not a
    // boolean: false.
    static bool IsCellPlayable(const Json* mask, std::int32_t width, std::int32_t height, std::int32_t x,
                               std::int32_t y);
};

class OnlineMatch3BoardViewClip {
public:
    // A level board with a positive size replaces width and height. Nothing without a board
    // view or with a size that is not positive.
    static void Apply(IOnlineBoardView* boardView, const Json* mask, std::int32_t width, std::int32_t height,
                      const Match3::BoardData* boardData);
    // Whether the level record shows the cell: all shown without a record or cells, nothing
    // outside the size, an index past the list shown.
    static bool IsCellVisibleFromBoardData(const Match3::BoardData* boardData, std::int32_t x, std::int32_t y,
                                           std::int32_t width, std::int32_t height);
};

}  // namespace Quillmoor::Online
