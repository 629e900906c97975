#pragma once
// Effect: a pooled transient visual of the board (burst, trail, flight, counter). Two moments
// callers wait on: clear (OnClear, the visual has done its job) and complete (OnComplete, it may
// go back to its pool). Each play raises each at most once, for the handlers present then, and
// drops those handlers. The frame timers raise them after clearDuration and completeDuration;
// with WaitForVisualCompletion they also wait for the non-looping particles to die out. Going
// inactive (released early) raises a pending clear, kills its tweens, stops its particles and
// drops every handler.
//
// The drawn board's classes live in Quillmoor::Match3::View::Drawn, beside the engine's
// interfaces of the same names in Quillmoor::Match3::View.

#include "match3/cells/enums.h"
#include "match3/views/i_board_view.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"

#include <memory>
#include <string>
#include <vector>

namespace Quillmoor::Match3::View::Drawn {

class Effect : public Platform::Component, public View::IEffect {
public:
    Effect() = default;
    Effect(const Effect& other);

    std::string id;
    // Set by a template that names its own system (it keeps its completeDuration); else found on
    // the effect's object at creation.
    Platform::Ref<Platform::ParticleSystem> mainParticleSystem;
    float clearDuration = 1;
    bool deactiveOnComplete = true;
    std::int32_t poolWarmUpCount = 5;
    float completeDuration = 0;

    bool WaitForVisualCompletion() const { return _waitForVisualCompletion; }
    void SetWaitForVisualCompletion(bool wait) { _waitForVisualCompletion = wait; }
    float ClearDuration() const { return clearDuration; }

    virtual void Play();
    virtual void Play(Platform::Vector3 destination);
    virtual void SetSprite(std::shared_ptr<Platform::Sprite> sprite);
    virtual void SetCountAndColor(std::int32_t count, BlockColor color);

    // Raises OnComplete, then drops its handlers, then runs the after-complete step.
    void Complete();
    // Runs once, after every OnComplete handler of this play: whoever gives the effect back to
    // its pool does it here, so handlers added after it still run. Cleared by a new play and
    // by going inactive.
    void SetAfterComplete(std::function<void()> step) { _afterComplete = std::move(step); }
    // Raises OnClear once per play and drops its handlers.
    void NotifyClear();
    bool IsVisualSettled() const;
    bool ClearNotified() const { return _clearNotified; }
    void RemoveAllListeners();

    Platform::Connection AddOnClear(std::function<void()> handler) { return OnClear.Subscribe(std::move(handler)); }
    Platform::Connection AddOnComplete(std::function<void()> handler) { return OnComplete.Subscribe(std::move(handler)); }
    void RemoveOnClear(Platform::Connection& c) { c.Disconnect(); }
    void RemoveOnComplete(Platform::Connection& c) { c.Disconnect(); }

    void RemapRefs(const Platform::RefRemapper& r) override;

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;

    // Every play starts afresh: no clear raised yet, both timers at zero, no waiting on particles.
    void ResetPlayState();
    // A non-looping particle system of the effect (children included) still has particles.
    bool AnyVisualAlive() const;
    const std::vector<Platform::Ref<Platform::ParticleSystem>>& VisualParticles() const;

private:
    std::function<void()> _afterComplete;
    bool _waitForVisualCompletion = false;
    float _clearElapsed = 0;
    float _completeElapsed = 0;
    bool _clearNotified = false;
    mutable bool _visualsFound = false;
    mutable std::vector<Platform::Ref<Platform::ParticleSystem>> _visualParticles;
};

// The drawn effect behind a view's effect handle, or null for another kind.
inline Effect* AsDrawn(View::IEffect* e) { return dynamic_cast<Effect*>(e); }

}  // namespace Quillmoor::Match3::View::Drawn
