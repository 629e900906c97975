#pragma once
// Recording views for match-3 tests: every call the engine makes on a board, cell or module
// view is written to a shared log, and every animation completes at once, on the next frame,
// or when the test says so. A view that cannot play (a killed tween, a missing effect) reports
// at once: CannotPlay mode, Kill(), and board services with missing effects.

#include "match3/cells/cell.h"
#include "match3/modules/base_module.h"
#include "match3/views/i_board_view.h"
#include "match3/views/i_cell_view.h"
#include "match3/views/i_module_views.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Quillmoor::Match3::Testing {

// Immediate and CannotPlay both run the completion inside the call, but CannotPlay counts it as
// unplayed. NextFrame and Manual hold it until the test releases it.
enum class CompletionMode { Immediate, NextFrame, Manual, CannotPlay };

// Where the views' completions wait.
class CompletionQueue {
public:
    explicit CompletionQueue(CompletionMode mode = CompletionMode::Immediate) : mode_(mode) {}
    CompletionMode Mode() const { return mode_; }
    // Affects later completions only. Those already waiting stay in the queue and still have to be
    // released, even after a switch to Immediate.
    void SetMode(CompletionMode mode) { mode_ = mode; }

    // `done` must hold a callable, as it is invoked without a check; the views drop empty
    // completions before they get here.
    void Complete(std::function<void()> done);
    // Next-frame mode: runs what was waiting when the frame began.
    void AdvanceFrame();
    // Manual mode: runs the oldest waiting completion; false when none waits.
    bool CompleteNext();
    // Runs until nothing waits, in the order of arrival.
    void CompleteAll();
    // Every waiting animation is killed: each reports at once, and so does every later one.
    void Kill();
    // Completions that ran at once, in Immediate or CannotPlay mode, are not part of this number.
    std::size_t Pending() const { return waiting_.size(); }
    // Completions reported without playing (CannotPlay mode or killed).
    std::size_t Unplayed() const { return unplayed_; }

private:
    CompletionMode mode_;
    // Oldest at the front; new ones join at the back.
    std::deque<std::function<void()>> waiting_;
    // Grows over the life of the queue. Neither SetMode nor draining the queue resets it.
    std::size_t unplayed_ = 0;
};

// Entries have the form name, dot, call, such as "Board.Show". The name gives the kind of view and
// not the instance, so two block views write identical text for the same call.
struct ViewLog {
    std::vector<std::string> calls;
    void Add(std::string call) { calls.push_back(std::move(call)); }
    bool Has(const std::string& call) const;
    std::size_t Count(const std::string& call) const;
    // Lets a test forget the set-up calls, so that Has and Count cover just what follows.
    void Clear() { calls.clear(); }
};

// A default-made environment gets a fresh queue and log. A copy shares both with its source, which
// is why views can take it by value.
struct ViewEnv {
    std::shared_ptr<CompletionQueue> queue = std::make_shared<CompletionQueue>();
    std::shared_ptr<ViewLog> log = std::make_shared<ViewLog>();
};

// Holds the plain state and the logging common to all module views. The virtual base leaves a
// single IModuleView in each view, so these overrides also serve the module interfaces that a
// derived class adds.
class RecordingModuleViewBase : public virtual View::IModuleView {
public:
    // `name` becomes the prefix of every entry this view logs.
    explicit RecordingModuleViewBase(ViewEnv env, std::string name) : env_(std::move(env)), name_(std::move(name)) {}
    std::string LayerName() const override { return layerName_; }
    // Layer name, id, order, type and layer are stored silently; a test reads them back through
    // the getters and finds nothing in the log.
    void SetLayerName(const std::string& n) override { layerName_ = n; }
    std::string Id() const override { return id_; }
    void SetId(const std::string& id) override { id_ = id; }
    std::int32_t Order() const override { return order_; }
    void SetOrder(std::int32_t o) override { order_ = o; }
    // Follows disposal alone: true from creation until Dispose.
    bool Visible() const override { return !disposed_; }
    View::ModuleViewType Type() const override { return type_; }
    void SetType(View::ModuleViewType t) override { type_ = t; }
    View::IBoardLayer* Layer() const override { return layer_; }
    void SetLayer(View::IBoardLayer* l) override { layer_ = l; }
    // Marks and logs but frees nothing, so the view can still be queried afterwards. A second call
    // adds a second entry, which makes a double disposal visible in the count.
    void Dispose() override {
        disposed_ = true;
        Log("Dispose");
    }
    bool Disposed() const { return disposed_; }

protected:
    void Log(const std::string& call) { env_.log->Add(name_ + "." + call); }
    // With no callback there is nothing to wait for, so neither Pending nor Unplayed changes.
    void Done(View::ViewCompletion c) {
        if (c) env_.queue->Complete(std::move(c));
    }
    ViewEnv env_;
    std::string name_;

private:
    std::string layerName_, id_;
    std::int32_t order_ = 0;
    View::ModuleViewType type_ = View::ModuleViewType::Tile;
    // Borrowed from whoever set it; the view does not delete it.
    View::IBoardLayer* layer_ = nullptr;
    bool disposed_ = false;
};

// Logs the target of a movement but not its sweep flag or duration, so a test cannot check those
// through the log.
class RecordingBlockView : public View::IBlockModuleView, public RecordingModuleViewBase {
public:
    explicit RecordingBlockView(ViewEnv env) : RecordingModuleViewBase(std::move(env), "Block") {}
    void Clear(View::ViewCompletion c) override;
    void MoveTo(Cells::Point p, View::ViewCompletion c, bool sweep) override;
    void Fall(Cells::Point p, View::ViewCompletion c, float duration) override;
    void Reshuffle(Cells::Point p, View::ViewCompletion c) override;
    void SnapToCell(Cells::Point p) override { Log("SnapToCell" + p.ToString()); }
    // Only logs. Completions of earlier moves stay in the queue and still run when it is drained.
    void CancelMovementAnimations() override { Log("CancelMovementAnimations"); }
    void SetBlockType(const BlockType& t) override { Log("SetBlockType(" + t.ToString() + ")"); }
    void SetCount(std::int32_t n, BlockColor c) override;
    void SetCoupon(bool on) override { Log(std::string("SetCoupon(") + (on ? "true" : "false") + ")"); }
    void SetJumbo() override { Log("SetJumbo"); }
    void SetMergeIntoOther() override { Log("SetMergeIntoOther"); }
    void SuggestMove(Direction d, bool move) override;
    void PlayMeterEffect(View::ViewCompletion c) override;
};

class RecordingBoosterView : public View::IBoosterModuleView, public RecordingModuleViewBase {
public:
    explicit RecordingBoosterView(ViewEnv env) : RecordingModuleViewBase(std::move(env), "Booster") {}
    // The log entry holds the trail and the cell; the targets are left out.
    void Hit(const std::string& trail, Cells::Point at, const std::vector<Cells::Point>& targets,
             View::ViewCompletion c) override;
    void MoveTo(Cells::Point p, View::ViewCompletion c, bool sweep) override;
    void SetCellPosition(Cells::Point p) override { Log("SetCellPosition" + p.ToString()); }
    void SetSelected(bool on) override { Log(std::string("SetSelected(") + (on ? "true" : "false") + ")"); }
    // Declaring this overload hides the base SetType for the view's layer type, so the using line
    // below is needed to keep both callable. This one logs, the base one just stores.
    void SetType(Cells::Modules::BoosterType t) override { Log("SetType(" + Cells::Modules::ToString(t) + ")"); }
    using RecordingModuleViewBase::SetType;
};

// One view for every obstacle and board-feature kind.
class RecordingObstacleView : public View::IBucketModuleView,
                              public View::IFlowerModuleView,
                              public View::ICandleModuleView,
                              public View::ICannonModuleView,
                              public View::IExitModuleView,
                              public View::ILockModuleView,
                              public View::ILockModuleQuestView,
                              public View::IParquetModuleView,
                              public View::IRestrictionView,
                              public View::ISofaView,
                              public RecordingModuleViewBase {
public:
    // MakeRecordingView passes the module's type as `name`, which is how tests tell obstacle kinds
    // apart in the log.
    RecordingObstacleView(ViewEnv env, std::string name) : RecordingModuleViewBase(std::move(env), std::move(name)) {}
    // One override here answers every base interface that declares the same signature, so the log
    // does not show which interface the call came through.
    void SetHealth(BlockColor color, std::int32_t health, bool active) override;
    void SetState(bool lit) override { Log(std::string("SetState(") + (lit ? "true" : "false") + ")"); }
    void Clear(View::ViewCompletion c) override;
    // Queues one completion for each cell, or none if `perCell` is empty. The entry records the
    // number of cells, not which ones.
    void Fire(const std::vector<Cells::Cell*>& cells, std::function<void(Cells::Cell*)> perCell) override;
    void ShowFireEnd(View::ViewCompletion c) override;
    void FireComplete() override { Log("FireComplete"); }
    void Clear(Cells::Point p, View::ViewCompletion c) override;
    void SetCount(std::int32_t n) override { Log("SetCount(" + std::to_string(n) + ")"); }
    void SetColor(BlockColor c) override { Log("SetColor(" + ToString(c) + ")"); }
    void PlayCollectEffect() override { Log("PlayCollectEffect"); }
    void PlayEffect(Cells::Point p) override { Log("PlayEffect" + p.ToString()); }
    // Appends the effect name to the position, so the two forms of PlayEffect leave different
    // entries.
    void PlayEffect(Cells::Point p, const std::string& effect) override { Log("PlayEffect" + p.ToString() + effect); }
    void SetHealth(Cells::Point p, const std::string& id, std::int32_t health) override;
};

// Makes the recording view that fits a module's kind.
std::shared_ptr<View::IModuleView> MakeRecordingView(const ViewEnv& env, const Cells::Modules::BaseModule& module);

// Keeps no list of the module views it makes: each is handed to its module through SetView.
class RecordingCellView : public View::ICellView {
public:
    explicit RecordingCellView(ViewEnv env) : env_(std::move(env)) {}
    void AddModuleView(Cells::Point position, const std::vector<Cells::Modules::BaseModule*>& modules,
                       bool cellIsVisible) override;
    void AddModuleView(Cells::Point position, Cells::Modules::BaseModule* module) override;
    void EnsureModuleView(Cells::Point position, Cells::Modules::BaseModule* module) override;
    // Leaves the module views alone. The entry has no position, so disposals can be counted but
    // not matched to a cell.
    void Dispose() override { env_.log->Add("Cell.Dispose"); }

private:
    ViewEnv env_;
};

class RecordingBoardView : public View::IBoardView {
public:
    // Without an argument the board gets its own new log and queue. Pass an existing environment
    // to record several views together.
    explicit RecordingBoardView(ViewEnv env = {}) : env_(std::move(env)) {}
    const ViewEnv& Env() const { return env_; }
    CompletionQueue& Queue() { return *env_.queue; }
    ViewLog& Calls() { return *env_.log; }

    // These are answers a test sets in advance. The engine reads them through HasTutorial and
    // IsValidSwap, and neither query is logged.
    bool tutorial = false;
    bool validSwap = true;
    View::BoardViewData viewData;

    bool HasTutorial() const override { return tutorial; }
    // Answers a default BoardViewData until a test fills viewData or SetViewData copies one in.
    const View::BoardViewData& GetBlockViewData() const override { return viewData; }
    void SetViewData(const View::BoardViewData& data, Core::Modules::Audio::AudioPlayer*) override;
    void SetBoardData(const BoardData&) override { Log("SetBoardData"); }
    void Dispose() override { Log("Dispose"); }
    void CreateCellView(Cells::Cell& cell) override;
    void CreateView(Cells::Modules::BaseModule& module, Cells::Point position) override;
    void ShowNextTutorial() override { Log("ShowNextTutorial"); }
    void Hide() override { Log("Hide"); }
    void Show(View::Completion c) override;
    void PlayEffect(Cells::Point p, const std::string& name, View::Completion c) override;
    void PlayCollectCounter() override { Log("PlayCollectCounter"); }
    void PlayBucketBlockEffect(Cells::Point from, Cells::Point to, const BlockType& t, View::Completion c) override;
    void PlayFlowerBlockEffect(Cells::Point from, Cells::Point to, const BlockType& t, View::Completion c) override;
    // Gives the same answer for every cell and direction.
    bool IsValidSwap(Cells::Point, Direction) override { return validSwap; }
    void Reshuffle() override { Log("Reshuffle"); }
    void PlayFingerBoosterEffect() override { Log("PlayFingerBoosterEffect"); }
    void ReleaseFingerBoosterEffect() override { Log("ReleaseFingerBoosterEffect"); }

private:
    void Log(const std::string& call) { env_.log->Add("Board." + call); }
    ViewEnv env_;
};

// Records sounds and effects played through the board view's shared services; installs
// itself while it lives.
class RecordingBoardServices : public View::IBoardViewServices {
public:
    // Becomes the current services on construction, so it has to exist before the code under test
    // plays anything.
    RecordingBoardServices();
    ~RecordingBoardServices() override;
    // Only the clip name is kept; the delay is not recorded.
    void PlayAudio(const std::string& clip, float delay) override;
    View::IEffect* PlayEffect(const std::string& name, float x, float y) override;
    void ReleaseEffect(View::IEffect* effect) override;

    std::vector<std::string> sounds;
    std::vector<std::string> effects;
    // Counts effects that were playing when released.
    std::size_t released = 0;
    // Every effect is missing: PlayEffect answers nullptr, as for an unknown effect.
    bool missingEffects = false;
    // Finishes every playing effect (raises its OnComplete).
    void CompleteEffects();

private:
    // Owns the effects whose pointers PlayEffect gave out. Growth of the vector moves the owners
    // and not the effects, so those pointers stay valid.
    std::vector<std::unique_ptr<View::IEffect>> playing_;
    // Released effects live here until the services object is destroyed.
    std::vector<std::unique_ptr<View::IEffect>> retired_;
};

}  // namespace Quillmoor::Match3::Testing
