// SDL_mixer, SDL_image and SQLite are opened when the game first needs them, not linked: this
// program links none of them, so the first sound device, the first image and the first
// preferences file must open them.

#include <gtest/gtest.h>

#include "platform/audio/audio_backend.h"
#include "platform/files/file_io.h"
#include "platform/prefs/preferences.h"
#include "platform/render/image.h"
#include "platform/render/image_decoder.h"
#include "support/needed_libraries.h"
#include "support/temp_dir.h"

using namespace Quillmoor::Platform;

TEST(OnDemandLibraries, SdlMixerAndSdlImageComeWithTheirFirstUse) {
    const auto linked = TestSupport::NeededStartingWith({"libSDL2_mixer", "libSDL2_image"}, {"libSDL2_"});
    EXPECT_TRUE(linked.empty()) << linked.front();

    AudioSystem::ResetForTests();
    ASSERT_TRUE(AudioSystem::Instance().Use("sdl_mixer"));
    EXPECT_TRUE(TestSupport::IsLoaded("libSDL2_mixer-2.0.so.0"));
    AudioSystem::ResetForTests();

    // A picture saved and read back through the opened library keeps its pixels.
    Image picture(3, 2);
    picture.SetPixel(2, 1, Color::FromRGBA8(200, 40, 10, 255));
    TestSupport::TempDir dir;
    const std::string path = (dir / "p.png").string();
    std::string error;
    ASSERT_TRUE(picture.SavePng(path, &error)) << error;
    EXPECT_TRUE(TestSupport::IsLoaded("libSDL2_image-2.0.so.0"));
    const auto bytes = Files::ReadBytes(path, &error);
    ASSERT_TRUE(bytes) << error;
    const auto decoded = DecodeImage(*bytes, &error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(decoded->GetPixel(2, 1).R8(), 200);
    EXPECT_EQ(decoded->GetPixel(0, 0).A8(), 0);
}

TEST(OnDemandLibraries, SqliteComesWithTheFirstPreferencesFile) {
    const auto linked = TestSupport::NeededStartingWith({"libsqlite3"}, {});
    EXPECT_TRUE(linked.empty()) << linked.front();

    TestSupport::TempDir dir;
    {
        Preferences prefs(dir / "prefs.sqlite");
        prefs.SetInt("coins", 7);
        ASSERT_TRUE(prefs.Save());
    }
    EXPECT_TRUE(TestSupport::IsLoaded("libsqlite3.so.0"));
    EXPECT_EQ(Preferences(dir / "prefs.sqlite").GetInt("coins", 0), 7);
}
