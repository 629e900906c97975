#pragma once
// FramedOnlineBoard: the online board as a match shows it, for frame tests and benchmarks on a
// running headless engine: the puzzle camera, a drawn board view, a session controller on a
// recording socket with its level board and a turn overlay. A snapshot of the "online_mask"
// level (9 x 9, columns 2 ... 6 and rows 1 ... 7 playable) makes the controller build, frame
// and clip the board over the arena background; its blocks are spawned from the snapshot.
// The scene objects belong to the engine's scene.

#include <cstdint>
#include <memory>

#include "online/online_json.h"

namespace Quillmoor::Platform {
class Camera;
}
namespace Quillmoor::Match3::View::Drawn {
class BoardView;
}

namespace Quillmoor::Online {
class DrawnOnlineBoardView;
class OnlineMatch3BoardTurnOverlay;
class OnlineMatch3Controller;
class OnlineMatch3LevelBoard;
}  // namespace Quillmoor::Online

namespace Quillmoor::Online::Testing {

class RecordingMatchNetworkClient;

struct FramedOnlineBoard {
    static constexpr std::int32_t MinX = 2, MaxX = 6, MinY = 1, MaxY = 7;

    FramedOnlineBoard();
    ~FramedOnlineBoard();

    // The level configuration the server sends for the masked level.
    static Json MaskedLevelConfig();
    // A playing "state_sync" of that level whose every playable cell holds a block.
    static Json Snapshot(std::int32_t version = 1);

    void Sync(const Json& snapshot);
    // Shows the turn overlay over the playable cells (built on first use).
    void ShowOverlay(bool visible);

    Platform::Camera* camera = nullptr;
    Match3::View::Drawn::BoardView* drawn = nullptr;
    std::shared_ptr<DrawnOnlineBoardView> view;
    std::shared_ptr<RecordingMatchNetworkClient> network;
    OnlineMatch3Controller* controller = nullptr;
    OnlineMatch3LevelBoard* level = nullptr;
    OnlineMatch3BoardTurnOverlay* overlay = nullptr;
};

}  // namespace Quillmoor::Online::Testing
