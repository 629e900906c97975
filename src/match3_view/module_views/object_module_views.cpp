#include "match3_view/module_views/object_module_views.h"

#include "match3/modules/block_module.h"

namespace Quillmoor::Match3::View::Drawn {

namespace {
void Report(const ViewCompletion& done) {
    if (done) done();
}
}  // namespace

void ObjectModuleView::PlaceShellAt(Cells::Point cell) {
    Platform::SceneObject* shell = _shell.Get();
    if (shell && _layer) shell->SetPosition(_layer->CellToWorld(cell));
}

BlockModuleView::BlockModuleView(const Cells::Modules::BaseModule* module, const BlockViewDataBase* looks)
    : ObjectModuleView(module), blockViewData(looks) {
    if (auto* block = dynamic_cast<const Cells::Modules::BlockModule*>(module)) _blockType = block->blockType;
}

void BlockModuleView::SetShell(Platform::SceneObject* shell) { _shell = shell; }
void BlockModuleView::Clear(ViewCompletion onFinished) {
    if (_disposed) return;
    // The cleared piece leaves the board: its shell goes back to the layer.
    if (_layer) _layer->Clear(this);
    _shell.Reset();
    Report(onFinished);
}
void BlockModuleView::MoveTo(Cells::Point position, ViewCompletion onFinished, bool) {
    if (_disposed) return;
    PlaceShellAt(position);
    Report(onFinished);
}
void BlockModuleView::Fall(Cells::Point position, ViewCompletion onFinished, float) {
    if (_disposed) return;
    PlaceShellAt(position);
    Report(onFinished);
}
void BlockModuleView::Reshuffle(Cells::Point position, ViewCompletion onFinished) {
    if (_disposed) return;
    PlaceShellAt(position);
    Report(onFinished);
}
void BlockModuleView::SnapToCell(Cells::Point position) {
    if (!_disposed) PlaceShellAt(position);
}
void BlockModuleView::PlayMeterEffect(ViewCompletion onFinished) {
    if (!_disposed) Report(onFinished);
}
void BlockModuleView::Dispose() {
    if (_disposed) return;
    _disposed = true;
    ObjectModuleView::Dispose();
}

BoosterModuleView::BoosterModuleView(const Cells::Modules::BaseModule* module) : ObjectModuleView(module) {}
void BoosterModuleView::SetShell(Platform::SceneObject* shell) { _shell = shell; }
void BoosterModuleView::Clear(ViewCompletion onFinished) { Report(onFinished); }
void BoosterModuleView::Hit(const std::string&, Cells::Point, const std::vector<Cells::Point>&,
                            ViewCompletion onFinished) {
    Report(onFinished);
}
void BoosterModuleView::MoveTo(Cells::Point position, ViewCompletion onFinished, bool) {
    PlaceShellAt(position);
    Report(onFinished);
}

void BucketModuleView::Clear(ViewCompletion onFinished) { Report(onFinished); }
void FlowerModuleView::Clear(ViewCompletion onFinished) { Report(onFinished); }
void CandleModuleView::Clear(ViewCompletion onFinished) { Report(onFinished); }
void CannonModuleView::Clear(ViewCompletion onFinished) { Report(onFinished); }
void CannonModuleView::Fire(const std::vector<Cells::Cell*>& cells, std::function<void(Cells::Cell*)> perCell) {
    if (!perCell) return;
    for (auto* c : cells) perCell(c);
}
void CannonModuleView::ShowFireEnd(ViewCompletion onFinished) { Report(onFinished); }
void LockModuleQuestView::Clear(ViewCompletion onFinished) { Report(onFinished); }
void ExitModuleView::Clear(ViewCompletion onFinished) { Report(onFinished); }

}  // namespace Quillmoor::Match3::View::Drawn
