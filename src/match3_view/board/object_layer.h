#pragma once
// ObjectLayer: a board layer whose views are pooled shells cloned from the look's template of
// the layer's name ("Block", "BucketView" ...), all under "{layer}-layer" on the grid. Show
// pops the shells in one by one in a shuffled order (0.7 s out-elastic each, 5 ms of game time
// and at least a frame apart) and calls back when the last one has landed; a later Show, Hide
// or ClearBoard cuts it short without a callback. BlockObjectLayer, the pieces' layer, also
// keeps the sweep trail cloned once from "VFXSweep". A view that goes without being disposed
// gives its shell back by the next frame.

#include "core/util/object_pool.h"
#include "match3/views/i_module_view.h"
#include "match3/views/view_data.h"
#include "platform/random/seeded_random.h"
#include "platform/scene/ref.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Quillmoor::Platform {
class SceneObject;
}

namespace Quillmoor::Match3::View::Drawn {

class LayerStack;
class PopInDriver;

class ObjectLayer : public IBoardLayer {
public:
    static constexpr std::int32_t kPoolCapacity = 50;
    static constexpr float kPopInSeconds = 0.7f;
    static constexpr float kPopInAmplitude = 0.3f;
    static constexpr float kPopInGap = 0.005f;

    ObjectLayer(std::int32_t order, const std::string& layerName, const TilemapSettings& settings,
                const BoardViewData& viewData, LayerStack& stack);
    ~ObjectLayer() override;

    std::int32_t ActiveCells() const override { return _activeCells; }
    // Object layers are never disposed: throws std::logic_error.
    void Dispose() override;
    // A view placed twice without a Clear throws std::logic_error.
    void SetTile(std::int32_t x, std::int32_t y, IModuleView* view) override;
    void Setup(const TilemapSettings& settings) override;
    // Throws std::logic_error.
    const CellTile* GetTile(std::int32_t x, std::int32_t y) const override;
    void Clear(IModuleView* view) override;
    View::IEffect* PlayEffect(Platform::Vector3 position, const std::string& id) override;
    View::IEffect* PlayEffect(Platform::Vector3 position, Platform::Vector3 target, const std::string& id) override;
    bool ReleaseEffect(View::IEffect* effect) override;
    Platform::Vector3 CellToWorld(Cells::Point cell) const override;
    Platform::SceneObject* Grid() const override;
    void Hide() override;
    void Show(std::function<void()> onComplete) override;

    // End of a level: every view disposed, then whatever is still recorded cleared.
    void ClearBoard();
    // Lets the layer notice a view that goes without being disposed (its module dropped it): its
    // shell goes back to the pool at the next frame, or when the view's address is placed again.
    void Watch(const std::shared_ptr<IModuleView>& view);
    // Returns the shells of views that no longer exist.
    void ReleaseGoneViews();

    Platform::SceneObject* Parent() const { return _parent.Get(); }
    Platform::SceneObject* ObjectOf(const IModuleView* view) const;
    const Utilities::ObjectPool<Platform::Ref<Platform::SceneObject>>& Pool() const { return *_pool; }
    const std::string& LayerName() const { return _layerName; }

    // The pop-in order's generator, one for the run (seeded from the clock; tests reseed it).
    static Platform::SeededRandom& ShuffleRandom();
    static void ResetStatics();

private:
    friend class PopInDriver;
    struct Pair {
        IModuleView* view;
        Platform::Ref<Platform::SceneObject> object;
    };
    void StartPair(const Pair& pair, int generation);
    void FinishPair(IModuleView* view, const Platform::Ref<Platform::SceneObject>& object, int generation);
    void CompleteShowIfDone();

    std::unique_ptr<Utilities::ObjectPool<Platform::Ref<Platform::SceneObject>>> _pool;
    LayerStack& _stack;
    std::string _template;
    std::string _layerName;
    Platform::Ref<Platform::SceneObject> _grid;
    Cells::Point _offset;
    std::function<void()> _showCallback;
    int _scaleUpCounter = 0;
    int _showGeneration = 0;
    Platform::Ref<Platform::SceneObject> _parent;
    Platform::Ref<PopInDriver> _driver;
    bool Gone(IModuleView* view) const;
    std::map<IModuleView*, Platform::Ref<Platform::SceneObject>> _active;
    std::map<IModuleView*, std::weak_ptr<IModuleView>> _owners;
    std::int32_t _activeCells = 0;
};

class BlockObjectLayer : public ObjectLayer {
public:
    BlockObjectLayer(std::int32_t order, const std::string& layerName, const TilemapSettings& settings,
                     const BoardViewData& viewData, LayerStack& stack);
    // Plays the trail from one world position towards the other.
    void Sweep(Platform::Vector3 from, Platform::Vector3 to);
    Platform::SceneObject* SweepObject() const { return _sweep.Get(); }

private:
    Platform::Ref<Platform::SceneObject> _sweep;
};

}  // namespace Quillmoor::Match3::View::Drawn
