/*
 * Writes each board operation as a line in the shared view log, so tests can compare the order of
 * calls as text. Effects finish through the shared queue, while the wait flag and the clip mask
 * are kept for tests to inspect.
 */
#include "support/online/recording_online_board_view.h"

namespace Quillmoor::Online::Testing {

void RecordingOnlineBoardView::PlayTravelEffect(Point origin, Point target, const std::string& id,
                                                Completion onClear) {
    Calls().Add("Board.PlayTravelEffect" + origin.ToString() + target.ToString() + id);
    // Without a callback nothing is queued, so the effect never counts as pending.
    if (onClear) Queue().Complete(std::move(onClear));
}

void RecordingOnlineBoardView::SetWaitForEffectVisualCompletion(bool wait) {
    waitForEffects = wait;
    Calls().Add(std::string("Board.SetWaitForEffectVisualCompletion(") + (wait ? "true" : "false") + ")");
}

void RecordingOnlineBoardView::ApplyPlayableClipMask(
    std::int32_t width, std::int32_t height, std::function<bool(std::int32_t, std::int32_t)> shouldMaskCell) {
    // The log holds just the size; the mask function is kept so that a test can ask it about
    // cells.
    Calls().Add("Board.ApplyPlayableClipMask(" + std::to_string(width) + "," + std::to_string(height) + ")");
    clipMask = std::move(shouldMaskCell);
}

void RecordingOnlineBoardView::ClearClipMask() {
    Calls().Add("Board.ClearClipMask");
    clipMask = nullptr;
}

void RecordingOnlineBoardView::PlayAudio(const std::string& clipName, float delaySeconds) {
    // The delay is not logged, but it is passed on to the services.
    Calls().Add("Board.PlayAudio(" + clipName + ")");
    Match3::View::BoardViewServices::PlayAudio(clipName, delaySeconds);
}

}  // namespace Quillmoor::Online::Testing
