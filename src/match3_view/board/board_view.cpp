/*
 * Turns the engine's board calls into work on a grid object, a layer stack and a tutorial
 * sequence, and turns the ends of effects back into engine callbacks. Drawing goes through the
 * stack, which the first accepted SetBoardData creates; until then, drawing calls do nothing or
 * complete at once, so no caller is left waiting. Cleared goal pieces add to colour counts shared
 * by all views, and PlayCollectCounter shows and empties them. Delayed callbacks check a
 * generation number or a Ref before they act, because the view may have moved on or be gone.
 */
#include "match3_view/board/board_view.h"

#include "match3/board/board.h"

#include "core/audio/audio_player.h"
#include "core/logging/game_log_calls.h"
#include "match3/cells/cell.h"
#include "match3/level/board_data.h"
#include "match3/level/level_loader.h"
#include "match3/modules/base_module.h"
#include "match3/modules/block_module.h"
#include "match3/puzzle/quest_giver.h"
#include "match3_view/board/cell_view.h"
#include "match3_view/board/grid_click_detector.h"
#include "match3_view/board/layer_stack.h"
#include "match3_view/effects/bucket_burst_effect.h"
#include "match3_view/effects/effect.h"
#include "match3_view/look/look_check.h"
#include "match3_view/look/look_prototypes.h"
#include "match3_view/look/look_sprites.h"
#include "platform/render/tilemap.h"
#include "platform/scene/scene_object.h"
#include "platform/tween/tween.h"

#include <algorithm>
#include <map>

namespace Quillmoor::Match3::View::Drawn {

namespace {

using Core::Modules::Audio::AudioPlayer;
using Platform::SceneObject;
using Platform::Vector3;
using Tolme::Logging::LogCategory;
constexpr const char* Source = "BoardView";

// State of the whole process, not of one view: the static PlayAudio needs a player without having
// a view at hand. It outlives each BoardView until ResetStatics clears it.
struct Shared {
    Platform::Ref<AudioPlayer> audioPlayer;
    std::map<BlockColor, std::int32_t> colorCounts;
    std::map<BlockColor, Cells::Point> colorPositions;
};
// The local static is built on first use, so it does not depend on the order in which globals are
// initialised.
Shared& S() {
    static Shared shared;
    return shared;
}

}  // namespace

BoardView::BoardView() = default;

BoardView::~BoardView() {
    // Uninstalls only its own services, because another view may have installed its own since.
    if (BoardViewServices::Current() == &_services) BoardViewServices::Install(nullptr);
}

void BoardView::Awake() {
    sceneObject().SetLayer(kBoardRenderLayer);
    BoardViewServices::Install(&_services);
    _tutorials.stepMade = [](BoardTutorial& step) {
        step.sceneObject().ForEachDepthFirst([](SceneObject& o) {
            o.SetLayer(kBoardRenderLayer);
            return true;
        });
    };
    _tutorials.stateChanged = [this](bool started, std::int32_t step) { TutorialStateChanged.Raise(started, step); };
}

void BoardView::OnDestroy() {
    Board::ForgetView(this);
    _clearedConnection = Platform::ScopedConnection();
    // Dropped before the tutorials are disposed, so that their teardown cannot raise
    // TutorialStateChanged from a view that is being destroyed. Dispose keeps the handler, because
    // the view goes on to another level.
    _tutorials.stateChanged = nullptr;
    _tutorials.Dispose();
    if (BoardViewServices::Current() == &_services) BoardViewServices::Install(nullptr);
    _stack.reset();
}

AudioPlayer* BoardView::SharedAudioPlayer() { return S().audioPlayer.Get(); }

void BoardView::ResetStatics() {
    S().audioPlayer.Reset();
    S().colorCounts.clear();
    S().colorPositions.clear();
}

void BoardView::PlayAudio(const std::string& clipName, float delaySeconds) {
    if (AudioPlayer* player = S().audioPlayer.Get()) player->PlayClip(clipName, delaySeconds);
}

void BoardView::SetViewData(const BoardViewData& data, AudioPlayer* audioPlayer) {
    _viewData = data;
    ReportLookProblemsOnce(_viewData);
    // The first player stays while its scene lives.
    if (!S().audioPlayer) S().audioPlayer = audioPlayer;
}

// True means refused. Both bounds are inclusive: a side of 0 or of exactly kMaxSide passes, a
// negative one does not.
bool BoardView::RefusedSize(std::int32_t width, std::int32_t height, const char* what) const {
    if (width >= 0 && height >= 0 && width <= Level::LevelLoader::kMaxSide && height <= Level::LevelLoader::kMaxSide)
        return false;
    GAME_LOG_ERROR(LogCategory::Match3, Source,
                   std::string(what) + ": a board of " + std::to_string(width) + " x " + std::to_string(height) +
                       " cells is refused (at most " + std::to_string(Level::LevelLoader::kMaxSide) + " a side)");
    return true;
}

void BoardView::SetBoardData(const BoardData& level) {
    if (RefusedSize(level.width, level.height, "SetBoardData")) return;
    ReportLevelLookProblems(_viewData, level);
    if (!_initialized) {
        if (!_grid) {
            SceneObject& grid = sceneObject().CreateChild("_grid");
            grid.SetLayer(kBoardRenderLayer);
            grid.AddComponent<Platform::Grid>();
            _input = &grid.AddComponent<GridClickDetector>();
            _grid = &grid;
        }
        // The zero size is only a start. The level's size and offset are filled in below and
        // passed on by UpdateTilemapSetting, so first and later levels take the same path.
        _settings = TilemapSettings{0, 0, _grid, Cells::Point(0, 0)};
        _stack = std::make_unique<LayerStack>(_settings, _viewData);
        _initialized = true;
    }
    _settings.width = level.width;
    _settings.height = level.height;
    _settings.boardOffset = level.boardOffset;
    // The board's middle on the view's origin, where the puzzle camera looks.
    if (SceneObject* grid = _grid.Get()) {
        const Platform::Vector2 cell = CellSize();
        // With cells of 1 x 1, an 8 x 6 board at offset (0, 0) puts the grid at (-4, -3); an x
        // offset of 2 would make that (-6, -3). The casts come before the division, so a width of
        // 7 gives 3.5 and not 3.
        grid->SetLocalPosition({-(static_cast<float>(level.boardOffset.x) + static_cast<float>(level.width) / 2) * cell.x,
                                -(static_cast<float>(level.boardOffset.y) + static_cast<float>(level.height) / 2) * cell.y,
                                0});
    }
    _stack->UpdateTilemapSetting(_settings);
    _stack->UpdateCheckerAndMask(level);
    if (auto* input = _input.Get()) input->SetData(_settings);

    _tutorials.SetSteps(level.boardTutorialPrefabs);
    _tutorials.SetBoard(level.boardOffset, level.width, level.height, _grid.Get());

    // Pieces counted in an earlier level must not show up in this level's counters.
    S().colorCounts.clear();
    S().colorPositions.clear();
    // The old subscription is ended before the new one is made. Otherwise both would exist for a
    // moment, since Subscribe runs before the assignment replaces the old connection.
    _clearedConnection = Platform::ScopedConnection();
    _clearedConnection = Cells::Modules::BaseModule::Cleared().Subscribe(
        [this](Cells::Modules::BaseModule* module) { OnModuleCleared(module); });
}

// Ends a level, not the view: the grid, the stack and _initialized stay, so the next SetBoardData
// can reuse them.
void BoardView::Dispose() {
    _onlineEffects.clear();
    if (_stack) _stack->Clear();
    _tutorials.Dispose();
    _clearedConnection = Platform::ScopedConnection();
}

void BoardView::CreateCellView(Cells::Cell& cell) {
    // Without a stack the cell gets no view, so SetBoardData has to come before the cells are
    // given theirs.
    if (!_stack) return;
    cell.SetView(std::make_shared<CellView>(*_stack, _viewData));
}

void BoardView::CreateView(Cells::Modules::BaseModule& module, Cells::Point position) {
    if (_stack) CellView::CreateAndPlace(*_stack, _viewData, module, position);
}

void BoardView::Hide() {
    // A show still under way now holds an outdated number, so its completion returns without
    // effect. Clearing the callback also frees whatever it captured.
    ++_showGeneration;
    _showCallback = nullptr;
    if (SceneObject* grid = _grid.Get()) grid->SetActive(false);
    if (_stack) _stack->Hide();
}

void BoardView::Show(Completion onShown) {
    // Ties the completion to this one call. If this show gets 1, a Hide makes it 2 and another
    // Show 3, then the late completion carrying 1 does not match and leaves the newer callback
    // alone.
    const int generation = ++_showGeneration;
    _showCallback = std::move(onShown);
    if (SceneObject* grid = _grid.Get()) grid->SetActive(true);
    auto done = [this, generation] {
        if (generation != _showGeneration) return;
        // Taken out and cleared before the call, so the callback may itself call Show or Hide, and
        // a repeated completion finds nothing left to run.
        auto callback = std::move(_showCallback);
        _showCallback = nullptr;
        if (callback) callback();
    };
    if (!_stack) {
        done();
        return;
    }
    // Hiding first lets the show start from the same state even if the layers are already visible.
    _stack->Hide();
    _stack->Show(done);
}

// ---- effects ----

void BoardView::Track(Effect* effect) {
    if (!effect || !_waitForEffectVisualCompletion) return;
    // The list takes over the waiting: the effect is told not to wait for its visuals, and
    // HasPendingOnlineVisualEffects watches for them to settle.
    effect->SetWaitForVisualCompletion(false);
    _onlineEffects.emplace_back(effect);
}

bool BoardView::HasPendingOnlineVisualEffects() {
    // With the flag off the answer is false, even if effects tracked earlier are still in the
    // list.
    if (!_waitForEffectVisualCompletion) return false;
    // The list is pruned when asked, not when an effect ends. A destroyed effect reads as null and
    // counts as finished: of three tracked, one destroyed and one settled, one remains and the
    // answer is true.
    std::erase_if(_onlineEffects, [](const Platform::Ref<Effect>& e) { return !e || e->IsVisualSettled(); });
    return !_onlineEffects.empty();
}

void BoardView::PlayEffect(Cells::Point position, const std::string& effectName, Completion onClear) {
    Effect* effect = _stack ? _stack->PlayEffect(CellToWorld(position), effectName) : nullptr;
    if (!effect) {
        if (onClear) onClear();
        return;
    }
    Track(effect);
    // Needed besides Track, which returns early when tracking is off. Effects started by this
    // overload do not wait for their visuals in either case.
    effect->SetWaitForVisualCompletion(false);
    if (onClear) effect->AddOnClear(std::move(onClear));
}

Effect* BoardView::PlayEffect(const std::string& id, Vector3 world) {
    Effect* effect = _stack ? _stack->PlayEffect(world, id) : nullptr;
    Track(effect);
    return effect;
}

void BoardView::ReleaseEffect(Effect* effect) {
    if (_stack) _stack->ReleaseEffect(effect);
}

void BoardView::PlayTravelEffect(Cells::Point origin, Cells::Point target, const std::string& id, Completion onClear) {
    Effect* effect = _stack ? _stack->PlayEffect(CellToWorld(origin), CellToWorld(target), id) : nullptr;
    if (!effect) {
        if (onClear) onClear();
        return;
    }
    // Here the effect's own wait setting changes only if tracking is on, unlike in the overload
    // that takes a cell and a completion.
    Track(effect);
    if (onClear) effect->AddOnClear(std::move(onClear));
}

View::IEffect* BoardView::Services::PlayEffect(const std::string& effectName, float worldX, float worldY) {
    // Goes through the owner and not straight to the stack, so these effects are tracked too.
    return _owner.PlayEffect(effectName, Vector3{worldX, worldY, 0});
}

void BoardView::Services::ReleaseEffect(View::IEffect* effect) {
    if (_owner._stack) _owner._stack->ReleaseEffect(effect);
}

void BoardView::PlayFlight(Cells::Point from, Cells::Point to, const BlockType& type, const char* effectId,
                           bool impact, Completion onComplete) {
    const Vector3 start = CellToWorld(from), target = CellToWorld(to);
    // The completion lives in one shared slot because copies of the callable go to the effect and
    // are used on the fallback path. Whichever runs first empties the slot, so the engine is
    // called back at most once.
    auto once = std::make_shared<Completion>(std::move(onComplete));
    auto complete = [once] {
        if (!*once) return;
        auto callback = std::move(*once);
        *once = nullptr;
        callback();
    };
    Effect* effect = _stack ? _stack->PlayEffect(start, target, effectId, complete) : nullptr;
    if (!effect) {
        // Nothing flies, so nothing may be waited for.
        GAME_LOG_WARNING(LogCategory::Match3, Source,
                         std::string("no \"") + effectId + "\" effect: the flight to " + to.ToString() + " is not shown");
        complete();
        return;
    }
    Track(effect);
    const auto& looks = _viewData.blockViewData.blockViewDatas;
    auto look = std::find_if(looks.begin(), looks.end(), [&](const auto& l) { return l && l->blockType == type; });
    if (look != looks.end()) effect->SetSprite(LookSprites::Get((*look)->sprite));
    if (!impact) return;
    Platform::Ref<BoardView> self(this);
    const BlockColor color = type.color;
    // The burst starts after five sixths of the flight's clear duration: 1.0 s into one of 1.2 s.
    // The view may be destroyed in the meantime, so the callback holds a Ref and checks it.
    Platform::Tweens::DelayedCall(effect->ClearDuration() * 5.0f / 6.0f, [self, target, color] {
        BoardView* view = self.Get();
        if (!view || !view->_stack) return;
        Effect* burst = view->_stack->PlayEffect(target, "bucket-impact");
        // The cast gives null both for a missing burst and for an effect of another class, which
        // then keeps its own colours.
        if (auto* tinted = dynamic_cast<BucketBurstEffect*>(burst)) tinted->SetColor(color);
    });
}

void BoardView::PlayBucketBlockEffect(Cells::Point from, Cells::Point to, const BlockType& blockType,
                                      Completion onComplete) {
    // A bucket flight ends in an impact burst in the piece's colour; the flower flight below has
    // none.
    PlayFlight(from, to, blockType, "bucket-spawner", true, std::move(onComplete));
}

void BoardView::PlayFlowerBlockEffect(Cells::Point from, Cells::Point to, const BlockType& blockType,
                                      Completion onComplete) {
    PlayFlight(from, to, blockType, "collect", false, std::move(onComplete));
}

void BoardView::Reshuffle() {
    PlayAudio("Reshuffle", 0);
    // Started on the stack directly, so this effect is not tracked and
    // HasPendingOnlineVisualEffects does not wait for it.
    Effect* effect = _stack ? _stack->PlayEffect(Vector3{}, "reshuffle") : nullptr;
    if (!effect) {
        GAME_LOG_WARNING(LogCategory::Match3, Source, "no \"reshuffle\" effect: the reshuffle is not shown");
        return;
    }
    _reshuffleEffect = effect;
    Platform::Ref<BoardView> self(this);
    Platform::Ref<Effect> ref(effect);
    effect->AddOnClear([self, ref] {
        BoardView* view = self.Get();
        if (!view || !ref) return;
        // A later reshuffle may have stored its own effect here, so the member is reset only if it
        // still names this one. The finished effect is given back either way.
        if (view->_reshuffleEffect == ref) view->_reshuffleEffect.Reset();
        if (view->_stack) view->_stack->ReleaseEffect(ref.Get());
    });
}

void BoardView::PlayFingerBoosterEffect() {
    SceneObject* grid = _grid.Get();
    Effect* effect =
        _stack ? _stack->PlayEffect(grid ? grid->position() : Vector3{}, "finger-booster-board-effect") : nullptr;
    // Kept so that ReleaseFingerBoosterEffect can give it back. It is null when no effect was
    // started, and the release then does nothing.
    _fingerBoosterEffect = effect;
}

void BoardView::ReleaseFingerBoosterEffect() {
    Effect* effect = _fingerBoosterEffect.Get();
    if (!effect) return;
    if (_stack) _stack->ReleaseEffect(effect);
    _fingerBoosterEffect.Reset();
}

// ---- collect counters ----

void BoardView::OnModuleCleared(Cells::Modules::BaseModule* module) {
    auto* block = dynamic_cast<Cells::Modules::BlockModule*>(module);
    if (!block) return;
    // The goal test first: it remembers a goal that has just reached zero.
    const bool inQuest = QuestGiver::IsInQuest(block->blockType.ToString());
    if (!inQuest || block->IgnoreQuestBySquareMatch) return;
    const BlockColor color = block->blockType.color;
    // A new colour starts at zero and the counts add up, while the position is overwritten:
    // clearing counts of 3 and then 1 of a colour leaves 4, shown where the last one was hit.
    S().colorCounts[color] += block->Count;
    S().colorPositions[color] = block->hitPosition;
}

void BoardView::PlayCollectCounter() {
    // The totals are taken out first, so each is shown once. A moved-from map has no guaranteed
    // content, hence the explicit clears below.
    auto counts = std::move(S().colorCounts);
    auto positions = std::move(S().colorPositions);
    S().colorCounts.clear();
    S().colorPositions.clear();
    for (const auto& [color, cell] : positions) {
        Effect* counter = PlayEffect("collect-counter", CellToWorld(cell));
        // The count is sure to exist, because OnModuleCleared writes both maps for the same
        // colour.
        if (counter) counter->SetCountAndColor(counts[color], color);
    }
}

// ---- the online board ----

void BoardView::ApplyPlayableClipMask(std::int32_t width, std::int32_t height,
                                      std::function<bool(std::int32_t, std::int32_t)> masked) {
    if (!_initialized || !_stack || RefusedSize(width, height, "ApplyPlayableClipMask")) return;
    // The mask is placed with the current level's offset, so it has to be applied after that
    // level's SetBoardData.
    _stack->ApplyPlayableClipMask(width, height, _settings.boardOffset, std::move(masked));
}

void BoardView::ClearClipMask() {
    if (_stack) _stack->ClearClipMask();
}

Vector3 BoardView::CellToWorld(Cells::Point cell) const { return _stack ? _stack->CellToWorld(cell) : Vector3{}; }

Platform::Vector2 BoardView::CellSize() const {
    SceneObject* grid = _grid.Get();
    auto* g = grid ? grid->GetComponent<Platform::Grid>() : nullptr;
    return g ? Platform::Vector2{g->cellSize.x, g->cellSize.y} : Platform::Vector2{1, 1};
}

GridClickDetector* BoardView::Input() const { return _input.Get(); }

}  // namespace Quillmoor::Match3::View::Drawn
