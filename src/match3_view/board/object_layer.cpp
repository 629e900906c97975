/*
 * Draws views as pooled scene objects, here called shells, and pops them in on Show. SetTile takes
 * a shell from the pool and records it in _active under its view; Clear removes the record and
 * gives the shell back. Show shuffles the shells into pairs for PopInDriver, which starts them one
 * after another through StartPair, and FinishPair counts them down until CompleteShowIfDone can
 * call the callback. _owners holds weak references to the views, so that shells of views destroyed
 * without a dispose can be found and released. The block layer adds one reusable streak for swept
 * pieces.
 */
#include "match3_view/board/object_layer.h"

#include "core/logging/game_log_calls.h"
#include "match3_view/board/layer_stack.h"
#include "match3_view/effects/effect.h"
#include "match3_view/look/look_prototypes.h"
#include "match3_view/module_views/module_view.h"
#include "match3_view/pieces/block_view.h"
#include "platform/render/particle_system.h"
#include "platform/scene/component.h"
#include "platform/scene/prototypes.h"
#include "platform/scene/scene_object.h"
#include "platform/time/clock.h"
#include "platform/time/time.h"
#include "platform/tween/shortcuts.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace Quillmoor::Match3::View::Drawn {

namespace {
using Platform::SceneObject;
using Platform::Vector3;
using Tolme::Logging::LogCategory;
using ObjectRef = Platform::Ref<SceneObject>;

Platform::SeededRandom& Shuffler() {
    // The mask keeps the low 31 bits of the clock count, so the seed fits an int32 and is not
    // negative.
    static Platform::SeededRandom random(static_cast<std::int32_t>(
        std::chrono::steady_clock::now().time_since_epoch().count() & 0x7FFFFFFF));
    return random;
}

// Nothing of the last level may show on a reused shell.
void ResetForReuse(SceneObject& o) {
    if (auto* piece = o.GetComponent<BlockView>()) piece->ResetVisualForPool();
    // The tween is killed before the scale is set; in the other order a running pop-in could still
    // leave its own scale on the shell. One stopped at 0.4 goes back to the pool at 1.
    Platform::Tweens::Kill(&o);
    o.SetLocalScale({1, 1, 1});
}

SceneObject& CloneTemplate(const std::string& prototype, const std::string& layerName, SceneObject* parent) {
    if (!prototype.empty() && Platform::Prototypes::Has(prototype)) return Platform::Instantiate(prototype, parent);
    // A layer without a template still gets shells, so the level plays; the look check names it.
    return SceneObject::Create(layerName, parent);
}
}  // namespace

// Starts the pairs of a pop-in, one per frame at most and kPopInGap of game time apart.
class PopInDriver : public Platform::Component {
public:
    ObjectLayer* layer = nullptr;
    std::vector<ObjectLayer::Pair> pairs;
    std::size_t next = 0;
    int generation = 0;
    float wait = 0;

    // Replaces any list still running and starts the first pair at once, without waiting for the
    // next Update.
    void Begin(std::vector<ObjectLayer::Pair> list, int g) {
        pairs = std::move(list);
        next = 0;
        generation = g;
        wait = 0;
        Advance();
    }
    void Stop() {
        pairs.clear();
        next = 0;
    }
    bool AllStarted() const { return next >= pairs.size(); }

protected:
    void Update() override {
        // Comes before the early return, so shells of destroyed views are collected between shows
        // too.
        if (layer) layer->ReleaseGoneViews();
        if (next >= pairs.size()) return;
        // The overshoot is not carried over: with 0.05 left and a frame of 0.2, one pair starts
        // and the wait is again the full kPopInGap, so a slow frame does not release several pairs
        // together.
        wait -= static_cast<float>(Platform::Time::deltaTime());
        if (wait > 0) return;
        Advance();
    }

private:
    // Starts pairs until one has really started (skipped ones cost no wait).
    void Advance() {
        while (layer && next < pairs.size()) {
            // Also reached when a newer Show had nothing to draw: it raises the generation without
            // calling Begin, so the old list ends here.
            if (layer->_showGeneration != generation) {
                Stop();
                return;
            }
            // Copied, so the pair stays valid even if the list is cleared while it starts. next
            // moves on first, so AllStarted already counts this pair.
            const ObjectLayer::Pair pair = pairs[next++];
            auto it = layer->_active.find(pair.view);
            // Between Show and its turn a view may have been cleared, or its address may now stand
            // for another shell. The view pointer is used only as a key here, so a destroyed view
            // does no harm.
            if (!pair.object || it == layer->_active.end() || it->second != pair.object) continue;
            layer->StartPair(pair, generation);
            wait = ObjectLayer::kPopInGap;
            return;
        }
        // The last pairs were skipped after the others had landed.
        if (layer && layer->_showGeneration == generation) layer->CompleteShowIfDone();
    }
};

Platform::SeededRandom& ObjectLayer::ShuffleRandom() { return Shuffler(); }

// Reseeds the one shared generator in place, so references from ShuffleRandom stay valid.
void ObjectLayer::ResetStatics() {
    Shuffler().Reseed(static_cast<std::int32_t>(std::chrono::steady_clock::now().time_since_epoch().count() & 0x7FFFFFFF));
}

ObjectLayer::ObjectLayer(std::int32_t, const std::string& layerName, const TilemapSettings& settings,
                         const BoardViewData& viewData, LayerStack& stack)
    : _stack(stack), _layerName(layerName) {
    // Without a template for the name _template is not set, and CloneTemplate falls back to a bare
    // object.
    if (viewData.layerViewData.FindTemplate(layerName)) _template = LookPrototypes::TemplatePrototype(layerName);
    _grid = settings.grid;
    _offset = settings.boardOffset;
    SceneObject& parent = SceneObject::Create(layerName + "-layer", _grid.Get());
    parent.SetLayer(kBoardRenderLayer);
    _parent = &parent;
    auto& driver = parent.AddComponent<PopInDriver>();
    driver.layer = this;
    _driver = &driver;

    // The pool functions capture values and a Ref to the parent, not this, so they do not depend
    // on the layer's address.
    ObjectRef parentRef = _parent;
    const std::string prototype = _template;
    auto create = [parentRef, prototype, layerName]() -> ObjectRef {
        SceneObject& o = CloneTemplate(prototype, layerName, parentRef.Get());
        o.SetLayer(kBoardRenderLayer);
        // Made inactive, because the pool's get step is what switches a shell on; the one made by
        // WarmUp stays hidden until it is needed.
        o.SetActive(false);
        return ObjectRef(&o);
    };
    auto onGet = [](ObjectRef& o) {
        if (o) o->SetActive(true);
    };
    auto onRelease = [](ObjectRef& o) {
        if (!o) return;
        ResetForReuse(*o);
        if (o->activeSelf()) o->SetActive(false);
    };
    _pool = std::make_unique<Utilities::ObjectPool<ObjectRef>>(kPoolCapacity, create, onGet, onRelease,
                                                               layerName + " Pool");
    _pool->WarmUp(1);
}

ObjectLayer::~ObjectLayer() {
    // The driver is a component of a scene object and may live longer than the layer. With layer
    // null its Update does nothing, and the finish handlers of running tweens return before they
    // touch the layer.
    if (auto* driver = _driver.Get()) {
        driver->layer = nullptr;
        driver->Stop();
    }
}

void ObjectLayer::Dispose() { throw std::logic_error("ObjectLayer.Dispose is not implemented"); }

const CellTile* ObjectLayer::GetTile(std::int32_t, std::int32_t) const {
    throw std::logic_error("ObjectLayer.GetTile is not implemented");
}

// A view that was not passed to Watch has no record and counts as present, so this returns true
// only for one known to be destroyed.
bool ObjectLayer::Gone(IModuleView* view) const {
    auto it = _owners.find(view);
    return it != _owners.end() && it->second.expired();
}

// Must follow SetTile for the same view. SetTile needs the old weak reference to see that an
// address was reused; written first, the new one would hide that, and a leftover shell would make
// SetTile throw.
void ObjectLayer::Watch(const std::shared_ptr<IModuleView>& view) {
    if (view) _owners[view.get()] = view;
}

void ObjectLayer::ReleaseGoneViews() {
    for (auto it = _owners.begin(); it != _owners.end();) {
        IModuleView* view = it->first;
        // Steps on before Clear, which erases this view's entry from _owners and would leave the
        // iterator invalid.
        ++it;
        if (Gone(view)) Clear(view);
    }
}

void ObjectLayer::SetTile(std::int32_t x, std::int32_t y, IModuleView* view) {
    if (!view) return;
    // A new view at the address of one that went undisposed: the old record goes first.
    if (_active.count(view) && Gone(view)) Clear(view);
    if (_active.count(view))
        throw std::logic_error("ObjectLayer " + _layerName + ": a view placed again at (" + std::to_string(x) + "," +
                               std::to_string(y) + ") without a clear");
    // Counted before the visibility test, so a layer whose views are all invisible has a count
    // above zero but no shells. Show has a separate exit for that case.
    ++_activeCells;
    if (!view->Visible()) return;
    ObjectRef object = _pool->Get();
    if (!object) return;
    object->SetPosition(_stack.CellToWorld(Cells::Point(x, y)));
    const std::string text = view->Id().empty() ? _layerName : view->Id();
    object->SetName(text + "(" + std::to_string(x) + "," + std::to_string(y) + ")");
    _active.emplace(view, object);
    // Other kinds of view get no shell pointer, yet their shell is still recorded and can be
    // reached through ObjectOf.
    if (auto* shellView = dynamic_cast<ObjectModuleView*>(view)) shellView->SetShell(object.Get());
}

void ObjectLayer::Setup(const TilemapSettings& settings) { _offset = settings.boardOffset; }

void ObjectLayer::Clear(IModuleView* view) {
    _owners.erase(view);
    auto it = _active.find(view);
    if (it == _active.end()) return;
    ObjectRef object = it->second;
    // The record goes before the release. Releasing kills a running pop-in, whose finish handler
    // then still counts the pair as done but no longer finds the shell in _active, so a piece
    // cleared in mid-pop does not hold up the show.
    _active.erase(it);
    _pool->Release(object);
    if (_activeCells > 0) --_activeCells;
}

SceneObject* ObjectLayer::ObjectOf(const IModuleView* view) const {
    // The map is keyed by non-const pointers; the cast serves the lookup alone and the view is not
    // changed.
    auto it = _active.find(const_cast<IModuleView*>(view));
    return it == _active.end() ? nullptr : it->second.Get();
}

View::IEffect* ObjectLayer::PlayEffect(Vector3 position, const std::string& id) { return _stack.PlayEffect(position, id); }
View::IEffect* ObjectLayer::PlayEffect(Vector3 position, Vector3 target, const std::string& id) {
    return _stack.PlayEffect(position, target, id);
}
bool ObjectLayer::ReleaseEffect(View::IEffect* effect) { return _stack.ReleaseEffect(effect); }
Vector3 ObjectLayer::CellToWorld(Cells::Point cell) const { return _stack.CellToWorld(cell); }
SceneObject* ObjectLayer::Grid() const { return _grid.Get(); }

void ObjectLayer::Hide() {
    // Makes the finish handlers of running tweens stale, so they neither rescale a hidden shell
    // nor complete the show.
    ++_showGeneration;
    if (auto* driver = _driver.Get()) driver->Stop();
    for (auto& [view, object] : _active)
        if (object) object->SetActive(false);
}

void ObjectLayer::Show(std::function<void()> onComplete) {
    if (_activeCells == 0) {
        if (onComplete) onComplete();
        return;
    }
    const int generation = ++_showGeneration;
    _showCallback = std::move(onComplete);
    _scaleUpCounter = 0;
    std::vector<Pair> pairs;
    pairs.reserve(_active.size());
    for (auto& [view, object] : _active) pairs.push_back({view, object});
    // Fisher-Yates as the pop-in has always shuffled.
    auto& random = ShuffleRandom();
    // Swaps a random entry into the last open place and shrinks the range. With four pairs, k is
    // drawn from 0 to 3 and swapped with place 3, then from 0 to 2 with place 2, then from 0 to 1
    // with place 1. This needs Next(n) to stay below n.
    for (std::size_t n = pairs.size(); n > 1;) {
        const auto k = static_cast<std::size_t>(random.Next(static_cast<std::int32_t>(n)));
        --n;
        std::swap(pairs[k], pairs[n]);
    }
    // Nothing drawn (every placed view invisible): the show is over at once.
    if (pairs.empty()) {
        auto callback = std::move(_showCallback);
        _showCallback = nullptr;
        if (callback) callback();
        return;
    }
    if (auto* driver = _driver.Get()) driver->Begin(std::move(pairs), generation);
}

void ObjectLayer::StartPair(const Pair& pair, int generation) {
    SceneObject& o = *pair.object.Get();
    o.SetActive(true);
    // The shell starts from nothing even if it was already on show, since SetTile hands it out
    // active and at full size.
    o.SetLocalScale({0, 0, 0});
    ++_scaleUpCounter;
    // The two handlers each hold a copy of finish, so the flag is shared on the heap. A tween that
    // reports both completion and kill then lowers the counter once.
    auto done = std::make_shared<bool>(false);
    IModuleView* view = pair.view;
    ObjectRef object = pair.object;
    // The layer outlives its shells' tweens only while its driver does.
    Platform::Ref<PopInDriver> driver = _driver;
    auto finish = [this, done, view, object, generation, driver] {
        if (*done || !driver || driver->layer != this) return;
        *done = true;
        FinishPair(view, object, generation);
    };
    Platform::Tweens::Scale(o, Vector3{1, 1, 1}, kPopInSeconds)
        .SetEase(Platform::Ease::OutElastic, kPopInAmplitude, 0)
        .OnComplete(finish)
        .OnKill(finish);
}

void ObjectLayer::FinishPair(IModuleView* view, const ObjectRef& object, int generation) {
    // A stale pair leaves the counter alone, because the newer Show has already set it back to 0
    // for its own pairs.
    if (generation != _showGeneration) return;
    auto it = _active.find(view);
    // A killed tween may stop anywhere between 0 and 1, so full size is set here, but only while
    // the shell still belongs to this view.
    if (it != _active.end() && it->second == object && object) object->SetLocalScale({1, 1, 1});
    if (_scaleUpCounter > 0) --_scaleUpCounter;
    CompleteShowIfDone();
}

void ObjectLayer::CompleteShowIfDone() {
    // Done once nothing pops any more and nothing is left to start: a pair cleared while the
    // others still wait to start does not end the show early.
    if (_scaleUpCounter != 0) return;
    // With five pairs, the first may land before the second starts: the counter is 0 but next is
    // 1, so the show goes on.
    if (auto* driver = _driver.Get(); driver && !driver->AllStarted()) return;
    auto callback = std::move(_showCallback);
    _showCallback = nullptr;
    if (callback) callback();
}

void ObjectLayer::ClearBoard() {
    // Dropped first, because the releases below kill tweens whose handlers would otherwise
    // complete the show of a level that is ending.
    _showCallback = nullptr;
    ++_showGeneration;
    if (auto* driver = _driver.Get()) driver->Stop();
    // Works on a copy of the keys, since Dispose and Clear can change _active. The count test
    // skips a view that the disposal of an earlier one has removed.
    std::vector<IModuleView*> views;
    for (auto& [view, object] : _active) views.push_back(view);
    // Only views that still exist can be disposed.
    for (IModuleView* view : views)
        if (_active.count(view) && !Gone(view)) view->Dispose();
    // What is left belongs to views already destroyed or to ones whose Dispose did not clear them;
    // Clear uses the pointer as a key and does not read the view.
    views.clear();
    for (auto& [view, object] : _active) views.push_back(view);
    for (IModuleView* view : views) Clear(view);
    // Also drops the count of invisible views, which Clear does not lower because they have no
    // shell.
    _activeCells = 0;
}

// ---- block layer ----

namespace {
// The streak a swept piece leaves: drawn while the piece moves and its sparks live, then hidden,
// so no streak stays over a cell once the board rests.
class SweepTrail : public Platform::Component {
public:
    void Show(float seconds) { _left = seconds; }
    float Left() const { return _left; }

protected:
    void Update() override {
        // Show sets the time left and this counts it down; a new Show during the countdown starts
        // it afresh.
        _left -= Platform::Time::deltaTime();
        if (_left > 0) return;
        for (auto* ps : sceneObject().GetComponentsInChildren<Platform::ParticleSystem>(true)) {
            ps->Stop();
            ps->Clear();
        }
        sceneObject().SetActive(false);
    }

private:
    float _left = 0;
};

// The move's time and the longest spark life after it.
float SweepShowSeconds(Platform::SceneObject& sweep) {
    float sparks = 0;
    // The longest life counts, not the sum: with systems of 0.3 and 0.5, the streak stays 0.5 past
    // the move.
    for (auto* ps : sweep.GetComponentsInChildren<Platform::ParticleSystem>(true)) sparks = std::max(sparks, ps->startLifetime);
    return BlockView::Setting::MoveDuration + sparks;
}
}  // namespace

BlockObjectLayer::BlockObjectLayer(std::int32_t order, const std::string& layerName, const TilemapSettings& settings,
                                   const BoardViewData& viewData, LayerStack& stack)
    : ObjectLayer(order, layerName, settings, viewData, stack) {
    const std::string prototype = LookPrototypes::TemplatePrototype("VFXSweep");
    // Without the template or its prototype _sweep stays null and Sweep does nothing, so the layer
    // works without the streak.
    if (!viewData.layerViewData.FindTemplate("VFXSweep") || !Platform::Prototypes::Has(prototype)) return;
    SceneObject& sweep = Platform::Instantiate(prototype, Parent());
    sweep.SetLayer(kBoardRenderLayer);
    sweep.AddComponent<SweepTrail>();
    sweep.SetActive(false);
    _sweep = &sweep;
}

// The layer has a single streak: a second sweep while the first still shows moves it to the new
// start and restarts its time.
void BlockObjectLayer::Sweep(Vector3 from, Vector3 to) {
    SceneObject* sweep = _sweep.Get();
    if (!sweep) return;
    sweep->SetActive(true);
    sweep->SetPosition(from);
    // Direction of the move as an angle from the x axis: from (0, 0) to (0, 2) gives 90 degrees,
    // to (-2, 0) gives 180, and equal points give 0.
    const float degrees = std::atan2(to.y - from.y, to.x - from.x) * 180.0f / 3.14159265f;
    sweep->SetEulerAngles({0, 0, degrees});
    if (auto* ps = sweep->GetComponent<Platform::ParticleSystem>()) ps->Play();
    if (auto* trail = sweep->GetComponent<SweepTrail>()) trail->Show(SweepShowSeconds(*sweep));
}

}  // namespace Quillmoor::Match3::View::Drawn
