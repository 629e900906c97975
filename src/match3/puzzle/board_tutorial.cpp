/*
 * Runs one tutorial step, from reading its arrow tiles to telling its owner that it is over.
 * SetData turns the tiles into the list that IsValidSwap checks, and needs Awake to have found the
 * tilemap. While enabled, a step with HideByFall listens to the swap and fall states; other steps
 * end on a direct call to Hide. Both ways lead through Finish, which records the completion and
 * then calls OnHide.
 */
#include "match3/puzzle/board_tutorial.h"

#include <deque>

#include "match3/states/fall_state.h"
#include "match3/states/swap_state.h"
#include "platform/render/tilemap.h"
#include "platform/scene/scene_object.h"
#include "platform/tween/shortcuts.h"

namespace Quillmoor::Match3 {

std::function<void(const std::string&, const std::string&)>& BoardTutorial::Telemetry() {
    static std::function<void(const std::string&, const std::string&)> sink;
    return sink;
}

void BoardTutorial::Awake() {
    _tileMap = sceneObject().GetComponentInChildren<Platform::Tilemap>(true);
}

void BoardTutorial::OnEnable() {
    if (!HideByFall) return;
    _connections.Add(BoardStates::SwapState::ExitState().Subscribe([this] { TemporaryHideTutorial(); }));
    _connections.Add(BoardStates::FallState::FallComplete().Subscribe([this] {
        _fallCompleted = true;
        _swapStarted = false;
        Hide();
    }));
    _connections.Add(BoardStates::SwapState::EnterState().Subscribe([this] {
        _swapStarted = true;
        Hide();
    }));
}

void BoardTutorial::OnDisable() {
    _connections.DisconnectAll();
}

void BoardTutorial::SetData(Cells::Point boardOffset, std::int32_t width, std::int32_t height) {
    // The flag is set even without a telemetry sink and keeps a repeated SetData from reporting a
    // second start. RecordCompletion relies on it too.
    if (!_telemetryStarted) {
        _telemetryStarted = true;
        if (Telemetry()) Telemetry()("tutorial_started", sceneObject().name());
    }
    // Done before the tilemap test, so a step without arrows still shows its dialog.
    EaseInCharacterDialog();
    _boardOffset = boardOffset;
    if (!_tileMap) return;
    for (std::int32_t i = 0; i < width; ++i)
        for (std::int32_t j = 0; j < height; ++j) {
            const Platform::Vector3Int at{i + boardOffset.x, j + boardOffset.y, 0};
            auto tile = _tileMap->GetTile(at);
            if (!tile) continue;
            Direction d = Direction::None;
            if (tile->name.find("left") != std::string::npos)
                d = Direction::Left;
            else if (tile->name.find("right") != std::string::npos)
                d = Direction::Right;
            else if (tile->name.find("up") != std::string::npos)
                d = Direction::Top;
            else if (tile->name.find("down") != std::string::npos)
                d = Direction::Bottom;
            if (d == Direction::None) continue;  // not an arrow: it stays
            // Moves are kept in board cells, without the offset: with an offset of (-4, -3) the
            // tile at (-2, -1) becomes cell (2, 2).
            validMoves.push_back(ValidMove{Cells::Point(i, j), d});
            _tileMap->SetTile(at, nullptr);
        }
}

// Both cell and direction must match. An arrow at (2, 3) pointing right does not allow the swap of
// (3, 3) to the left, though it would exchange the same two cells.
bool BoardTutorial::IsValidSwap(Cells::Point pos, Direction direction) const {
    for (const auto& m : validMoves)
        if (m.Position == pos && m.Direction == direction) return true;
    return false;
}

void BoardTutorial::Hide() {
    if (HideByFall) {
        if (!(_swapStarted && _fallCompleted)) return;
        _swapStarted = false;
        _fallCompleted = false;
    }
    Finish();
}

void BoardTutorial::Finish() {
    RecordCompletion();
    // The callback is moved out first because the owner may clear or replace OnHide while it runs,
    // which would destroy the function being executed. It also makes OnHide fire once at most.
    if (auto hide = std::move(OnHide)) {
        OnHide = nullptr;
        hide();
    }
}

// Scaling to zero instead of deactivating keeps the subscriptions, which OnDisable would drop.
void BoardTutorial::TemporaryHideTutorial() {
    sceneObject().SetLocalScale(Platform::Vector3{0, 0, 0});
}

void BoardTutorial::RecordCompletion() {
    if (!_telemetryStarted || _telemetryCompleted) return;
    _telemetryCompleted = true;
    if (Telemetry()) Telemetry()("tutorial_completed", sceneObject().name());
}

// Searches level by level from the parent itself, so of several equal names the one nearest the
// root wins.
Platform::SceneObject* BoardTutorial::FindDeepChild(Platform::SceneObject& parent, const std::string& name) {
    std::deque<Platform::SceneObject*> queue{&parent};
    while (!queue.empty()) {
        Platform::SceneObject* o = queue.front();
        queue.pop_front();
        if (o->name() == name) return o;
        for (std::size_t i = 0; i < o->childCount(); ++i) queue.push_back(&o->GetChild(i));
    }
    return nullptr;
}

void BoardTutorial::EaseInCharacterDialog() {
    Platform::SceneObject* frame = FindDeepChild(sceneObject(), "dialog-frame");
    if (!frame) return;
    // The button is moved under the frame before the frame shrinks, so that both grow together.
    if (Platform::SceneObject* ok = FindDeepChild(sceneObject(), "ok-button")) ok->SetParent(frame);
    // The designed scale must be read before it is set to zero, as it is the target of the tween.
    const Platform::Vector3 scale = frame->localScale();
    frame->SetLocalScale(Platform::Vector3{0, 0, 0});
    Platform::Tweens::Scale(*frame, scale, CharacterDialogBounceDurarion)
        .SetEase(Platform::Ease::OutBack, CharacterDialogBouncePower);
}

}  // namespace Quillmoor::Match3
