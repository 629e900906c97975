// The tween core.
//   TweenCore      - timeline position, delay, loops, callbacks; Goto() moves along it
//   SequenceCore   - items (tweens and callbacks) placed on one timeline
//   TweenManager   - the running list, per-frame update, kill/complete by target
//   Tweens::*      - generic constructors (alpha, shake, sequences, delayed calls)

#include "platform/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/app/engine.h"
#include "platform/util/diag.h"

namespace Quillmoor::Platform {

namespace detail {

namespace {
// Boundary tolerance: a fixed step summed in double lands within this of the boundary.
constexpr double kEps = 1e-6;
constexpr double kInf = std::numeric_limits<double>::infinity();
}  // namespace

class TweenCore : public std::enable_shared_from_this<TweenCore> {
public:
    explicit TweenCore(TweenManager* manager) : manager(manager) {}
    virtual ~TweenCore() = default;

    TweenManager* manager;
    SequenceCore* parent = nullptr;

    double delay = 0;
    double duration = 0;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    EaseParams easeParams;
    bool unscaled = false;
    bool relative = false;
    bool from = false;
    bool autoKill = true;
    const void* target = nullptr;
    std::function<bool()> link;

    std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;

    double position = 0;  // on the own timeline, delay included
    bool started = false;
    bool startFired = false;
    bool complete = false;
    bool killed = false;
    bool playing = true;
    bool rendered = false;  // anything drawn yet (sequences fire their time-0 callbacks once)
    int completedLoops = 0;

    double FullDuration() const { return loops < 0 ? kInf : delay + duration * loops; }
    bool Locked() const { return started || parent != nullptr; }

    // Moves to `to` (clamped to the timeline); fires callbacks when `fire`.
    void Goto(double to, bool fire);
    void Kill(bool completeFirst);
    void Complete();
    void Rewind();

protected:
    // Captures start values (value tweens) when first started.
    virtual void Startup() {}
    // Renders the loop-local span a → b (both in 0..duration, b < a when going backwards).
    // `freshLoop`: the span starts a new forward loop (callbacks at a fire too).
    virtual void Render(double a, double b, bool fire, bool freshLoop) = 0;
    virtual void OnKilled() {}

private:
    void Split(double t, int& loop, double& local) const;
    void RenderSpan(int loop, double a, double b, bool fire, bool freshLoop);
};

class ValueCore final : public TweenCore {
public:
    using TweenCore::TweenCore;
    std::function<void()> startup;
    std::function<void(float)> apply;

protected:
    void Startup() override {
        if (startup) startup();
    }
    void Render(double, double b, bool, bool) override {
        if (!apply) return;
        float t = duration > 0 ? float(std::clamp(b / duration, 0.0, 1.0)) : 1.0f;
        apply(EvaluateEase(ease, t, easeParams));
    }
};

class SequenceCore final : public TweenCore {
public:
    explicit SequenceCore(TweenManager* m) : TweenCore(m) { ease = Ease::Linear; }

    struct Item {
        double start = 0;
        std::shared_ptr<TweenCore> tween;  // or a callback
        std::function<void()> callback;
        double End() const { return tween ? start + tween->FullDuration() : start; }
    };
    std::vector<Item> items;  // kept sorted by start (stable), so rendering follows time
    double lastAppendStart = 0;

    bool CanBuild() const {
        if (Locked() || killed) {
            Diag::Warn("tween", "a sequence cannot change once it has started or joined another one");
            return false;
        }
        return true;
    }
    void AddItem(Item item) {
        auto it = std::upper_bound(items.begin(), items.end(), item.start,
                                   [](double s, const Item& i) { return s < i.start; });
        items.insert(it, std::move(item));
        for (auto& i : items) duration = std::max(duration, i.End());
    }
    bool Adopt(const std::shared_ptr<TweenCore>& t) {
        if (!t || t->killed || t.get() == this || t->parent || t->started) {
            Diag::Warn("tween", "only a fresh tween can join a sequence");
            return false;
        }
        if (t->loops < 0) {
            Diag::Warn("tween", "an endless tween cannot join a sequence");
            return false;
        }
        t->parent = this;
        t->manager->Remove(t.get());
        return true;
    }
    void Shift(double by) {
        for (auto& i : items) i.start += by;
        lastAppendStart += by;
        duration += by;
    }

protected:
    void Render(double a, double b, bool fire, bool freshLoop) override {
        if (b >= a) {
            if (freshLoop) {
                // A restarted loop puts every child back at its start, last first.
                for (auto it = items.rbegin(); it != items.rend(); ++it)
                    if (it->tween && it->tween->started) it->tween->Rewind();
            }
            bool inclusive = freshLoop || !rendered;
            rendered = true;
            for (auto& item : items) {
                if (killed) return;
                if (item.callback) {
                    bool after = inclusive ? item.start >= a - kEps : item.start > a + kEps;
                    if (fire && after && item.start <= b + kEps) item.callback();
                } else if (b + kEps >= item.start) {
                    double local = std::min(b - item.start, item.tween->FullDuration());
                    if (local != item.tween->position || !item.tween->started) item.tween->Goto(local, fire);
                }
            }
        } else {
            rendered = true;
            for (auto it = items.rbegin(); it != items.rend(); ++it) {
                if (killed) return;
                if (it->callback) {
                    if (fire && it->start < a - kEps && it->start >= b - kEps) it->callback();
                } else if (it->tween->started && a + kEps >= it->start) {
                    double local = std::max(b - it->start, 0.0);
                    if (local != it->tween->position) it->tween->Goto(local, fire);
                }
            }
        }
    }
    void OnKilled() override {
        for (auto& item : items)
            if (item.tween) item.tween->Kill(false);
    }
};

void TweenCore::Split(double t, int& loop, double& local) const {
    if (duration <= 0) {
        loop = loops < 0 ? 0 : loops - 1;
        local = 0;
        return;
    }
    double n = std::floor((t + kEps) / duration);
    if (loops >= 0 && n >= loops) {
        loop = loops - 1;
        local = duration;
        return;
    }
    loop = int(std::min(n, double(std::numeric_limits<int>::max() - 1)));
    local = std::clamp(t - n * duration, 0.0, duration);
}

void TweenCore::RenderSpan(int loop, double a, double b, bool fire, bool freshLoop) {
    if (loopType == LoopType::Yoyo && (loop % 2) == 1)
        Render(duration - a, duration - b, fire, false);
    else
        Render(a, b, fire, freshLoop && loop > 0 && loopType == LoopType::Restart);
}

void TweenCore::Goto(double to, bool fire) {
    if (killed) return;
    const double full = FullDuration();
    if (to >= full - kEps) to = full;
    to = std::max(0.0, to);
    const double fromPos = position;
    position = to;

    if (to + kEps < delay) {
        // In the delay: a tween rewound into it shows its start again.
        if (started && fromPos > to) RenderSpan(0, std::max(0.0, fromPos - delay), 0, fire, false);
        if (complete && to < fromPos) complete = false;
        return;
    }
    if (!started) {
        started = true;
        Startup();
    }
    if (!startFired && fire) {
        startFired = true;
        if (onStart) onStart();
        if (killed) return;
    }

    int la, lb;
    double ta, tb;
    Split(std::max(0.0, fromPos - delay), la, ta);
    Split(to - delay, lb, tb);
    if (!rendered && fromPos <= delay) {
        la = 0;
        ta = 0;
    }

    if (duration <= 0) {
        Render(0, 0, fire, false);
    } else if (lb == la) {
        RenderSpan(la, ta, tb, fire, false);
    } else if (lb > la) {
        RenderSpan(la, ta, duration, fire, false);
        if (killed) return;
        completedLoops = la + 1;
        if (fire && onStepComplete) onStepComplete();
        // A huge step over many loops only needs the callbacks of the last few.
        int first = std::max(la + 1, lb - 4);
        for (int l = first; l < lb && !killed; ++l) {
            RenderSpan(l, 0, duration, fire, true);
            completedLoops = l + 1;
            if (fire && onStepComplete && !killed) onStepComplete();
        }
        if (killed) return;
        RenderSpan(lb, 0, tb, fire, true);
    } else {
        RenderSpan(la, ta, 0, fire, false);
        for (int l = la - 1; l > lb && !killed; --l) RenderSpan(l, duration, 0, fire, false);
        if (!killed) RenderSpan(lb, duration, tb, fire, false);
        completedLoops = lb;
    }
    rendered = true;
    if (killed) return;
    if (fire && onUpdate) onUpdate();
    if (killed) return;

    if (to >= full && !complete) {
        complete = true;
        completedLoops = loops;
        if (fire && onStepComplete) onStepComplete();
        if (killed) return;
        if (fire && onComplete) onComplete();
        if (!killed && autoKill && !parent) Kill(false);
    } else if (to < full) {
        complete = false;
    }
}

void TweenCore::Rewind() {
    if (!started || killed) return;
    Goto(0, false);
    rendered = false;
    complete = false;
    completedLoops = 0;
}

void TweenCore::Complete() {
    if (killed || loops < 0 || complete) return;
    if (!startFired) {
        // Jumping straight to the end still counts as starting.
        if (!started) {
            started = true;
            Startup();
        }
        startFired = true;
        if (onStart) onStart();
        if (killed) return;
    }
    Goto(FullDuration(), true);
}

void TweenCore::Kill(bool completeFirst) {
    if (killed) return;
    auto keep = shared_from_this();
    if (completeFirst) {
        bool wasAutoKill = autoKill;
        autoKill = false;
        Complete();
        autoKill = wasAutoKill;
        if (killed) return;
    }
    killed = true;
    playing = false;
    OnKilled();
    if (onKill) {
        auto cb = std::move(onKill);
        onKill = nullptr;
        cb();
    }
    if (!parent) manager->Remove(this);
}

bool IsRelative(const TweenCore& core) {
    return core.relative;
}
bool IsFrom(const TweenCore& core) {
    return core.from;
}

}  // namespace detail

using detail::SequenceCore;
using detail::TweenCore;

// ---- Tween handle ----

#define QM_SET(body)                     \
    if (core_ && !core_->Locked()) body; \
    return *this

Tween& Tween::SetEase(Ease ease) {
    if (core_) core_->ease = ease;
    return *this;
}
Tween& Tween::SetEase(Ease ease, float overshoot) {
    if (core_) {
        core_->ease = ease;
        core_->easeParams.overshoot = overshoot;
        core_->easeParams.amplitude = overshoot;
    }
    return *this;
}
Tween& Tween::SetEase(Ease ease, float amplitude, float period) {
    if (core_) {
        core_->ease = ease;
        core_->easeParams.amplitude = amplitude;
        core_->easeParams.overshoot = amplitude;
        core_->easeParams.period = period;
    }
    return *this;
}
Tween& Tween::SetDelay(float seconds) {
    QM_SET(core_->delay = std::max(0.0f, seconds));
}
Tween& Tween::SetLoops(int loops, LoopType type) {
    QM_SET((core_->loops = loops < 0 ? -1 : std::max(1, loops), core_->loopType = type));
}
Tween& Tween::SetUpdate(bool unscaledTime) {
    QM_SET(core_->unscaled = unscaledTime);
}
Tween& Tween::SetTarget(const void* target) {
    if (core_) core_->target = target;
    return *this;
}
Tween& Tween::SetRelative(bool relative) {
    QM_SET(core_->relative = relative);
}
Tween& Tween::From() {
    QM_SET(core_->from = true);
}
Tween& Tween::SetAutoKill(bool autoKill) {
    if (core_) core_->autoKill = autoKill;
    return *this;
}
Tween& Tween::SetLink(std::function<bool()> alive) {
    if (core_) core_->link = std::move(alive);
    return *this;
}
Tween& Tween::OnStart(std::function<void()> cb) {
    if (core_) core_->onStart = std::move(cb);
    return *this;
}
Tween& Tween::OnUpdate(std::function<void()> cb) {
    if (core_) core_->onUpdate = std::move(cb);
    return *this;
}
Tween& Tween::OnStepComplete(std::function<void()> cb) {
    if (core_) core_->onStepComplete = std::move(cb);
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> cb) {
    if (core_) core_->onComplete = std::move(cb);
    return *this;
}
Tween& Tween::OnKill(std::function<void()> cb) {
    if (core_) core_->onKill = std::move(cb);
    return *this;
}
#undef QM_SET

void Tween::Kill(bool complete) {
    if (core_) core_->Kill(complete);
}
void Tween::Complete() {
    if (core_) core_->Complete();
}
void Tween::Pause() {
    if (core_) core_->playing = false;
}
void Tween::Play() {
    if (core_ && !core_->killed) core_->playing = true;
}
void Tween::Restart() {
    if (!core_ || core_->killed) return;
    core_->Rewind();
    core_->position = 0;
    core_->startFired = false;
    core_->playing = true;
}
void Tween::Goto(float seconds) {
    if (core_) core_->Goto(seconds, true);
}
bool Tween::IsActive() const {
    return core_ && !core_->killed;
}
bool Tween::IsPlaying() const {
    return IsActive() && core_->playing && !core_->complete;
}
bool Tween::IsComplete() const {
    return core_ && core_->complete;
}
float Tween::Duration(bool includeLoops) const {
    if (!core_) return 0;
    if (!includeLoops) return float(core_->duration);
    return core_->loops < 0 ? std::numeric_limits<float>::infinity() : float(core_->duration * core_->loops);
}
float Tween::Delay() const {
    return core_ ? float(core_->delay) : 0;
}
float Tween::Elapsed() const {
    return core_ ? float(std::max(0.0, core_->position - core_->delay)) : 0;
}
int Tween::CompletedLoops() const {
    return core_ ? core_->completedLoops : 0;
}
const void* Tween::Target() const {
    return core_ ? core_->target : nullptr;
}

// ---- Sequence ----

SequenceCore* Sequence::Seq() const {
    return static_cast<SequenceCore*>(core_.get());
}

Sequence& Sequence::Append(Tween tween) {
    auto* s = Seq();
    if (!s || !s->CanBuild() || !s->Adopt(tween.Core())) return *this;
    double at = s->duration;
    s->lastAppendStart = at;
    s->AddItem({at, tween.Core(), nullptr});
    return *this;
}
Sequence& Sequence::Join(Tween tween) {
    auto* s = Seq();
    if (!s || !s->CanBuild() || !s->Adopt(tween.Core())) return *this;
    s->AddItem({s->lastAppendStart, tween.Core(), nullptr});
    return *this;
}
Sequence& Sequence::Insert(float at, Tween tween) {
    auto* s = Seq();
    if (!s || !s->CanBuild() || !s->Adopt(tween.Core())) return *this;
    s->AddItem({std::max(0.0f, at), tween.Core(), nullptr});
    return *this;
}
Sequence& Sequence::Prepend(Tween tween) {
    auto* s = Seq();
    if (!s || !s->CanBuild() || !s->Adopt(tween.Core())) return *this;
    s->Shift(tween.Core()->FullDuration());
    s->lastAppendStart = 0;
    s->AddItem({0, tween.Core(), nullptr});
    return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
    auto* s = Seq();
    if (s && s->CanBuild()) s->duration += std::max(0.0f, seconds);
    return *this;
}
Sequence& Sequence::PrependInterval(float seconds) {
    auto* s = Seq();
    if (s && s->CanBuild()) s->Shift(std::max(0.0f, seconds));
    return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    auto* s = Seq();
    if (s && s->CanBuild()) s->AddItem({s->duration, nullptr, std::move(callback)});
    return *this;
}
Sequence& Sequence::InsertCallback(float at, std::function<void()> callback) {
    auto* s = Seq();
    if (s && s->CanBuild()) s->AddItem({std::max(0.0f, at), nullptr, std::move(callback)});
    return *this;
}

// ---- Manager ----

TweenManager::TweenManager() = default;
TweenManager::~TweenManager() {
    // Quietly: callbacks must not run into objects that are already gone.
    for (auto& t : active_) t->killed = true;
}

namespace {
std::unique_ptr<TweenManager>& DefaultSlot() {
    static std::unique_ptr<TweenManager> slot = std::make_unique<TweenManager>();
    return slot;
}
}  // namespace

TweenManager& TweenManager::Default() {
    return *DefaultSlot();
}
void TweenManager::ResetDefault() {
    DefaultSlot()->KillAll(false);
}

void TweenManager::Add(std::shared_ptr<TweenCore> core) {
    if (this == DefaultSlot().get()) DriveByEngine();
    active_.push_back(std::move(core));
}

void TweenManager::DriveByEngine() {
    // The default manager follows the running engine's frame (after the components' Update).
    static ScopedConnection hook;
    static Engine* hooked = nullptr;
    Engine* e = Engine::Current();
    if (!e || (hook.Connected() && hooked == e)) return;
    if (hooked && !hook.Connected()) {
        // The previous engine (and every object its tweens pointed at) is gone.
        for (auto& t : active_) t->killed = true;
        active_.clear();
    }
    hooked = e;
    hook = e->onUpdate.Subscribe([this, e] { Update(e->time().deltaTime, e->time().unscaledDeltaTime); });
}

void TweenManager::Remove(TweenCore* core) {
    if (updating_) return;  // swept at the end of the update
    active_.erase(std::remove_if(active_.begin(), active_.end(), [core](auto& t) { return t.get() == core; }),
                  active_.end());
}

void TweenManager::Update(double deltaTime, double unscaledDeltaTime) {
    if (updating_) return;
    updating_ = true;
    auto snapshot = active_;
    for (auto& t : snapshot) {
        if (t->killed || t->parent) continue;
        if (t->link && !t->link()) {
            t->Kill(false);
            continue;
        }
        if (!t->playing || t->complete) continue;
        double step = t->unscaled ? unscaledDeltaTime : deltaTime;
        if (step < 0) step = 0;
        t->Goto(t->position + step, true);
    }
    updating_ = false;
    active_.erase(
        std::remove_if(active_.begin(), active_.end(), [](auto& t) { return t->killed || t->parent; }),
        active_.end());
}

Tween TweenManager::Create(float duration, std::function<void()> startup, std::function<void(float)> apply) {
    auto core = std::make_shared<detail::ValueCore>(this);
    core->duration = std::max(0.0f, duration);
    core->startup = std::move(startup);
    core->apply = std::move(apply);
    Add(core);
    return Tween(core);
}

Sequence TweenManager::CreateSequence() {
    auto core = std::make_shared<SequenceCore>(this);
    Add(core);
    return Sequence(core);
}

Tween TweenManager::DelayedCall(float seconds, std::function<void()> callback) {
    Tween t = Create(0, nullptr, nullptr);
    t.SetDelay(seconds).SetEase(Ease::Linear).OnComplete(std::move(callback));
    return t;
}

template <typename F>
static int ForTarget(std::vector<std::shared_ptr<TweenCore>> list, const void* target, F f) {
    int n = 0;
    for (auto& t : list) {
        if (t->killed || t->parent || t->target != target || !target) continue;
        f(*t);
        ++n;
    }
    return n;
}

int TweenManager::Kill(const void* target, bool complete) {
    return ForTarget(active_, target, [complete](TweenCore& t) { t.Kill(complete); });
}
int TweenManager::KillAll(bool complete) {
    auto list = active_;
    int n = 0;
    for (auto& t : list) {
        if (t->killed || t->parent) continue;
        t->Kill(complete);
        ++n;
    }
    return n;
}
int TweenManager::Complete(const void* target) {
    return ForTarget(active_, target, [](TweenCore& t) { t.Complete(); });
}
int TweenManager::Pause(const void* target) {
    return ForTarget(active_, target, [](TweenCore& t) { t.playing = false; });
}
int TweenManager::Play(const void* target) {
    return ForTarget(active_, target, [](TweenCore& t) { t.playing = true; });
}
int TweenManager::CountOf(const void* target) const {
    int n = 0;
    for (auto& t : active_)
        if (!t->killed && !t->parent && target && t->target == target) ++n;
    return n;
}
int TweenManager::ActiveCount() const {
    int n = 0;
    for (auto& t : active_)
        if (!t->killed && !t->parent) ++n;
    return n;
}

// ---- Generic constructors ----

namespace Tweens {

Tween ToAlpha(std::function<Color()> getter, std::function<void(Color)> setter, float alpha, float duration) {
    auto g = std::move(getter);
    auto s = std::move(setter);
    return To<float>([g] { return g().a; },
                     [g, s](float a) {
                         Color c = g();
                         c.a = a;
                         s(c);
                     },
                     alpha, duration);
}

namespace {
// splitmix64: tiny, and the same numbers on every compiler.
struct ShakeRandom {
    std::uint64_t state;
    float Next(float lo, float hi) {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return lo + (hi - lo) * float(double(z >> 11) / double(1ull << 53));
    }
};
}  // namespace

Tween Shake(std::function<Vector3()> getter, std::function<void(Vector3)> setter, float duration,
            const ShakeSettings& settings) {
    struct State {
        std::function<Vector3()> getter;
        std::function<void(Vector3)> setter;
        Vector3 origin;
        std::vector<Vector3> points;  // offsets; the last is zero
    };
    auto st = std::make_shared<State>();
    st->getter = std::move(getter);
    st->setter = std::move(setter);
    ShakeSettings cfg = settings;
    float dur = std::max(0.0f, duration);
    Tween t = TweenManager::Default().Create(
        dur,
        [st, cfg, dur] {
            st->origin = st->getter();
            ShakeRandom rng{cfg.seed};
            int n = std::max(2, int(std::lround(cfg.vibrato * dur)));
            float randomness = std::clamp(cfg.randomness, 0.0f, 180.0f);
            float angle = rng.Next(0, 360);
            st->points.clear();
            for (int i = 0; i < n - 1; ++i) {
                float k = cfg.fadeOut ? 1.0f - float(i) / float(n - 1) : 1.0f;
                if (i > 0) angle += 180 + rng.Next(-randomness, randomness);
                float rad = angle * Mathf::Deg2Rad;
                float zr = rng.Next(-1, 1);
                st->points.push_back({std::cos(rad) * cfg.strength.x * k, std::sin(rad) * cfg.strength.y * k,
                                      zr * cfg.strength.z * k});
            }
            st->points.push_back({});
        },
        [st](float e) {
            if (st->points.empty()) return;
            float pos = std::clamp(e, 0.0f, 1.0f) * float(st->points.size());
            int i = std::min(int(pos), int(st->points.size()) - 1);
            float f = pos - float(i);
            Vector3 a = i == 0 ? Vector3{} : st->points[i - 1];
            st->setter(st->origin + TweenLerp(a, st->points[i], f));
        });
    t.SetEase(Ease::Linear);
    return t;
}

Sequence NewSequence() {
    return TweenManager::Default().CreateSequence();
}
Tween DelayedCall(float seconds, std::function<void()> callback) {
    return TweenManager::Default().DelayedCall(seconds, std::move(callback));
}

}  // namespace Tweens

}  // namespace Quillmoor::Platform
