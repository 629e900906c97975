/*
 * Defines the calls through which the rules drive each kind of module visual, and the events
 * through which a visual passes player input back. Control goes down as virtual calls; a call that
 * starts something lasting takes a completion, while plain setters return nothing to wait for.
 * Only the block and booster views send requests up, through their public events. The interfaces
 * inherit IModuleView virtually, so a class that implements several of them still has a single
 * IModuleView part.
 */
#pragma once
// The module views the engine talks to, by module kind. The presentation implements them;
// tests use recording views. Every animation calls its completion when it ends.

#include "match3/cells/block_type.h"
#include "match3/cells/enums.h"
#include "match3/cells/point.h"
#include "match3/views/i_module_view.h"
#include "platform/util/event.h"

#include <functional>
#include <string>
#include <vector>

namespace Quillmoor::Match3::Cells {
// Cells are named here only by pointer, so the declaration is enough and the header need not
// include the full type.
class Cell;
}

namespace Quillmoor::Match3::View {

using ViewCompletion = std::function<void()>;

class IBlockModuleView : public virtual IModuleView {
public:
    // The next clear shows no goal-collect effect.
    bool IgnoreQuestBySquareMatch = false;
    // Carries the direction alone, so the subscriber has to know which block this view belongs to.
    Platform::Event<Direction> SwapRequest;
    Platform::Event<> PressRequest;

    virtual void Clear(ViewCompletion onFinished) = 0;
    virtual void MoveTo(Cells::Point position, ViewCompletion onFinished, bool sweep) = 0;
    // duration −1 for the default.
    virtual void Fall(Cells::Point position, ViewCompletion onFinished, float duration) = 0;
    virtual void Reshuffle(Cells::Point position, ViewCompletion onFinished) = 0;
    // Takes no completion, unlike MoveTo and Fall, so no follow-up step can be tied to it.
    virtual void SnapToCell(Cells::Point position) = 0;
    virtual void CancelMovementAnimations() = 0;
    virtual void SetBlockType(const BlockType& type) = 0;
    virtual void SetCount(std::int32_t count, BlockColor color) = 0;
    virtual void SetCoupon(bool hasCoupon) = 0;
    virtual void SetJumbo() = 0;
    virtual void SetMergeIntoOther() = 0;
    virtual void SuggestMove(Direction direction, bool move) = 0;
    virtual void PlayMeterEffect(ViewCompletion onFinished) = 0;
};

class IBoosterModuleView : public virtual IModuleView {
public:
    BlockType blockType;  // what the blast shows
    Platform::Event<Direction> SwapRequest;
    Platform::Event<> PressRequest;

    // One completion stands for the whole blast, however many targets there are. The id and the
    // targets come by reference, so a view that still needs them after returning must copy them.
    virtual void Hit(const std::string& trailId, Cells::Point boosterCell, const std::vector<Cells::Point>& targets,
                     ViewCompletion onFinished) = 0;
    virtual void MoveTo(Cells::Point position, ViewCompletion onFinished, bool sweep) = 0;
    // The counterpart of MoveTo without a completion.
    virtual void SetCellPosition(Cells::Point position) = 0;
    virtual void SetSelected(bool selected) = 0;
    virtual void SetType(Cells::Modules::BoosterType type) = 0;
};

class IBucketModuleView : public virtual IModuleView {
public:
    virtual void SetHealth(BlockColor color, std::int32_t health, bool active) = 0;
};

class IFlowerModuleView : public virtual IModuleView {
public:
    virtual void SetHealth(BlockColor color, std::int32_t health, bool active) = 0;
};

class ICandleModuleView : public virtual IModuleView {
public:
    virtual void SetState(bool lit) = 0;
    virtual void Clear(ViewCompletion onFinished) = 0;
};

class ICannonModuleView : public virtual IModuleView {
public:
    // Has no completion of its own: perCell takes one cell at a time, and the end is reported
    // through ShowFireEnd. The cells are plain pointers the view does not own, and the vector must
    // be copied if it is needed after the call.
    virtual void Fire(const std::vector<Cells::Cell*>& cells, std::function<void(Cells::Cell*)> perCell) = 0;
    virtual void ShowFireEnd(ViewCompletion onFinished) = 0;
    virtual void FireComplete() = 0;
};

class IExitModuleView : public virtual IModuleView {
public:
    virtual void Clear(ViewCompletion onFinished) = 0;
};

class ILockModuleView : public virtual IModuleView {
public:
    virtual void Clear(Cells::Point position, ViewCompletion onFinished) = 0;
};

class ILockModuleQuestView : public virtual IModuleView {
public:
    virtual void SetCount(std::int32_t count) = 0;
    virtual void SetColor(BlockColor color) = 0;
    virtual void PlayCollectEffect() = 0;
    virtual void Clear(ViewCompletion onFinished) = 0;
};

class IParquetModuleView : public virtual IModuleView {
public:
    virtual void PlayEffect(Cells::Point position) = 0;
};

// Each call names its cell, so the view need not remember a position between calls.
class IRestrictionView : public virtual IModuleView {
public:
    virtual void PlayEffect(Cells::Point position, const std::string& effectName) = 0;
    virtual void SetHealth(Cells::Point position, const std::string& id, std::int32_t health) = 0;
};

// Follow-up work must not be placed in this view's completion, since it would never run.
class ISofaView : public virtual IModuleView {
public:
    // Does not call the completion (the sofa leaves the board with its tile).
    virtual void Clear(ViewCompletion onFinished) = 0;
};

}  // namespace Quillmoor::Match3::View
