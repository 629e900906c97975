/*
 * Fits the camera to the playable part of the online board and hides the cells outside it. The
 * framer turns the level's mask into a bounding box and sets the camera's position and size from
 * it; the clip joins the same mask with the board data into one table of hidden cells for the
 * board view. The mask is indexed by column and then row, while the board data and the hidden
 * table run row by row.
 */
#include "online/presentation/online_board_framing.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "match3/cells/cell.h"
#include "match3/level/level_loader.h"
#include "online/online_log.h"
#include "platform/render/camera.h"
#include "platform/scene/scene_object.h"

namespace Quillmoor::Online {

using Match3::Cells::Point;

std::optional<std::int32_t> ReadBoardSide(const Json* config, std::string_view key) {
    if (!config) return std::nullopt;
    auto side = JsonRead::Int(*config, key);
    // A side out of range counts as missing and is not clamped, so the caller picks the fallback:
    // a width of 0 is framed as 8.
    if (!side || *side < 1 || *side > Match3::Level::LevelLoader::kMaxSide) return std::nullopt;
    return side;
}

namespace {
const Json* MaskOf(const Json* config) { return config ? JsonRead::Array(*config, "playableMask") : nullptr; }

std::string Fixed2(float v) {
    // Room for the longest finite float: 39 digits, a sign, the point, two decimals and the
    // terminator make 44.
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(v));
    return buffer;
}
}  // namespace

// ---- framing ----

void OnlineMatch3BoardFramer::FramePlayableBoard(Platform::Camera* camera, const IOnlineBoardView* boardView,
                                                 const Json* levelConfig) {
    if (!camera || !boardView || !levelConfig) return;
    const std::int32_t width = ReadBoardSide(levelConfig, "width").value_or(8);
    const std::int32_t height = ReadBoardSide(levelConfig, "height").value_or(8);
    // The offset goes only into the log line; the camera's place comes from CellToWorld.
    std::int32_t offsetX = 0, offsetY = 0;
    if (const Json* offset = JsonRead::Object(*levelConfig, "boardOffset")) {
        offsetX = JsonRead::Int(*offset, "x").value_or(0);
        offsetY = JsonRead::Int(*offset, "y").value_or(0);
    }
    std::int32_t minX, maxX, minY, maxY;
    // Without a single playable cell the whole grid is framed, which also replaces the extreme
    // values the failed call leaves in the outputs.
    if (!TryGetPlayableBounds(MaskOf(levelConfig), width, height, minX, maxX, minY, maxY)) {
        minX = minY = 0;
        maxX = width - 1;
        maxY = height - 1;
    }
    const Platform::Vector2 cell = boardView->CellSize();
    const Platform::Vector3 low = boardView->CellToWorld(Point(minX, minY));
    const Platform::Vector3 high = boardView->CellToWorld(Point(maxX, maxY));
    const float centreX = (low.x + high.x) / 2, centreY = (low.y + high.y) / 2;

    const float cols = static_cast<float>(maxX - minX + 1), rows = static_cast<float>(maxY - minY + 1);
    // The share of the view's height left for the board. The two fractions must add up to less
    // than 1, because the next line divides by it.
    const float usable = 1 - HudTopFraction - FooterFraction;
    // An orthographic size is half the view's height, hence half the rows plus a margin. Eight
    // rows of height 1 need 4.15 before the division.
    const float heightNeed = (cell.y * 0.15f + cell.y * rows * 0.5f) / usable;
    // Half the view's width is size times aspect, so the width is divided by the aspect; the floor
    // keeps an aspect of 0 from dividing by zero.
    const float widthNeed = (cell.x * ViewPaddingCells + cell.x * cols * 0.5f) / std::max(camera->aspect(), 0.01f);
    // The larger need wins, so the board fits in both directions.
    const float size = std::max(heightNeed, widthNeed);

    Platform::SceneObject& o = camera->sceneObject();
    // Raising the camera by 0.08 of the size shows the board a little lower, by 0.4 units at size
    // 5. Its depth is kept.
    o.SetPosition({centreX, centreY + 0.08f * size, o.position().z});
    camera->orthographicSize = size;

    OnlineLog::Info("Board framed: playable=(" + std::to_string(minX) + "," + std::to_string(minY) + ")-(" +
                    std::to_string(maxX) + "," + std::to_string(maxY) + ") offset=(" + std::to_string(offsetX) + "," +
                    std::to_string(offsetY) + ") center=(" + Fixed2(centreX) + "," + Fixed2(centreY) +
                    ") orthoSize=" + Fixed2(size));
}

bool OnlineMatch3BoardFramer::TryGetPlayableBounds(const Json* mask, std::int32_t width, std::int32_t height,
                                                   std::int32_t& minX, std::int32_t& maxX, std::int32_t& minY,
                                                   std::int32_t& maxY) {
    // Starts inverted so that the first playable cell sets all four bounds. A mask playable in
    // columns 2 to 5 and rows 1 to 6 gives 4 columns and 6 rows to the caller.
    minX = minY = std::numeric_limits<std::int32_t>::max();
    maxX = maxY = std::numeric_limits<std::int32_t>::min();
    if (!mask || !mask->is_array() || mask->empty() || width <= 0) return false;
    bool any = false;
    // Stops at the shorter of the width and the mask, so a short mask is still measured by the
    // columns it has.
    for (std::int32_t x = 0; x < width && static_cast<std::size_t>(x) < mask->size(); ++x) {
        const Json& column = (*mask)[static_cast<std::size_t>(x)];
        if (!column.is_array() || column.empty() || height <= 0) continue;
        for (std::int32_t y = 0; y < height && static_cast<std::size_t>(y) < column.size(); ++y) {
            const Json& entry = column[static_cast<std::size_t>(y)];
            // The type is tested before the value is read; a number such as 1 does not count as
            // playable.
            if (!entry.is_boolean() || !entry.get<bool>()) continue;
            any = true;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    return any;
}

bool OnlineMatch3BoardFramer::IsCellPlayable(const Json* mask, std::int32_t width, std::int32_t height,
                                             std::int32_t x, std::int32_t y) {
    if (x < 0 || x >= width || y < 0 || y >= height) return false;
    // A mask with a column count other than the width is ignored whole, and every cell of the grid
    // is playable. A short column is different: with 5 entries, row 4 is read and row 5 is not
    // playable.
    if (!mask || !mask->is_array() || mask->empty() || mask->size() != static_cast<std::size_t>(width)) return true;
    const Json& column = (*mask)[static_cast<std::size_t>(x)];
    if (!column.is_array() || column.size() < static_cast<std::size_t>(y) + 1) return false;
    const Json& entry = column[static_cast<std::size_t>(y)];
    return entry.is_boolean() && entry.get<bool>();
}

// ---- clipping ----

void OnlineMatch3BoardViewClip::Apply(IOnlineBoardView* boardView, const Json* mask, std::int32_t width,
                                      std::int32_t height, const Match3::BoardData* boardData) {
    // The board data's size replaces the passed one only when both sides are positive, and the
    // mask is then measured against that size.
    if (boardData && boardData->width > 0 && boardData->height > 0) {
        width = boardData->width;
        height = boardData->height;
    }
    if (!boardView || width <= 0 || height <= 0) return;
    // The board view refuses larger grids anyway; deciding the cells first keeps the rule free
    // of references to the mask and the record.
    if (width > Match3::Level::LevelLoader::kMaxSide || height > Match3::Level::LevelLoader::kMaxSide) return;
    std::vector<bool> hidden(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // A cell stays visible only if the board data and the mask both allow it.
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x)
            hidden[static_cast<std::size_t>(y * width + x)] =
                !IsCellVisibleFromBoardData(boardData, x, y, width, height) ||
                !OnlineMatch3BoardFramer::IsCellPlayable(mask, width, height, x, y);
    // The rule owns the table, so it keeps working after this call has returned.
    boardView->ApplyPlayableClipMask(width, height, [hidden = std::move(hidden), width, height](std::int32_t x,
                                                                                                std::int32_t y) {
        // Cells outside the grid are hidden, and the test keeps the index within the table.
        if (x < 0 || y < 0 || x >= width || y >= height) return true;
        return static_cast<bool>(hidden[static_cast<std::size_t>(y * width + x)]);
    });
}

bool OnlineMatch3BoardViewClip::IsCellVisibleFromBoardData(const Match3::BoardData* boardData, std::int32_t x,
                                                           std::int32_t y, std::int32_t width, std::int32_t height) {
    // Without cell data nothing is hidden here, which leaves the decision to the mask.
    if (!boardData || !boardData->cells || boardData->cells->empty()) return true;
    // Needed before the flat index: x equal to width would land on the first cell of the next row.
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    const std::size_t index = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
    const auto& cells = *boardData->cells;
    // A cell past the end of a short list is visible, but a null entry within it is hidden. With
    // 60 entries on an 8 by 8 board, (4,7) has index 60 and shows.
    if (index >= cells.size()) return true;
    return cells[index] && cells[index]->IsVisible;
}

}  // namespace Quillmoor::Online
