/*
 * Drives the audio module and its player against a recording backend, then reads the logged cues
 * to see which clips started, when, and whether they loop. SetUp selects that backend, loads the
 * module through a context, and gives the player a small clip table. Time advances only by
 * stepping frames, so delays and burst gaps turn into exact frame counts. Volumes are checked on
 * the mixer instead, in decibels.
 */
#include "core/audio/audio_data.h"
#include "core/audio/audio_module.h"
#include "core/audio/audio_player.h"
#include "core/di/context.h"
#include "core/di/implicit_module_factory.h"
#include "platform/audio/audio_backend.h"
#include "support/headless_fixture.h"

#include <gtest/gtest.h>

namespace audiotest {

using namespace Quillmoor::Core::Modules::Audio;
using namespace Quillmoor::HomeDesign::DataManagement;
using namespace Quillmoor::Platform;

class AudioModuleTest : public Quillmoor::Testing::HeadlessFixture {
protected:
    // A frame lasts 0.1 s, which the timing tests build on: a 0.2 s gap is two frames and a 0.35 s
    // delay ends in the fourth.
    HeadlessOptions Options() const override { return {720, 1280, 0.1}; }

    void SetUp() override {
        HeadlessFixture::SetUp();
        AudioSystem::ResetForTests();
        // The backend is chosen before the module loads and creates its player, so that the
        // playback is recorded.
        ASSERT_TRUE(AudioSystem::Instance().Use("recording"));
        rec = AudioSystem::Instance().BackendAs<RecordingAudioBackend>();
        context = std::make_unique<Quillmoor::Core::DI::Context>(
            std::make_shared<Quillmoor::Core::DI::ImplicitModuleFactory>(nullptr, true));
        module = context->Register<AudioModule>();
        module->Load({});
        player = module->GetAudioPlayer();
        ASSERT_NE(player, nullptr);

        auto data = std::make_shared<AudioData>();
        auto add = [&](std::string name, AudioClipType type, std::string path) {
            AudioFile f;
            f.ClipName = std::move(name);
            f.type = type;
            f.ClipPath = std::move(path);
            data->Clips.push_back(std::move(f));
        };
        // Cues carry the file's stem and not the table name, so playing Match3Music is logged as
        // "music_loop".
        add("Match3Music", AudioClipType::Music, "sounds/music_loop.wav");
        add("Other", AudioClipType::Music, "sounds/chime.wav");
        add("LoadingIntroBackground", AudioClipType::Music, "sounds/whoosh.wav");
        add("Click", AudioClipType::Sfx, "sounds/click.wav");
        add("Click", AudioClipType::Sfx, "sounds/whoosh.wav");  // later duplicate: ignored
        // The name is in the table but is expected to yield no cue, unlike a name that is not
        // listed at all.
        add("NoClip", AudioClipType::Sfx, "sounds/missing.wav");
        player->SetAudioData(data);
        // Drops whatever was logged during setup, so tests can compare absolute cue counts.
        rec->ClearCues();
    }
    void TearDown() override {
        // The context goes while the scene and audio backend still exist. The audio system is
        // reset last, so the next fixture selects its backend afresh.
        context.reset();
        HeadlessFixture::TearDown();
        AudioSystem::ResetForTests();
    }

    std::vector<std::string> CueNames() const {
        std::vector<std::string> out;
        for (auto& c : rec->cues()) out.push_back(c.clip);
        return out;
    }

    RecordingAudioBackend* rec = nullptr;
    std::unique_ptr<Quillmoor::Core::DI::Context> context;
    std::shared_ptr<AudioModule> module;
    AudioPlayer* player = nullptr;
};

TEST_F(AudioModuleTest, PlayerComesFromItsPrototypeWithTheBuiltInTable) {
    EXPECT_EQ(AudioPlayer::Instance(), player);
    EXPECT_EQ(player->sceneObject().name(), "AudioPlayer(Clone)");
    EXPECT_NE(player->Mixer(), nullptr);
    auto builtIn = AudioData::LoadBuiltIn();
    ASSERT_NE(builtIn, nullptr);
    ASSERT_NE(builtIn->Find("Match3Music"), nullptr);
    EXPECT_EQ(builtIn->Find("Match3Music")->type, AudioClipType::Music);
    int loads = 0;
    module->Load([&](Quillmoor::Core::DI::IModule&) { ++loads; });  // the player exists: at once
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(module->GetAudioPlayer(), player);
}

TEST_F(AudioModuleTest, MusicFollowsTheSwitchAndTheIntroRule) {
    player->PlayClip("Match3Music");
    player->PlayClip("Match3Music");  // already playing: no restart
    ASSERT_EQ(CueNames(), (std::vector<std::string>{"music_loop"}));
    EXPECT_TRUE(rec->cues()[0].loop);

    player->PlayClip("Other");  // not one of the looping names: plays once
    ASSERT_EQ(rec->cues().size(), 2u);
    EXPECT_FALSE(rec->cues()[1].loop);

    // While the intro flag is set, PlayClip holds back Match3Music, so the count stays at 2, but
    // still lets the intro's own track through.
    player->SetIntroMusicActive(true);
    player->PlayClip("Match3Music");
    EXPECT_EQ(rec->cues().size(), 2u);
    player->PlayClip("LoadingIntroBackground");
    EXPECT_EQ(rec->cues().back().clip, "whoosh");
    player->PlayLoopingClip("Match3Music");  // not held back by the intro
    EXPECT_EQ(rec->cues().back().clip, "music_loop");
    EXPECT_TRUE(rec->cues().back().loop);
    player->SetIntroMusicActive(false);

    player->StopIntroAudio();
    // The first flag is music and the second effects. With music off, neither way of starting a
    // track may log a cue.
    player->SetSoundSetting(false, true);
    rec->ClearCues();
    player->PlayClip("Other");
    player->PlayLoopingClip("Match3Music");
    EXPECT_TRUE(rec->cues().empty());
    EXPECT_EQ(player->GetSoundSetting(), (std::array<bool, 2>{false, true}));
}

TEST_F(AudioModuleTest, EffectsLookUpExactNamesAndPlayFromTheNextFrame) {
    // Covers an empty name, a wrong case, an unlisted name and an entry without a usable clip. The
    // single cue after the next Step also proves that none of these was queued for later.
    for (const char* ignored : {"", "click", "Missing", "NoClip"}) player->PlayClip(ignored);
    player->PlayClip("Click", 0);
    EXPECT_TRUE(rec->cues().empty());  // never synchronously
    Step();
    EXPECT_EQ(CueNames(), (std::vector<std::string>{"click"}));  // the first entry of the name

    rec->ClearCues();
    // Three frames make 0.3 s, short of the delay; the fourth reaches 0.4 s and plays it.
    player->PlayClip("Click", 0.35f);
    RunFrames(3);
    EXPECT_TRUE(rec->cues().empty());
    RunFrames(1);
    EXPECT_EQ(rec->cues().size(), 1u);

    player->SetSoundSetting(true, false);
    rec->ClearCues();
    player->PlayClip("Click");
    // With effects off, even the burst's first play is dropped, which otherwise happens inside the
    // call.
    player->PlaySfxBurst("Click", 3, 0);
    RunFrames(2);
    EXPECT_TRUE(rec->cues().empty());
}

TEST_F(AudioModuleTest, BurstPlaysAtItsGapsRestartsAndStopsWithTheSwitch) {
    // Plays fall at 0, 0.2 and 0.4 s, so the five frames below, 0.5 s, cover the whole burst.
    player->PlaySfxBurst("Click", 3, 0.2f);
    EXPECT_EQ(rec->cues().size(), 1u);  // the first play is at once
    RunFrames(5);
    ASSERT_EQ(rec->cues().size(), 3u);
    EXPECT_NEAR(rec->cues()[1].time - rec->cues()[0].time, 0.2, 1e-6);
    EXPECT_NEAR(rec->cues()[2].time - rec->cues()[0].time, 0.4, 1e-6);
    EXPECT_FALSE(player->isBurstRunning());

    rec->ClearCues();
    player->PlaySfxBurst("Click", 3, 0.2f);
    // After 0.2 s the first burst has played twice. The restart discards its third play and adds
    // three of its own, hence 2 + 3.
    RunFrames(2);
    player->PlaySfxBurst("Click", 3, 0.2f);  // restarts from its first play
    RunFrames(5);
    EXPECT_EQ(rec->cues().size(), 2u + 3u);

    rec->ClearCues();
    player->PlaySfxBurst("Click", 3, 0.2f);
    // Switching effects off cancels the two plays still pending, leaving only the immediate one.
    player->SetSoundSetting(true, false);
    RunFrames(5);
    EXPECT_EQ(rec->cues().size(), 1u);

    player->SetSoundSetting(true, true);
    player->PlaySfxBurst("Click", 3, 0.2f);
    // Stopping the intro audio also ends a running burst. The log was not cleared, so the count is
    // one cue from the previous burst plus this burst's first play.
    player->StopIntroAudio();
    RunFrames(5);
    EXPECT_EQ(rec->cues().size(), 2u);
    EXPECT_EQ(player->sfxSource()->clip(), nullptr);
}

TEST_F(AudioModuleTest, VolumesAreSetInDecibelsWithAFloor) {
    struct Case {
        float in;
        float clamped;
        float db;
    };
    // The level is 20·log10(volume): 0.5 gives -6.0206 dB. Input is clamped to 0.0001..1 first, so
    // 0 and -3 both end at -80 dB instead of taking the logarithm of zero or a negative number,
    // and 2 ends at 0 dB.
    const Case cases[] = {{0, 0.0001f, -80}, {2, 1, 0}, {1, 1, 0}, {0.5f, 0.5f, -6.0206f}, {-3, 0.0001f, -80}};
    AudioMixer* mixer = player->Mixer();
    for (const Case& c : cases) {
        module->SetMusicVolume(c.in);
        float db = 99;
        ASSERT_TRUE(mixer->GetFloat("MusicVolume", db));
        EXPECT_NEAR(db, c.db, 1e-3) << c.in;
        // Read before the effects volume is set, so this checks the music value alone.
        EXPECT_FLOAT_EQ(module->volume(), c.clamped);
        module->SetSfxVolume(c.in);
        ASSERT_TRUE(mixer->GetFloat("SfxVolume", db));
        EXPECT_NEAR(db, c.db, 1e-3) << c.in;
    }
}

TEST_F(AudioModuleTest, MutingMusicKeepsItRunning) {
    player->PlayClip("Match3Music");
    AudioVoiceId voice = rec->cues().at(0).voice;
    // Muting sets the voice's volume to 0 but leaves it playing, so the track keeps its place and
    // its voice id.
    player->SetSoundSetting(false, true);
    EXPECT_TRUE(rec->IsPlaying(voice));
    EXPECT_FLOAT_EQ(rec->VoiceVolume(voice), 0);
    player->SetSoundSetting(true, true);
    // The restored volume is read after a frame, whereas the mute above shows at once.
    Step();
    EXPECT_GT(rec->VoiceVolume(voice), 0);
    EXPECT_EQ(rec->cues().size(), 1u);  // resumed, not restarted

    // Unlike the music switch, this pauses the backend's voices instead of turning their volume
    // down.
    AudioModule::MuteAll();
    EXPECT_TRUE(rec->allPaused());
    AudioModule::UnMuteAll();
    EXPECT_FALSE(rec->allPaused());
}

}  // namespace audiotest
