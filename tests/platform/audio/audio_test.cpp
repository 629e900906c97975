// Audio: clips from bytes, the recording backend's cues, sources, mixer volumes in dB, the
// SDL_mixer backend on SDL's dummy driver.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_source.h"
#include "platform/resources/resources.h"
#include "support/reset_statics.h"

using namespace Quillmoor::Platform;

namespace {

// A short 16-bit mono WAV: `seconds` of silence at 8 kHz.
std::vector<std::uint8_t> Wav(double seconds) {
    // Two bytes per sample: 0.5 s is 4000 samples and 8000 bytes of data.
    const std::uint32_t rate = 8000, data = static_cast<std::uint32_t>(seconds * rate) * 2;
    std::vector<std::uint8_t> b;
    // Writes exactly four characters, so a tag must have at least that many; "fmt " needs its
    // trailing space.
    auto str = [&](const char* s) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(s[i])); };
    // Shifting puts the low byte first, as WAV requires, whatever the byte order of the machine.
    auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i))); };
    auto u16 = [&](std::uint16_t v) { b.push_back(v & 0xFF); b.push_back(v >> 8); };
    // The RIFF size leaves out its own first 8 bytes, so it is the 44-byte header less 8, plus the
    // data. The format fields that follow say PCM, one channel, the rate, bytes per second, bytes
    // per sample frame and bits per sample.
    str("RIFF"); u32(36 + data); str("WAVE"); str("fmt "); u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
    str("data"); u32(data);
    b.resize(b.size() + data, 0);
    return b;
}

// Time moves only when a test sets now, so starts and ends can be checked exactly. The clock
// captures the fixture, so it must not be used after the fixture is gone. rec is borrowed from
// AudioSystem, not owned.
struct Audio : ::testing::Test {
    double now = 0;
    RecordingAudioBackend* rec = nullptr;
    void SetUp() override {
        Quillmoor::Testing::ResetAllStatics();
        AudioSystem::Instance().SetClock([this] { return now; });
        ASSERT_TRUE(AudioSystem::Instance().Use("recording"));
        rec = AudioSystem::Instance().BackendAs<RecordingAudioBackend>();
        ASSERT_NE(rec, nullptr);
    }
    void TearDown() override { Quillmoor::Testing::ResetAllStatics(); }
};

}  // namespace

TEST(AudioClip, ReadsWavAndRefusesJunk) {
    auto clip = AudioClip::FromBytes("beep", Wav(0.5));
    ASSERT_NE(clip, nullptr);
    EXPECT_FLOAT_EQ(clip->length(), 0.5f);
    EXPECT_EQ(clip->frequency(), 8000);
    EXPECT_EQ(AudioClip::FromBytes("junk", {1, 2, 3, 4, 5}), nullptr);
    auto truncated = Wav(0.5);
    // Twenty bytes end right after the format chunk's own header, so none of its fields are left
    // to read.
    truncated.resize(20);
    EXPECT_EQ(AudioClip::FromBytes("cut", truncated), nullptr);

    // The game's own sounds load from the asset folder.
    for (const char* name : {"sounds/click.wav", "sounds/chime.wav", "sounds/whoosh.wav", "sounds/music_loop.wav"}) {
        auto c = AudioClip::FromResource(name);
        ASSERT_NE(c, nullptr) << name;
        EXPECT_GT(c->length(), 0.02f) << name;
    }
    EXPECT_NEAR(AudioClip::FromResource("sounds/music_loop.wav")->length(), 8.0f, 0.01f);
}

TEST_F(Audio, RecordsCuesWithTimeVolumeAndLoop) {
    auto music = AudioClip::FromBytes("Match3Music", Wav(2));
    auto click = AudioClip::FromBytes("Click", Wav(0.1));
    AudioSource src;
    src.SetClip(music);
    src.SetLoop(true);
    src.SetVolume(0.5f);
    src.PlayDelayed(1.0f);
    EXPECT_TRUE(src.isPlaying());  // waiting counts as playing
    EXPECT_TRUE(rec->cues().empty());
    now = 0.9;
    src.Tick();
    EXPECT_TRUE(rec->cues().empty());
    // The first tick after the due time starts the clip; the one at 0.9 came too early.
    now = 1.05;
    src.Tick();
    ASSERT_EQ(rec->cues().size(), 1u);
    EXPECT_EQ(rec->cues()[0].clip, "Match3Music");
    EXPECT_DOUBLE_EQ(rec->cues()[0].time, 1.0);  // when it was due, not when the frame noticed
    EXPECT_FLOAT_EQ(rec->cues()[0].volume, 0.5f);
    EXPECT_TRUE(rec->cues()[0].loop);

    // One-shots overlap and end by themselves; Stop ends everything.
    AudioSource sfx;
    // One-shots bring their own clip, so this source needs none set. The number scales the volume
    // of that one sound.
    sfx.PlayOneShot(click, 0.5f);
    sfx.PlayOneShot(click);
    ASSERT_EQ(rec->cues().size(), 3u);
    EXPECT_FLOAT_EQ(rec->cues()[1].volume, 0.5f);
    EXPECT_FALSE(rec->cues()[1].loop);
    EXPECT_TRUE(sfx.isPlaying());
    // Both one-shots began at 1.05 and last 0.1 s, so they are over by 1.15. No Tick is needed for
    // isPlaying to notice.
    now = 1.2;
    EXPECT_FALSE(sfx.isPlaying());
    EXPECT_TRUE(src.isPlaying());  // looping
    src.Stop();
    EXPECT_FALSE(src.isPlaying());

    // A non-looping clip plays once.
    src.SetLoop(false);
    // Starts at 1.2 with a 2 s clip, so it ends at 3.2; the checks at 3.1 and 3.3 stand on either
    // side.
    src.Play();
    now = 3.1;
    EXPECT_TRUE(src.isPlaying());
    now = 3.3;
    EXPECT_FALSE(src.isPlaying());
}

TEST_F(Audio, MuteKeepsPlayingAndMixerVolumesAreDecibels) {
    AudioMixer& mixer = AudioSystem::Instance().DefaultMixer();
    AudioSource music;
    music.SetOutputAudioMixerGroup(mixer.FindGroup("Music"));
    music.SetClip(AudioClip::FromBytes("m", Wav(5)));
    music.Play();
    // Keeping the voice id lets the later checks follow this same voice, and not a restarted one.
    const AudioVoiceId voice = rec->cues().back().voice;

    // Muting reaches the voice at once, without a Tick, and sets only its volume.
    music.SetMute(true);
    EXPECT_TRUE(music.isPlaying());
    EXPECT_FLOAT_EQ(rec->VoiceVolume(voice), 0.0f);
    music.SetMute(false);
    EXPECT_FLOAT_EQ(rec->VoiceVolume(voice), 1.0f);
    EXPECT_EQ(rec->cues().size(), 1u);  // not restarted

    // 20·log10(v) with the floor at 1e-4 (−80 dB: silent); unknown parameters are refused.
    struct Case {
        float linear, db, gain;
    } cases[] = {{1.0f, 0.0f, 1.0f}, {0.5f, -6.0206f, 0.5f}, {0.0001f, -80.0f, 0.0f}, {0.0f, -80.0f, 0.0f}};
    for (const Case& c : cases) {
        // Half volume gives 20 · log10(0.5), about -6.02 dB, which the voice turns back into a
        // gain of 0.5. Zero has no finite logarithm, so the floor gives it -80 dB.
        ASSERT_TRUE(mixer.SetFloat("MusicVolume", AudioMixer::LinearToDecibels(c.linear)));
        // Starts at a value no row expects, so a GetFloat that wrote nothing would be noticed.
        float db = 1;
        ASSERT_TRUE(mixer.GetFloat("MusicVolume", db));
        EXPECT_NEAR(db, c.db, 1e-3f);
        music.Tick();  // sources follow the mixer each frame
        EXPECT_NEAR(rec->VoiceVolume(voice), c.gain, 1e-4f);
    }
    EXPECT_FALSE(mixer.SetFloat("NoSuchVolume", 0));
    float unused = 0;
    EXPECT_FALSE(mixer.GetFloat("NoSuchVolume", unused));
    EXPECT_TRUE(mixer.SetFloat("SfxVolume", 100));  // clamped
    mixer.GetFloat("SfxVolume", unused);
    EXPECT_EQ(unused, AudioMixer::kMaxDecibels);

    AudioSystem::Instance().SetPausedAll(true);
    EXPECT_TRUE(rec->allPaused());
    AudioSystem::Instance().SetPausedAll(false);
    EXPECT_FALSE(rec->allPaused());
}

TEST(AudioDevice, SdlMixerPlaysOnTheDummyDriver) {
    // This test has no fixture, so it resets the audio system itself, before and after.
    AudioSystem::ResetForTests();
    ASSERT_TRUE(AudioSystem::Instance().Use("sdl_mixer"));
    auto* mixer = AudioSystem::Instance().BackendAs<SdlMixerAudioBackend>();
    ASSERT_NE(mixer, nullptr);
    EXPECT_FALSE(mixer->driver().empty());
    AudioSource src;
    src.SetClip(AudioClip::FromResource("sounds/music_loop.wav"));
    src.SetLoop(true);
    src.Play();
    EXPECT_TRUE(src.isPlaying());
    // A paused source does not count as playing, though UnPause can carry it on without another
    // Play.
    src.Pause();
    EXPECT_FALSE(src.isPlaying());
    src.UnPause();
    EXPECT_TRUE(src.isPlaying());
    src.Stop();
    EXPECT_FALSE(src.isPlaying());
    // An unknown backend name is refused with false, not with an exception.
    EXPECT_FALSE(AudioSystem::Instance().Use("no_such_backend"));
    AudioSystem::ResetForTests();
}
