#pragma once
// The base of the drawn board's tests: a headless engine at a fixed step of 1/60 s with the
// software renderer, the recording audio backend and its (clip, time) cues, and both reset
// points (the engine's and this folder's) at the start and the end. Particle systems made here
// have scripted lifetimes: one burst that lives exactly as long as asked.

#include "match3/views/i_module_view.h"
#include "match3/views/view_data.h"
#include "platform/audio/audio_backend.h"
#include "platform/render/particle_system.h"
#include "support/headless_fixture.h"

#include <functional>
#include <string>
#include <vector>

namespace Quillmoor::Match3::View::Testing {

class BoardLookTest : public Quillmoor::Testing::HeadlessFixture {
protected:
    static constexpr double kStep = 1.0 / 60;

    Platform::HeadlessOptions Options() const override { return {720, 1280, kStep}; }
    void SetUp() override;
    void TearDown() override;

    // Emits for `duration` seconds (one particle at once) with particles of `lifetime` seconds.
    static Platform::ParticleSystem& ScriptedParticles(Platform::SceneObject& o, float duration, float lifetime,
                                                        bool loop = false);
    // Steps until `done` or `maxSeconds`; answers the seconds stepped, or -1 when it timed out.
    double StepUntil(const std::function<bool()>& done, double maxSeconds = 10);
    void StepSeconds(double seconds);
    std::vector<std::string> CueNames() const;

    // The built-in look.
    static const BoardViewData& BuiltInLook();

    Platform::RecordingAudioBackend* audio = nullptr;
};

// A board layer that records what the views ask of it.
class RecordingBoardLayer : public IBoardLayer {
public:
    std::vector<std::string> calls;
    std::int32_t ActiveCells() const override { return 0; }
    void Dispose() override { calls.push_back("Dispose"); }
    void SetTile(std::int32_t x, std::int32_t y, IModuleView* view) override;
    void Setup(const TilemapSettings&) override {}
    const CellTile* GetTile(std::int32_t, std::int32_t) const override { return nullptr; }
    void Clear(IModuleView* view) override;
    IEffect* PlayEffect(Platform::Vector3, const std::string&) override { return nullptr; }
    IEffect* PlayEffect(Platform::Vector3, Platform::Vector3, const std::string&) override { return nullptr; }
    bool ReleaseEffect(IEffect*) override { return false; }
    Platform::Vector3 CellToWorld(Cells::Point p) const override {
        return {static_cast<float>(p.x), static_cast<float>(p.y), 0};
    }
    Platform::SceneObject* Grid() const override { return nullptr; }
    void Hide() override {}
    void Show(std::function<void()> onComplete) override {
        if (onComplete) onComplete();
    }
};

}  // namespace Quillmoor::Match3::View::Testing
