// The tween manager: the running list, the per-frame update (the default manager follows the
// running engine's frame), kill/complete/pause by target.

#include <algorithm>

#include "platform/app/engine.h"
#include "platform/tween/tween.h"
#include "platform/tween/tween_core.h"

namespace Quillmoor::Platform {

using detail::SequenceCore;
using detail::TweenCore;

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
    snapshot_.assign(active_.begin(), active_.end());
    for (auto& t : snapshot_) {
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
    snapshot_.clear();
    updating_ = false;
    active_.erase(
        std::remove_if(active_.begin(), active_.end(), [](auto& t) { return t->killed || t->parent; }),
        active_.end());
}

void TweenManager::SetCapacity(int tweens, int sequences) {
    tweenCapacity_ = std::max(0, tweens);
    sequenceCapacity_ = std::max(0, sequences);
    // Tweens and sequences share the running list.
    const std::size_t total = static_cast<std::size_t>(tweenCapacity_) + static_cast<std::size_t>(sequenceCapacity_);
    active_.reserve(total);
    snapshot_.reserve(total);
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

namespace Tweens {

Tween DelayedCall(float seconds, std::function<void()> callback) {
    return TweenManager::Default().DelayedCall(seconds, std::move(callback));
}

}  // namespace Tweens

}  // namespace Quillmoor::Platform
