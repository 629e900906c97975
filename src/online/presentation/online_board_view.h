#pragma once
// IOnlineBoardView: what the view-only online board asks of the board's presentation beyond the
// engine's IBoardView (travel effects, the tracked online effects, the playable clip, cell
// geometry and the board's sounds). DrawnOnlineBoardView serves it from the drawn BoardView;
// tests serve it from recording views.

#include <cstdint>
#include <functional>
#include <string>

#include "match3/cells/point.h"
#include "match3/views/i_board_view.h"
#include "platform/scene/math_types.h"
#include "platform/scene/ref.h"

namespace Quillmoor::Match3::View::Drawn {
class BoardView;
}

namespace Quillmoor::Online {

class IOnlineBoardView {
public:
    using Completion = Match3::View::Completion;
    using Point = Match3::Cells::Point;

    virtual ~IOnlineBoardView() = default;
    // The engine's view of the same board; nullptr once it is gone.
    virtual Match3::View::IBoardView* Board() = 0;
    // An effect from one cell towards another; onClear when it has done its job (at once when
    // the effect is unknown).
    virtual void PlayTravelEffect(Point origin, Point target, const std::string& id, Completion onClear) = 0;
    virtual bool HasPendingOnlineVisualEffects() = 0;
    virtual void SetWaitForEffectVisualCompletion(bool wait) = 0;
    virtual void ApplyPlayableClipMask(std::int32_t width, std::int32_t height,
                                       std::function<bool(std::int32_t, std::int32_t)> shouldMaskCell) = 0;
    virtual void ClearClipMask() = 0;
    virtual Platform::Vector3 CellToWorld(Point cell) const = 0;
    virtual Platform::Vector2 CellSize() const = 0;
    virtual void PlayAudio(const std::string& clipName, float delaySeconds = 0) = 0;
};

// Over a drawn BoardView it does not own; once that view is destroyed every call does nothing
// (completions are still called, so a replay never hangs on a dead view).
class DrawnOnlineBoardView : public IOnlineBoardView {
public:
    explicit DrawnOnlineBoardView(Match3::View::Drawn::BoardView& view);

    Match3::View::IBoardView* Board() override;
    void PlayTravelEffect(Point origin, Point target, const std::string& id, Completion onClear) override;
    bool HasPendingOnlineVisualEffects() override;
    void SetWaitForEffectVisualCompletion(bool wait) override;
    void ApplyPlayableClipMask(std::int32_t width, std::int32_t height,
                               std::function<bool(std::int32_t, std::int32_t)> shouldMaskCell) override;
    void ClearClipMask() override;
    Platform::Vector3 CellToWorld(Point cell) const override;
    Platform::Vector2 CellSize() const override;
    void PlayAudio(const std::string& clipName, float delaySeconds = 0) override;

private:
    Platform::Ref<Match3::View::Drawn::BoardView> _view;
};

}  // namespace Quillmoor::Online
