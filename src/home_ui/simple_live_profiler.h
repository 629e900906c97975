#pragma once
// SimpleLiveProfiler: a developer overlay with the frame time, the current and average frame
// rates, the device's memory sizes and the allocator's totals, sampled every updateInterval
// seconds of real time. It survives scene changes and keeps the screen awake.

#include <string>

#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/ui/text_label.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

class SimpleLiveProfiler : public Platform::Component {
public:
    SimpleLiveProfiler() = default;
    SimpleLiveProfiler(const SimpleLiveProfiler& o)
        : Component(o), _profilerText(o._profilerText), updateInterval(o.updateInterval) {}

    static SimpleLiveProfiler* Ins() { return Slot().Get(); }

    Platform::Ref<Platform::UI::TextLabel> _profilerText;
    float updateInterval = 0.5f;
    double lastInterval = 0;
    int frames = 0;
    int framesavtick = 0;
    double framesav = 0;

    // Counts a frame at real time `now`; gives the overlay text (the last sample's between samples).
    const std::string& OverlayText(double now);
    // Starts the sampling at `now` (Start does it with the real time since start-up).
    void Begin(double now);

    void RemapRefs(const Platform::RefRemapper& r) override { r.Remap(_profilerText); }

protected:
    void Start() override;
    void Update() override;

private:
    static Platform::Ref<SimpleLiveProfiler>& Slot() {
        static Platform::Ref<SimpleLiveProfiler> ins;
        return ins;
    }
    std::string tx;
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
