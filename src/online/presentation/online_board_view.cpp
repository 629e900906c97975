/*
 * Forwards board calls to a drawn view held by a Ref, which is asked again on each call because
 * the view may have been destroyed in between. With the view gone, queries give neutral values and
 * commands to it are dropped.
 */
#include "online/presentation/online_board_view.h"

#include "match3_view/board/board_view.h"

namespace Quillmoor::Online {

DrawnOnlineBoardView::DrawnOnlineBoardView(Match3::View::Drawn::BoardView& view) : _view(&view) {}

Match3::View::IBoardView* DrawnOnlineBoardView::Board() {
    return _view.Get();
}

void DrawnOnlineBoardView::PlayTravelEffect(Point origin, Point target, const std::string& id,
                                            Completion onClear) {
    // onClear is moved into the view's call or run here, never both.
    if (auto* view = _view.Get())
        view->PlayTravelEffect(origin, target, id, std::move(onClear));
    else if (onClear)
        onClear();
}

bool DrawnOnlineBoardView::HasPendingOnlineVisualEffects() {
    auto* view = _view.Get();
    // A destroyed view reports nothing pending, so a wait on this can end.
    return view && view->HasPendingOnlineVisualEffects();
}

void DrawnOnlineBoardView::SetWaitForEffectVisualCompletion(bool wait) {
    if (auto* view = _view.Get()) view->SetWaitForEffectVisualCompletion(wait);
}

void DrawnOnlineBoardView::ApplyPlayableClipMask(
    std::int32_t width, std::int32_t height, std::function<bool(std::int32_t, std::int32_t)> shouldMaskCell) {
    if (auto* view = _view.Get()) view->ApplyPlayableClipMask(width, height, std::move(shouldMaskCell));
}

void DrawnOnlineBoardView::ClearClipMask() {
    if (auto* view = _view.Get()) view->ClearClipMask();
}

Platform::Vector3 DrawnOnlineBoardView::CellToWorld(Point cell) const {
    auto* view = _view.Get();
    return view ? view->CellToWorld(cell) : Platform::Vector3{};
}

Platform::Vector2 DrawnOnlineBoardView::CellSize() const {
    auto* view = _view.Get();
    // The fallback is 1 by 1, not zero, so a caller can still divide by it.
    return view ? view->CellSize() : Platform::Vector2{1, 1};
}

void DrawnOnlineBoardView::PlayAudio(const std::string& clipName, float delaySeconds) {
    // A static call, so sounds do not depend on the view still being there.
    Match3::View::Drawn::BoardView::PlayAudio(clipName, delaySeconds);
}

}  // namespace Quillmoor::Online
