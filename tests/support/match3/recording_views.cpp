/*
 * Each view call first writes its text to the log and then, if it carries a completion, gives that
 * to the queue, whose mode decides when it runs. The board view creates cell views, and these
 * create module views through MakeRecordingView, passing the same environment down, so that one
 * log and one queue serve the whole board. The board services keep separate lists of sounds and
 * effects and finish effects through CompleteEffects instead of the queue.
 */
#include "support/match3/recording_views.h"

#include "match3/modules/block_module.h"
#include "match3/modules/booster_module.h"

#include <algorithm>

namespace Quillmoor::Match3::Testing {

void CompletionQueue::Complete(std::function<void()> done) {
    if (mode_ == CompletionMode::CannotPlay) {
        ++unplayed_;
        done();
    } else if (mode_ == CompletionMode::Immediate) {
        done();
    } else {
        // NextFrame and Manual are both stored here. They differ in which call the test uses to
        // release them, AdvanceFrame or CompleteNext.
        waiting_.push_back(std::move(done));
    }
}

void CompletionQueue::Kill() {
    // Set before the loop, so a completion that starts another animation has it reported at once
    // instead of queued. The mode stays CannotPlay until SetMode changes it.
    mode_ = CompletionMode::CannotPlay;
    while (!waiting_.empty()) {
        auto f = std::move(waiting_.front());
        // Taken off the queue before it runs, because the callback may use the queue itself.
        waiting_.pop_front();
        ++unplayed_;
        f();
    }
}

void CompletionQueue::AdvanceFrame() {
    // The batch is moved out first, so whatever these callbacks queue waits for the next frame:
    // with 2 waiting, and the first queueing another, 2 run and 1 stays pending.
    auto batch = std::move(waiting_);
    waiting_.clear();
    for (auto& f : batch) f();
}

bool CompletionQueue::CompleteNext() {
    if (waiting_.empty()) return false;
    auto f = std::move(waiting_.front());
    // Removed before the call, so a nested CompleteNext takes the following entry and not this one
    // again.
    waiting_.pop_front();
    f();
    return true;
}

// Also runs completions queued along the way, so it does not end if every callback queues a
// further one.
void CompletionQueue::CompleteAll() {
    while (CompleteNext()) {
    }
}

bool ViewLog::Has(const std::string& call) const { return Count(call) > 0; }
std::size_t ViewLog::Count(const std::string& call) const {
    // Compares the whole entry, prefix included: "Block.Clear" matches, "Clear" alone does not.
    return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), call));
}

// ---- block ----
void RecordingBlockView::Clear(View::ViewCompletion c) {
    // Logged before Done, as in the other animated calls: in Immediate mode the completion runs
    // inside Done, and what it logs must come after this entry.
    Log("Clear");
    Done(std::move(c));
}
void RecordingBlockView::MoveTo(Cells::Point p, View::ViewCompletion c, bool) {
    Log("MoveTo" + p.ToString());
    Done(std::move(c));
}
void RecordingBlockView::Fall(Cells::Point p, View::ViewCompletion c, float) {
    Log("Fall" + p.ToString());
    Done(std::move(c));
}
void RecordingBlockView::Reshuffle(Cells::Point p, View::ViewCompletion c) {
    Log("Reshuffle" + p.ToString());
    Done(std::move(c));
}
void RecordingBlockView::SetCount(std::int32_t n, BlockColor color) {
    Log("SetCount(" + std::to_string(n) + "," + ToString(color) + ")");
}
void RecordingBlockView::SuggestMove(Direction d, bool move) {
    Log("SuggestMove(" + ToString(d) + "," + (move ? "true" : "false") + ")");
}
void RecordingBlockView::PlayMeterEffect(View::ViewCompletion c) {
    Log("PlayMeterEffect");
    Done(std::move(c));
}

// ---- booster ----
void RecordingBoosterView::Hit(const std::string& trail, Cells::Point at, const std::vector<Cells::Point>&,
                               View::ViewCompletion c) {
    Log("Hit(" + trail + "," + at.ToString() + ")");
    Done(std::move(c));
}
void RecordingBoosterView::MoveTo(Cells::Point p, View::ViewCompletion c, bool) {
    Log("MoveTo" + p.ToString());
    Done(std::move(c));
}

// ---- obstacles ----
void RecordingObstacleView::SetHealth(BlockColor color, std::int32_t health, bool active) {
    Log("SetHealth(" + ToString(color) + "," + std::to_string(health) + "," + (active ? "true" : "false") + ")");
}
void RecordingObstacleView::Clear(View::ViewCompletion c) {
    Log("Clear");
    Done(std::move(c));
}
void RecordingObstacleView::Fire(const std::vector<Cells::Cell*>& cells, std::function<void(Cells::Cell*)> perCell) {
    Log("Fire(" + std::to_string(cells.size()) + ")");
    // Each cell gets its own completion, so in Manual mode a test can land the shots one by one.
    // The callback is copied into each, as it may run after Fire has returned; the cell is held by
    // plain pointer and must still exist by then.
    for (auto* c : cells) {
        if (!perCell) break;
        env_.queue->Complete([perCell, c] { perCell(c); });
    }
}
void RecordingObstacleView::ShowFireEnd(View::ViewCompletion c) {
    Log("ShowFireEnd");
    Done(std::move(c));
}
void RecordingObstacleView::Clear(Cells::Point p, View::ViewCompletion c) {
    // The position in the text is what tells this form from the Clear above, which logs the bare
    // word.
    Log("Clear" + p.ToString());
    Done(std::move(c));
}
void RecordingObstacleView::SetHealth(Cells::Point p, const std::string& id, std::int32_t health) {
    Log("SetHealth" + p.ToString() + id + "," + std::to_string(health));
}

// Blocks and boosters get views with fixed log names. Any other module gets the obstacle view with
// its own type as the name, so its entries start with that type.
std::shared_ptr<View::IModuleView> MakeRecordingView(const ViewEnv& env, const Cells::Modules::BaseModule& module) {
    if (dynamic_cast<const Cells::Modules::BlockModule*>(&module)) return std::make_shared<RecordingBlockView>(env);
    if (dynamic_cast<const Cells::Modules::BoosterModule*>(&module)) return std::make_shared<RecordingBoosterView>(env);
    return std::make_shared<RecordingObstacleView>(env, module.type);
}

// ---- cell ----
void RecordingCellView::AddModuleView(Cells::Point position, const std::vector<Cells::Modules::BaseModule*>& modules,
                                      bool cellIsVisible) {
    for (auto* m : modules) {
        // Modules that already have a view keep it, which makes a repeated call on the same list
        // harmless.
        if (!m || m->view) continue;
        // A block in an invisible cell gets no view for now, while other kinds of module there
        // still do.
        if (dynamic_cast<Cells::Modules::BlockModule*>(m) && !cellIsVisible) continue;
        AddModuleView(position, m);
    }
}

// Does not look for an existing view: a module that has one gets a new one in its place.
// EnsureModuleView is the guarded way in.
void RecordingCellView::AddModuleView(Cells::Point position, Cells::Modules::BaseModule* module) {
    if (!module) return;
    env_.log->Add("Cell.AddModuleView" + position.ToString() + module->type);
    auto view = MakeRecordingView(env_, *module);
    // Id, layer and order are filled in before SetView, so the module receives a view that is
    // already described.
    view->SetId(module->IdOrEmpty());
    view->SetLayerName(module->layerName.value_or(""));
    view->SetOrder(module->order);
    module->SetView(view);
}

void RecordingCellView::EnsureModuleView(Cells::Point position, Cells::Modules::BaseModule* module) {
    if (module && !module->view) AddModuleView(position, module);
}

// ---- board ----
void RecordingBoardView::SetViewData(const View::BoardViewData& data, Core::Modules::Audio::AudioPlayer*) {
    viewData = data;
    Log("SetViewData");
}

void RecordingBoardView::CreateCellView(Cells::Cell& cell) {
    Log("CreateCellView" + cell.position.ToString());
    // The cell view gets a copy of the environment, which still points to this board's log and
    // queue.
    cell.SetView(std::make_shared<RecordingCellView>(env_));
}

void RecordingBoardView::CreateView(Cells::Modules::BaseModule& module, Cells::Point position) {
    Log("CreateView" + position.ToString() + module.type);
    // Unlike the cell view's AddModuleView, this leaves id, layer name and order at their
    // defaults.
    module.SetView(MakeRecordingView(env_, module));
}

void RecordingBoardView::Show(View::Completion c) {
    Log("Show");
    // An empty completion is dropped here, since the queue would try to call it.
    if (c) env_.queue->Complete(std::move(c));
}

void RecordingBoardView::PlayEffect(Cells::Point p, const std::string& name, View::Completion c) {
    Log("PlayEffect" + p.ToString() + name);
    if (c) env_.queue->Complete(std::move(c));
}

void RecordingBoardView::PlayBucketBlockEffect(Cells::Point from, Cells::Point to, const BlockType& t,
                                               View::Completion c) {
    Log("PlayBucketBlockEffect" + from.ToString() + to.ToString() + t.ToString());
    if (c) env_.queue->Complete(std::move(c));
}

void RecordingBoardView::PlayFlowerBlockEffect(Cells::Point from, Cells::Point to, const BlockType& t,
                                               View::Completion c) {
    Log("PlayFlowerBlockEffect" + from.ToString() + to.ToString() + t.ToString());
    if (c) env_.queue->Complete(std::move(c));
}

// ---- services ----
RecordingBoardServices::RecordingBoardServices() { View::BoardViewServices::Install(this); }
RecordingBoardServices::~RecordingBoardServices() {
    // Uninstalls itself only while it is the current one, so services installed later by another
    // object stay in place.
    if (View::BoardViewServices::Current() == this) View::BoardViewServices::Install(nullptr);
}
void RecordingBoardServices::PlayAudio(const std::string& clip, float) { sounds.push_back(clip); }
View::IEffect* RecordingBoardServices::PlayEffect(const std::string& name, float, float) {
    // Noted before the missing check, so the list holds requests that were answered with nullptr
    // too.
    effects.push_back(name);
    if (missingEffects) return nullptr;
    playing_.push_back(std::make_unique<View::IEffect>());
    return playing_.back().get();
}
void RecordingBoardServices::ReleaseEffect(View::IEffect* effect) {
    auto it = std::find_if(playing_.begin(), playing_.end(), [effect](auto& e) { return e.get() == effect; });
    // An unknown or already released effect is ignored and does not raise the count.
    if (it == playing_.end()) return;
    ++released;
    retired_.push_back(std::move(*it));  // may be raising its own OnComplete right now
    playing_.erase(it);
}
void RecordingBoardServices::CompleteEffects() {
    // Works on a snapshot because an OnComplete handler may release or start effects, which
    // changes playing_. Effects started meanwhile are left for the next call.
    std::vector<View::IEffect*> now;
    for (auto& e : playing_) now.push_back(e.get());
    for (auto* e : now) {
        // A handler may have released a later effect in the snapshot, and that one must not be
        // raised. Comparing addresses is reliable because released effects stay allocated in
        // retired_, so a new effect cannot reuse one.
        bool alive = std::any_of(playing_.begin(), playing_.end(), [e](auto& p) { return p.get() == e; });
        if (alive) e->OnComplete.Raise();
    }
}

}  // namespace Quillmoor::Match3::Testing
