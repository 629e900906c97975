#include "platform/app/time.h"

#include "platform/app/engine.h"

namespace Quillmoor::Platform {

void TimeState::Advance(double unscaledDt) {
    if (unscaledDt < 0) unscaledDt = 0;
    ++frameCount;
    unscaledDeltaTime = unscaledDt;
    deltaTime = unscaledDt * timeScale;
    unscaledTime += unscaledDt;
    time += deltaTime;
    realtimeSinceStartup += unscaledDt;
}

const TimeState& Time::Get() {
    static const TimeState kIdle{};
    auto* e = Engine::Current();
    return e ? e->time() : kIdle;
}

void Time::SetTimeScale(float scale) {
    if (auto* e = Engine::Current()) e->time().timeScale = scale < 0 ? 0 : scale;
}

}  // namespace Quillmoor::Platform
