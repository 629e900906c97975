/*
 * Prepares a headless engine with recorded audio for tests of the drawn board, and gives them ways
 * to step time and read back cues. The waiting helpers turn seconds into whole frames of kStep.
 */
#include "support/match3_view/board_look_fixture.h"

#include "match3/views/board_view_data_loader.h"
#include "platform/scene/scene_object.h"
#include "support/reset_statics.h"

namespace Quillmoor::Match3::View::Testing {

void BoardLookTest::SetUp() {
    HeadlessFixture::SetUp();
    Quillmoor::Testing::ResetAllStatics();
    // A failed assertion leaves SetUp here, with `audio` still null.
    ASSERT_TRUE(Platform::AudioSystem::Instance().Use("recording"));
    audio = Platform::AudioSystem::Instance().BackendAs<Platform::RecordingAudioBackend>();
}

void BoardLookTest::TearDown() {
    // Before the engine: the look's textures belong to its renderer.
    Quillmoor::Testing::ResetAllStatics();
    HeadlessFixture::TearDown();
    Platform::AudioSystem::ResetForTests();
}

Platform::ParticleSystem& BoardLookTest::ScriptedParticles(Platform::SceneObject& o, float duration, float lifetime,
                                                           bool loop) {
    auto& ps = o.AddComponent<Platform::ParticleSystem>();
    // The system does not start by itself; the test has to play it.
    ps.playOnAwake = false;
    ps.duration = duration;
    ps.loop = loop;
    ps.startLifetime = lifetime;
    ps.burstCount = 1;
    ps.rateOverTime = 0;
    return ps;
}

double BoardLookTest::StepUntil(const std::function<bool()>& done, double maxSeconds) {
    // Adding 0.5 rounds to the nearest frame, so 10 seconds give 600 even if the division falls
    // just short.
    const int maxFrames = static_cast<int>(maxSeconds / kStep + 0.5);
    for (int i = 0; i < maxFrames; ++i) {
        // Checked before each step, so a condition that already holds answers 0 without stepping.
        if (done()) return i * kStep;
        Step();
    }
    // The last step still needs its own check.
    return done() ? maxFrames * kStep : -1;
}

void BoardLookTest::StepSeconds(double seconds) { RunFrames(static_cast<int>(seconds / kStep + 0.5)); }

std::vector<std::string> BoardLookTest::CueNames() const {
    std::vector<std::string> out;
    for (const auto& c : audio->cues()) out.push_back(c.clip);
    return out;
}

const BoardViewData& BoardLookTest::BuiltInLook() {
    // Loaded on the first call and shared by later tests in the same process.
    static const BoardViewData look = LoadBoardViewData();
    return look;
}

void RecordingBoardLayer::SetTile(std::int32_t x, std::int32_t y, IModuleView* view) {
    // A null view is written as "-", as in "SetTile 2,3 -".
    calls.push_back("SetTile " + std::to_string(x) + "," + std::to_string(y) + " " + (view ? view->Id() : "-"));
}

void RecordingBoardLayer::Clear(IModuleView* view) { calls.push_back("Clear " + (view ? view->Id() : "-")); }

}  // namespace Quillmoor::Match3::View::Testing
