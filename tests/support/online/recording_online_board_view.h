#pragma once
// RecordingOnlineBoardView: the recording board view with the online board's operations. Every
// call goes to the shared view log ("Board.PlayTravelEffect(3,3)(3,4)star-trail",
// "Board.PlayAudio(RainbowAction)", ...) and completes as the queue's mode says; sounds also go
// through the board view services, so a RecordingBoardServices hears them.

#include <cstdint>
#include <functional>
#include <string>

#include "online/presentation/online_board_view.h"
#include "support/match3/recording_views.h"

namespace Quillmoor::Online::Testing {

class RecordingOnlineBoardView : public Match3::Testing::RecordingBoardView, public IOnlineBoardView {
public:
    explicit RecordingOnlineBoardView(Match3::Testing::ViewEnv env = {})
        : RecordingBoardView(std::move(env)) {}

    Match3::View::IBoardView* Board() override { return this; }
    void PlayTravelEffect(Point origin, Point target, const std::string& id, Completion onClear) override;
    bool HasPendingOnlineVisualEffects() override { return Queue().Pending() > 0; }
    void SetWaitForEffectVisualCompletion(bool wait) override;
    void ApplyPlayableClipMask(std::int32_t width, std::int32_t height,
                               std::function<bool(std::int32_t, std::int32_t)> shouldMaskCell) override;
    void ClearClipMask() override;
    Platform::Vector3 CellToWorld(Point cell) const override {
        return {static_cast<float>(cell.x), static_cast<float>(cell.y), 0};
    }
    Platform::Vector2 CellSize() const override { return {1, 1}; }
    void PlayAudio(const std::string& clipName, float delaySeconds = 0) override;

    bool waitForEffects = false;
    // The last mask asked for; empty when cleared.
    std::function<bool(std::int32_t, std::int32_t)> clipMask;
};

}  // namespace Quillmoor::Online::Testing
