#pragma once
// One step of a board tutorial, on the step's root object: its arrow tiles become the only
// swaps the player may make while it is shown; it animates its dialog in and tells its owner
// when it is done. InputHandler relays block swap requests.

#include <functional>
#include <string>
#include <vector>

#include "match3/cells/enums.h"
#include "match3/cells/point.h"
#include "platform/scene/component.h"
#include "platform/util/event.h"

namespace Quillmoor::Platform {
class Tilemap;
class SceneObject;
}  // namespace Quillmoor::Platform
namespace Quillmoor::Match3::Cells::Modules {
class BlockModule;
}

namespace Quillmoor::Match3 {

struct ValidMove {
    Cells::Point Position;
    Match3::Direction Direction = Match3::Direction::None;
};

class BoardTutorial : public Platform::Component {
public:
    static constexpr float CharacterDialogBounceDurarion = 0.4f;
    static constexpr float CharacterDialogBouncePower = 1.5f;

    // Where the step's start and completion are recorded: (event, step name). The game's
    // telemetry installs itself here; nothing is recorded without it.
    static std::function<void(const std::string&, const std::string&)>& Telemetry();

    std::function<void()> OnHide;
    bool HideByFall = true;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void SetData(Cells::Point boardOffset, std::int32_t width, std::int32_t height);
    bool IsValidSwap(Cells::Point pos, Direction direction) const;
    void Hide();

    const std::vector<ValidMove>& ValidMoves() const { return validMoves; }
    static Platform::SceneObject* FindDeepChild(Platform::SceneObject& parent, const std::string& name);

private:
    void EaseInCharacterDialog();
    void TemporaryHideTutorial();
    void RecordCompletion();
    void Finish();

    Platform::Tilemap* _tileMap = nullptr;
    std::vector<ValidMove> validMoves;
    Cells::Point _boardOffset;
    bool _fallCompleted = false;
    bool _swapStarted = false;
    bool _telemetryStarted = false;
    bool _telemetryCompleted = false;
    Platform::ConnectionBag _connections;
};

class InputHandler {
public:
    static Platform::Event<Cells::Modules::BlockModule*, Direction>& SwapBlock() {
        static Platform::Event<Cells::Modules::BlockModule*, Direction> e;
        return e;
    }
    static void OnSwapBlock(Cells::Modules::BlockModule* block, Direction direction) {
        if (!SwapBlock().Empty()) SwapBlock().Raise(block, direction);
    }
};

}  // namespace Quillmoor::Match3
