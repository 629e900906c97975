/*
 * Shows a live text of frame time, frame rate and memory use. Start keeps the object across scene
 * loads, resets the counters through Begin and stops the screen from sleeping. Update then asks
 * OverlayText each frame, which counts the frame but rebuilds the text only when the interval has
 * passed.
 */
#include "home_ui/simple_live_profiler.h"

#include <malloc.h>

#include <algorithm>
#include <cstdio>

#include "platform/device/device.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

using namespace Platform;

namespace {
std::string Number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", v);
    return buf;
}
}  // namespace

void SimpleLiveProfiler::Begin(double now) {
    Slot() = this;
    lastInterval = now;
    frames = 0;
    framesav = 0;
    tx.clear();
    tx.reserve(200);
}

void SimpleLiveProfiler::Start() {
    DontDestroyOnLoad(sceneObject());
    Begin(Time::realtimeSinceStartup());
    Device::Current().SetScreenNeverSleeps(true);
}

void SimpleLiveProfiler::Update() {
    const std::string& text = OverlayText(Time::realtimeSinceStartup());
    if (auto* label = _profilerText.Get()) label->SetText(text);
}

const std::string& SimpleLiveProfiler::OverlayText(double now) {
    ++frames;
    if (now > lastInterval + updateInterval) {
        // For example, 30 frames in 0.5 s give 60 FPS and a frame time of 16.66667 ms.
        const double fps = frames / (now - lastInterval);
        // The average is the mean of the interval rates, not total frames over total time.
        framesav += fps;
        ++framesavtick;
        frames = 0;
        lastInterval = now;
        IDevice& device = Device::Current();
        const struct mallinfo2 heap = mallinfo2();
        // Blocks obtained through mmap lie outside the arena figures, so they are added to both
        // sums.
        const std::size_t allocated = heap.uordblks + heap.hblkhd;
        const std::size_t reserved = heap.arena + heap.hblkhd;
        const std::size_t unused = heap.fordblks;
        tx = "Time : " + Number(1000.0 / std::max(fps, 0.00001)) + " ms     Current FPS: " + Number(fps) +
             "     AvgFPS: " + Number(framesav / framesavtick) +
             "\nGPU memory : " + std::to_string(device.GraphicsMemorySizeMb()) +
             "    Sys Memory : " + std::to_string(device.SystemMemorySizeMb()) + "\n";
        // Shifting by 20 turns bytes into whole mebibytes, rounding down.
        tx += "TotalAllocatedMemory : " + std::to_string(allocated >> 20) +
              "mb\nTotalReservedMemory : " + std::to_string(reserved >> 20) +
              "mb\nTotalUnusedReservedMemory : " + std::to_string(unused >> 20) + "mb";
    }
    return tx;
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
