#pragma once
// BoardView: the scene component that draws one match-3 board for the rules engine (IBoardView)
// and serves as the board's sound and effect entry (IBoardViewServices). The first level makes
// its grid object "_grid" (render layer 14, with the board input) and its layer stack; both stay
// for every later level. Per level: SetBoardData, Hide, the module and cell views, Show (the
// staged fade-in; its callback comes once), play, Dispose. It runs the level's tutorial steps
// on the grid, counts cleared goal pieces per colour for the collect counters, and, for the
// online replay, tracks the effects it starts while WaitForEffectVisualCompletion is on. Hide
// also drops the callback of a show under way.
//
// Sizes above the level reader's largest side are refused (logged, nothing changes). A missing
// effect calls back at once (logged) and a flight without a piece look keeps the effect's own
// sprite.

#include "match3/cells/point.h"
#include "match3/puzzle/board_tutorial_steps.h"
#include "match3/views/i_board_view.h"
#include "match3/views/i_module_view.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene_object.h"
#include "platform/util/event.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Quillmoor::Core::Modules::Audio {
class AudioPlayer;
}

namespace Quillmoor::Match3::View::Drawn {

class Effect;
class GridClickDetector;
class LayerStack;

class BoardView : public Platform::Component, public IBoardView {
public:
    BoardView();
    ~BoardView() override;
    BoardView(const BoardView&) = delete;
    BoardView& operator=(const BoardView&) = delete;

    // (started, step): (true, 0) when the first tutorial step shows, (false, n) after the last.
    Platform::Event<bool, std::int32_t> TutorialStateChanged;

    bool WaitForEffectVisualCompletion() const { return _waitForEffectVisualCompletion; }
    void SetWaitForEffectVisualCompletion(bool wait) { _waitForEffectVisualCompletion = wait; }

    // ---- IBoardView ----
    bool HasTutorial() const override { return _tutorials.HasTutorial(); }
    const BoardViewData& GetBlockViewData() const override { return _viewData; }
    void SetViewData(const BoardViewData& data, Core::Modules::Audio::AudioPlayer* audioPlayer) override;
    void SetBoardData(const BoardData& level) override;
    void Dispose() override;
    void CreateCellView(Cells::Cell& cell) override;
    void CreateView(Cells::Modules::BaseModule& module, Cells::Point position) override;
    void ShowNextTutorial() override { _tutorials.ShowNext(); }
    void Hide() override;
    void Show(Completion onShown) override;
    void PlayEffect(Cells::Point position, const std::string& effectName, Completion onClear) override;
    void PlayCollectCounter() override;
    void PlayBucketBlockEffect(Cells::Point from, Cells::Point to, const BlockType& blockType,
                               Completion onComplete) override;
    void PlayFlowerBlockEffect(Cells::Point from, Cells::Point to, const BlockType& blockType,
                               Completion onComplete) override;
    bool IsValidSwap(Cells::Point position, Direction direction) override {
        return _tutorials.IsValidSwap(position, direction);
    }
    void Reshuffle() override;
    void PlayFingerBoosterEffect() override;
    void ReleaseFingerBoosterEffect() override;

    // ---- the board's sounds and effects ----
    // On the shared audio player; nothing without one.
    static void PlayAudio(const std::string& clipName, float delaySeconds = 0);
    // The caller owns the effect and gives it back with ReleaseEffect; nullptr for an unknown id.
    Effect* PlayEffect(const std::string& id, Platform::Vector3 world);
    void ReleaseEffect(Effect* effect);
    void PlayTravelEffect(Cells::Point origin, Cells::Point target, const std::string& id, Completion onClear);


    // ---- the online board ----
    void ApplyPlayableClipMask(std::int32_t width, std::int32_t height,
                               std::function<bool(std::int32_t, std::int32_t)> masked);
    void ClearClipMask();
    bool HasPendingOnlineVisualEffects();

    // The world origin before the first level.
    Platform::Vector3 CellToWorld(Cells::Point cell) const;
    // (1, 1) without a grid.
    Platform::Vector2 CellSize() const;

    bool Initialized() const { return _initialized; }
    Platform::SceneObject* GridObject() const { return _grid.Get(); }
    GridClickDetector* Input() const;
    LayerStack* Layers() const { return _stack.get(); }
    const TilemapSettings& Settings() const { return _settings; }
    BoardTutorialSequence& Tutorials() { return _tutorials; }
    std::size_t TrackedOnlineEffects() const { return _onlineEffects.size(); }

    static Core::Modules::Audio::AudioPlayer* SharedAudioPlayer();
    // The reset point's part: the shared audio player and the colour counts.
    static void ResetStatics();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    // What the engine reaches without holding the view (installed while this view lives).
    class Services : public IBoardViewServices {
    public:
        explicit Services(BoardView& owner) : _owner(owner) {}
        void PlayAudio(const std::string& clipName, float delaySeconds) override {
            BoardView::PlayAudio(clipName, delaySeconds);
        }
        View::IEffect* PlayEffect(const std::string& effectName, float worldX, float worldY) override;
        void ReleaseEffect(View::IEffect* effect) override;

    private:
        BoardView& _owner;
    };

    void Track(Effect* effect);
    void OnModuleCleared(Cells::Modules::BaseModule* module);
    void PlayFlight(Cells::Point from, Cells::Point to, const BlockType& type, const char* effectId, bool impact,
                    Completion onComplete);
    bool RefusedSize(std::int32_t width, std::int32_t height, const char* what) const;

    bool _waitForEffectVisualCompletion = false;
    std::vector<Platform::Ref<Effect>> _onlineEffects;
    Platform::Ref<Platform::SceneObject> _grid;
    Platform::Ref<GridClickDetector> _input;
    bool _initialized = false;
    std::unique_ptr<LayerStack> _stack;
    BoardViewData _viewData;
    TilemapSettings _settings;
    BoardTutorialSequence _tutorials;
    Completion _showCallback;
    int _showGeneration = 0;
    Platform::Ref<Effect> _reshuffleEffect;
    Platform::Ref<Effect> _fingerBoosterEffect;
    Platform::ScopedConnection _clearedConnection;
    Services _services{*this};
};

}  // namespace Quillmoor::Match3::View::Drawn
