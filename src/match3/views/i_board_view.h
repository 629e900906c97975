#pragma once
// What the board model asks of the board's presentation. The engine never animates: every
// call that shows something takes a completion, called when it ends (at once when there is
// nothing to show).

#include "match3/cells/block_type.h"
#include "match3/cells/enums.h"
#include "match3/cells/point.h"
#include "match3/views/view_data.h"
#include "platform/util/event.h"

#include <functional>
#include <memory>
#include <string>

namespace Quillmoor::Core::Modules::Audio {
class AudioPlayer;
}
namespace Quillmoor::Match3 {
struct BoardData;
}
namespace Quillmoor::Match3::Cells {
class Cell;
}
namespace Quillmoor::Match3::Cells::Modules {
class BaseModule;
}

namespace Quillmoor::Match3::View {

using Completion = std::function<void()>;

class IBoardView {
public:
    virtual ~IBoardView() = default;
    // True while a board tutorial step is shown.
    virtual bool HasTutorial() const = 0;
    virtual const BoardViewData& GetBlockViewData() const = 0;
    virtual void SetViewData(const BoardViewData& data, Core::Modules::Audio::AudioPlayer* audioPlayer) = 0;
    virtual void SetBoardData(const BoardData& level) = 0;
    virtual void Dispose() = 0;
    // Makes the cell's view and gives it to the cell (Cell::SetView).
    virtual void CreateCellView(Cells::Cell& cell) = 0;
    // Makes the module's view at the position on its layer and gives it to the module.
    virtual void CreateView(Cells::Modules::BaseModule& module, Cells::Point position) = 0;
    virtual void ShowNextTutorial() = 0;
    virtual void Hide() = 0;
    virtual void Show(Completion onShown) = 0;
    virtual void PlayEffect(Cells::Point position, const std::string& effectName, Completion onComplete) = 0;
    virtual void PlayCollectCounter() = 0;
    virtual void PlayBucketBlockEffect(Cells::Point from, Cells::Point to, const BlockType& blockType,
                                       Completion onComplete) = 0;
    // A flower's piece flying to the cell it paints.
    virtual void PlayFlowerBlockEffect(Cells::Point from, Cells::Point to, const BlockType& blockType,
                                       Completion onComplete) = 0;
    virtual bool IsValidSwap(Cells::Point position, Direction direction) = 0;
    virtual void Reshuffle() = 0;
    virtual void PlayFingerBoosterEffect() = 0;
    virtual void ReleaseFingerBoosterEffect() = 0;
};

// A pooled effect: OnClear when its visual has done its job (a piece has landed), OnComplete
// when it has finished and may go back to its pool. The presentation's effects derive from it.
class IEffect {
public:
    virtual ~IEffect() = default;
    Platform::Event<> OnComplete;
    Platform::Event<> OnClear;
};

// The board view's shared services the engine reaches without holding the view: sounds by
// name and pooled effects at world positions. The presentation installs one; without it the
// calls do nothing.
class IBoardViewServices {
public:
    virtual ~IBoardViewServices() = default;
    virtual void PlayAudio(const std::string& clipName, float delaySeconds) = 0;
    // Nothing for an unknown effect.
    virtual IEffect* PlayEffect(const std::string& effectName, float worldX, float worldY) = 0;
    virtual void ReleaseEffect(IEffect* effect) = 0;
};

namespace BoardViewServices {
void Install(IBoardViewServices* services);  // nullptr uninstalls
IBoardViewServices* Current();
void PlayAudio(const std::string& clipName, float delaySeconds = 0.0f);
IEffect* PlayEffect(const std::string& effectName, float worldX, float worldY);
void ReleaseEffect(IEffect* effect);
}  // namespace BoardViewServices

}  // namespace Quillmoor::Match3::View
