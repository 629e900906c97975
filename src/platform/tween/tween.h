#pragma once
// The tween engine.
//   Tween          - handle to a running tween or sequence (copyable; stays safe after kill)
//   Sequence       - a tween made of other tweens, intervals and callbacks on one timeline
//   TweenManager   - owns the running tweens and advances them once per frame
//   Tweens::To     - a tween over any value reached through a getter and a setter
//   Tweens::Shake  - seeded, deterministic shake of a vector value
//
// Time is kept in double seconds and boundaries are compared with a small tolerance, so a
// fixed step (say 0.1 s) reaches a callback placed at 0.3 s on exactly the third frame on
// every machine. A tween created before the manager's update of a frame advances in that
// frame; one created inside a tween callback first advances on the next frame.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/scene/math_types.h"
#include "platform/tween/ease.h"

namespace Quillmoor::Platform {

class TweenManager;

enum class LoopType { Restart, Yoyo };

namespace detail {
class TweenCore;
class SequenceCore;
}  // namespace detail

class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<detail::TweenCore> core) : core_(std::move(core)) {}

    // Settings; call them before the tween starts (they are ignored on an empty handle).
    Tween& SetEase(Ease ease);
    Tween& SetEase(Ease ease, float overshoot);                // back curves
    Tween& SetEase(Ease ease, float amplitude, float period);  // elastic curves
    Tween& SetDelay(float seconds);
    // loops: total plays, -1 for endless. Yoyo plays every second loop backwards.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // true: advance on unscaled (real) time, untouched by the time scale.
    Tween& SetUpdate(bool unscaledTime);
    // The key Kill/Complete by target use; shortcuts set it to the animated object.
    Tween& SetTarget(const void* target);
    // The end value is an offset from the start value.
    Tween& SetRelative(bool relative = true);
    // Start at the given end value and animate back to the current one (from the tween's start).
    Tween& From();
    // false: the tween stays alive (and can be restarted) after it completes.
    Tween& SetAutoKill(bool autoKill);
    // The tween is killed (OnKill runs, OnComplete does not) once `alive` answers false.
    Tween& SetLink(std::function<bool()> alive);

    Tween& OnStart(std::function<void()> callback);         // first play, after the delay
    Tween& OnUpdate(std::function<void()> callback);        // every advance
    Tween& OnStepComplete(std::function<void()> callback);  // end of each loop
    Tween& OnComplete(std::function<void()> callback);      // end of the last loop
    Tween& OnKill(std::function<void()> callback);          // once, when killed

    // Stops the tween; with complete = true it first jumps to its end (OnComplete runs).
    void Kill(bool complete = false);
    // Jumps to the end: final values, the callbacks of a sequence that are passed, OnComplete.
    // Endless loops have no end and are left running.
    void Complete();
    void Pause();
    void Play();
    // Back to the start (values at their start, delay again) and playing.
    void Restart();
    // Moves to a time on the tween's own timeline (delay included), firing callbacks.
    void Goto(float seconds);

    bool IsValid() const { return core_ != nullptr; }
    bool IsActive() const;  // not killed
    bool IsPlaying() const;
    bool IsComplete() const;
    // Loops included (infinity for endless loops), delay excluded.
    float Duration(bool includeLoops = true) const;
    float Delay() const;
    // Seconds played, delay excluded.
    float Elapsed() const;
    int CompletedLoops() const;
    const void* Target() const;

    friend bool operator==(const Tween& a, const Tween& b) { return a.core_ == b.core_; }
    std::shared_ptr<detail::TweenCore> Core() const { return core_; }

protected:
    std::shared_ptr<detail::TweenCore> core_;
};

class Sequence : public Tween {
public:
    Sequence() = default;
    explicit Sequence(std::shared_ptr<detail::TweenCore> core) : Tween(std::move(core)) {}

    // Building: only before the sequence has started. An added tween leaves the manager's
    // list and is driven by the sequence from then on.
    Sequence& Append(Tween tween);
    Sequence& Join(Tween tween);  // starts with the item appended or joined last
    Sequence& Insert(float atSeconds, Tween tween);
    Sequence& Prepend(Tween tween);
    Sequence& AppendInterval(float seconds);
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float atSeconds, std::function<void()> callback);

private:
    detail::SequenceCore* Seq() const;
};

class TweenManager {
public:
    TweenManager();
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // The manager the running engine's frame drives (hooked on first use); ResetDefault kills
    // everything in it (tests).
    static TweenManager& Default();
    static void ResetDefault();

    // Advances every playing tween: scaled tweens by deltaTime, the others by unscaled time.
    void Update(double deltaTime, double unscaledDeltaTime);

    // An empty tween driven by a type-erased start and apply pair. `startup` captures the
    // start value when the tween first starts; `apply` receives the eased progress.
    Tween Create(float duration, std::function<void()> startup, std::function<void(float eased)> apply);
    Sequence CreateSequence();
    // A tween that only waits, then runs `callback` (as OnComplete).
    Tween DelayedCall(float seconds, std::function<void()> callback);

    // Kills the tweens with this target; returns how many.
    int Kill(const void* target, bool complete = false);
    int KillAll(bool complete = false);
    int Complete(const void* target);
    int Pause(const void* target);
    int Play(const void* target);
    // Running (not killed) tweens of a target, sequences' children excluded.
    int CountOf(const void* target) const;
    bool IsTweening(const void* target) const { return CountOf(target) > 0; }
    int ActiveCount() const;

    // Keeps storage for this many running tweens and sequences, so starting them and the frame's
    // update do not allocate. It is no limit: more still start and run.
    void SetCapacity(int tweens, int sequences);
    int TweenCapacity() const { return tweenCapacity_; }
    int SequenceCapacity() const { return sequenceCapacity_; }

private:
    friend class detail::TweenCore;
    friend class detail::SequenceCore;
    void Add(std::shared_ptr<detail::TweenCore> core);
    void DriveByEngine();
    void Remove(detail::TweenCore* core);
    std::vector<std::shared_ptr<detail::TweenCore>> active_;
    std::vector<std::shared_ptr<detail::TweenCore>> snapshot_;  // the frame's copy, reused
    int tweenCapacity_ = 0;
    int sequenceCapacity_ = 0;
    bool updating_ = false;
};

// Interpolation for the value types tweens know; add an overload for a new type.
inline float TweenLerp(float a, float b, float t) {
    return a + (b - a) * t;
}
inline double TweenLerp(double a, double b, float t) {
    return a + (b - a) * t;
}
inline Vector2 TweenLerp(Vector2 a, Vector2 b, float t) {
    return a + (b - a) * t;
}
inline Vector3 TweenLerp(Vector3 a, Vector3 b, float t) {
    return a + (b - a) * t;
}
inline Color TweenLerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// Rotations take the short way round.
inline Quaternion TweenLerp(Quaternion a, Quaternion b, float t) {
    return Quaternion::SlerpUnclamped(a, b, t);
}
inline Quaternion TweenAdd(Quaternion a, Quaternion b) {
    return a * b;
}
inline float TweenAdd(float a, float b) {
    return a + b;
}
inline double TweenAdd(double a, double b) {
    return a + b;
}
inline Vector2 TweenAdd(Vector2 a, Vector2 b) {
    return a + b;
}
inline Vector3 TweenAdd(Vector3 a, Vector3 b) {
    return a + b;
}
inline Color TweenAdd(Color a, Color b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}

namespace detail {
// Shared state of a getter/setter tween before it starts; the manager's tween reads it.
template <typename T>
struct ValueState {
    std::function<T()> getter;
    std::function<void(T)> setter;
    T start{};
    T end{};  // as given
    T to{};   // where it goes, once started
};
bool IsRelative(const TweenCore& core);
bool IsFrom(const TweenCore& core);
}  // namespace detail

namespace Tweens {

// A tween from the getter's value (read when the tween starts) to `end` over `duration`.
template <typename T>
Tween To(TweenManager& manager, std::function<T()> getter, std::function<void(T)> setter, T end,
         float duration) {
    auto state = std::make_shared<detail::ValueState<T>>();
    state->getter = std::move(getter);
    state->setter = std::move(setter);
    state->end = end;
    auto core = std::make_shared<std::weak_ptr<detail::TweenCore>>();
    Tween tween = manager.Create(
        duration,
        [state, core] {
            auto self = core->lock();
            T current = state->getter();
            T target = self && detail::IsRelative(*self) ? TweenAdd(current, state->end) : state->end;
            if (self && detail::IsFrom(*self)) {
                state->start = target;
                state->to = current;
            } else {
                state->start = current;
                state->to = target;
            }
        },
        [state](float t) { state->setter(TweenLerp(state->start, state->to, t)); });
    *core = tween.Core();
    return tween;
}
template <typename T>
Tween To(std::function<T()> getter, std::function<void(T)> setter, T end, float duration) {
    return To<T>(TweenManager::Default(), std::move(getter), std::move(setter), end, duration);
}

// Only the alpha of a colour value (an image, a label, a sprite).
Tween ToAlpha(std::function<Color()> getter, std::function<void(Color)> setter, float alpha, float duration);

// A z rotation in degrees, not wrapped, so 0 → 720 turns twice.
inline Tween ToRotation(std::function<float()> getter, std::function<void(float)> setter, float degrees,
                        float duration) {
    return To<float>(std::move(getter), std::move(setter), degrees, duration);
}

struct ShakeSettings {
    Vector3 strength{1, 1, 0};
    int vibrato = 10;        // shakes per second
    float randomness = 90;   // degrees of direction change between shakes (0..180)
    bool fadeOut = true;     // strength falls to 0 at the end
    std::uint32_t seed = 1;  // same seed, same shake
};
// Shakes around the value the getter gives at start and comes back to it at the end.
Tween Shake(std::function<Vector3()> getter, std::function<void(Vector3)> setter, float duration,
            const ShakeSettings& settings = {});

Sequence NewSequence();
Tween DelayedCall(float seconds, std::function<void()> callback);
inline int Kill(const void* target, bool complete = false) {
    return TweenManager::Default().Kill(target, complete);
}
inline int Complete(const void* target) {
    return TweenManager::Default().Complete(target);
}

}  // namespace Tweens

}  // namespace Quillmoor::Platform
