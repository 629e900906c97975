/*
 * Tests how character sprites are filed by name and how the static CharacterCache fills itself
 * from a bound loader. The fixture writes a small content folder with a matching catalogue, wraps
 * it in a ContentSystem and an AssetLoader, and steps a headless host until the preload task ends.
 * Cache, bound loader and preferences are process-wide, so they are reset around each fixture
 * test. A loader has to be bound with Initialize before EnsureReadyAsync can fill anything.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "core/content/character_cache.h"
#include "platform/app/headless_host.h"
#include "platform/content/content_system.h"
#include "platform/files/file_io.h"
#include "platform/prefs/player_prefs.h"
#include "platform/tasks/frame_scheduler.h"
#include "support/reset_statics.h"

namespace {

using namespace Quillmoor::Platform;
using namespace Quillmoor::Platform::Content;
using namespace Quillmoor::Core::AssetStreaming;

// RegisterSprite takes no key, so the name set here is what decides where the sprite is filed. The
// image pointer is null because these lookups compare pointers and names, not pixels.
std::shared_ptr<Sprite> Named(const std::string& name) {
    auto s = std::make_shared<Sprite>(nullptr, Rect{0, 0, 1, 1}, Vector2{0.5f, 0.5f}, 100.0f, SpriteBorder{});
    s->name = name;
    return s;
}

// A name ending in "_0" is also filed without that ending, and a name lacking it is also filed
// with it. So "Kelvra_Excited_0" answers to "Kelvra_Excited", and "Tavin_Sad" answers to
// "Tavin_Sad_0".
TEST(CharacterSpriteKeyUtilityTest, FilesUnderTheNameAndItsTwin) {
    CharacterSpriteMap cache;
    auto suffixed = Named("Kelvra_Excited_0");
    auto plain = Named("Tavin_Sad");
    auto bare = Named("_0");
    CharacterSpriteKeyUtility::RegisterSprite(cache, suffixed);
    CharacterSpriteKeyUtility::RegisterSprite(cache, plain);
    CharacterSpriteKeyUtility::RegisterSprite(cache, bare);
    CharacterSpriteKeyUtility::RegisterSprite(cache, nullptr);
    CharacterSpriteKeyUtility::RegisterSprite(cache, Named(""));

    // The cases cover both spellings, surrounding blanks and tabs being trimmed, case sensitivity,
    // and misses that leave `found` null.
    struct Case {
        std::string key;
        std::shared_ptr<Sprite> expected;
    };
    for (const Case& c :
         {Case{"Kelvra_Excited", suffixed}, Case{"Kelvra_Excited_0", suffixed}, Case{"Tavin_Sad", plain},
          Case{"Tavin_Sad_0", plain}, Case{"  Tavin_Sad\t", plain}, Case{"_0", bare}, Case{"", nullptr},
          Case{"tavin_sad", nullptr}, Case{"Nobody", nullptr}}) {
        std::shared_ptr<Sprite> found;
        EXPECT_EQ(CharacterSpriteKeyUtility::TryGetSprite(cache, c.key, found), c.expected != nullptr)
            << c.key;
        EXPECT_EQ(found, c.expected) << c.key;
    }
    // Two keys for each of the two longer names plus one for "_0" make 5; the null sprite and the
    // unnamed one add nothing.
    EXPECT_EQ(cache.size(), 5u);  // "_0" is filed only under itself

    // Held weakly: a sprite that is gone no longer answers.
    plain.reset();
    // The case list and the copies it held ended with the loop, so `plain` was the last owner of
    // its sprite when it was reset.
    std::shared_ptr<Sprite> found;
    EXPECT_FALSE(CharacterSpriteKeyUtility::TryGetSprite(cache, "Tavin_Sad", found));
}

// The first name is the fallback key, which is why MakeLoader renames that one to build a set
// without a fallback.
const char* kNames[] = {"Kelvra_Excited", "Kelvra_Happy", "Kelvra_Sad", "Kelvra_Angry",
                        "Tavin_Excited",  "Tavin_Happy",  "Tavin_Sad",  "Tavin_Angry",
                        "Roshan_Excited", "Roshan_Happy", "Roshan_Sad", "Roshan_Angry"};

// The index goes into the fill colour, "#100" for 0 up to "#111" for 11, so the twelve bodies
// differ and so do their hashes.
std::string Svg(int i) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"><rect width=\"4\" "
           "height=\"4\" fill=\"#" +
           std::to_string(100 + i) + "\"/></svg>";
}

class CacheTempDir {
public:
    // mkdtemp overwrites the trailing X characters in place, so it needs a writable buffer, and
    // the final path is known after the call.
    CacheTempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quill-chars-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    ~CacheTempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::filesystem::path operator/(const std::string& n) const { return path_ / n; }

private:
    std::filesystem::path path_;
};

// A content folder with the twelve character sprites; `broken` names one whose file does not decode.
class CharacterCacheTest : public ::testing::Test {
protected:
    HeadlessHost host;
    CacheTempDir dir;

    // Resetting on both sides keeps a loader or preference from leaking in or out. TearDown runs
    // before the fixture's members are destroyed, so the statics are cleared while host and folder
    // still exist.
    void SetUp() override {
        Quillmoor::Testing::ResetAllStatics();
    }
    void TearDown() override {
        Quillmoor::Testing::ResetAllStatics();
    }

    // Size and hash are computed from the body actually written, so a `broken` file still agrees
    // with its catalogue entry and is unusable just because it does not decode. Without the
    // fallback there are still twelve valid sprites, which separates a wrong count from a missing
    // key.
    std::shared_ptr<AssetLoader> MakeLoader(const std::string& folder, const std::string& broken = {},
                                            bool withFallback = true) {
        nlohmann::json entries = nlohmann::json::array();
        Files::EnsureDirectory(dir / (folder + "/characters"));
        for (int i = 0; i < 12; ++i) {
            std::string name = kNames[i];
            if (!withFallback && name == "Kelvra_Excited") name = "Kelvra_Calm";
            std::string body = name == broken ? std::string("not an image") : Svg(i);
            std::string file = "characters/" + name + ".svg";
            Files::WriteText(dir / (folder + "/" + file), body);
            entries.push_back({{"key", name},
                               {"type", "sprite"},
                               {"file", file},
                               {"size", body.size()},
                               {"sha256", Sha256Hex(body.data(), body.size())},
                               {"labels", {"Characters"}},
                               {"dependencies", nlohmann::json::array()}});
        }
        Files::WriteText(dir / (folder + "/catalog.json"), nlohmann::json{{"entries", entries}}.dump());
        // Each folder gets its own cache directory, "good" using "good-cache", so loaders made in
        // one test do not share cached files.
        auto system = std::make_shared<ContentSystem>(std::make_shared<FolderContentSource>(dir / folder),
                                                      dir / (folder + "-cache"));
        auto loader = std::make_shared<AssetLoader>(system);
        // Ignores the requested delay and waits one frame, so waits between attempts pass by
        // stepping the host instead of by real time.
        loader->SetDelayFunction([](int) { return DelayFrames(1); });
        return loader;
    }
    // Tasks advance as the host steps, and 500 frames bound the wait. A faulted task counts as
    // completed, so callers check the outcome themselves. The ASSERT returns from this helper and
    // not from the calling test.
    void Await(const Task<void>& t) {
        for (int i = 0; i < 500 && !t.IsCompleted(); ++i) host.Step();
        ASSERT_TRUE(t.IsCompleted());
    }
};

TEST_F(CharacterCacheTest, FullSetFillsTheCacheAndMarksSuccessOnce) {
    auto loader = MakeLoader("good");
    EXPECT_EQ(CharacterCache::GetCharacter("Tavin_Sad"), nullptr);  // nothing bound, nothing cached
    CharacterCache::Initialize(loader);
    auto first = CharacterCache::EnsureReadyAsync();
    auto again = CharacterCache::EnsureReadyAsync();
    Await(first);
    EXPECT_TRUE(first.IsCompletedSuccessfully());
    EXPECT_TRUE(CharacterCache::IsReady());
    // Twelve sprites filed under two keys each, such as "Tavin_Sad" and "Tavin_Sad_0", give 24.
    EXPECT_EQ(CharacterCache::EntryCount(), 24u);
    EXPECT_TRUE(CharacterCache::HasDownloadedSuccessfully());
    EXPECT_EQ(PlayerPrefs::GetInt("CharactersDownloadedSuccessfully"), 1);
    if (!again.IsCompleted()) Await(again);

    auto fallback = CharacterCache::GetFallback();
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->name, "Kelvra_Excited");
    EXPECT_EQ(CharacterCache::GetCharacter("Roshan_Happy_0")->name, "Roshan_Happy");
    EXPECT_EQ(CharacterCache::GetCharacter(" Roshan_Happy ")->name, "Roshan_Happy");
    // Once the cache is filled, an unknown or empty name yields the fallback; before that the same
    // call returns null.
    EXPECT_EQ(CharacterCache::GetCharacter("Nobody"), fallback);
    EXPECT_EQ(CharacterCache::GetCharacter(""), fallback);

    // Ready: a second call starts nothing, and a retry request leaves a good cache alone.
    EXPECT_TRUE(CharacterCache::EnsureReadyAsync().IsCompleted());
    CharacterCache::RequestRetry();
    EXPECT_TRUE(CharacterCache::IsReady());

    auto task = CharacterCache::GetCharacterAsync("Tavin_Angry_0");
    for (int i = 0; i < 50 && !task.IsCompleted(); ++i) host.Step();
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(task.Result()->name, "Tavin_Angry");
}

// The cache takes all or nothing: eleven decoded sprites, or twelve without the fallback key, are
// both discarded. The preload still completes without a fault, so callers must ask IsReady instead
// of trusting the task's success.
TEST_F(CharacterCacheTest, ElevenOfTwelveOrNoFallbackLeavesTheCacheEmptyAndThePreferenceUnset) {
    struct Case {
        std::string folder;
        std::string broken;
        bool withFallback;
    };
    for (const Case& c : {Case{"eleven", "Tavin_Happy", true}, Case{"nofallback", "", false}}) {
        // SetUp runs once for the whole test, so the second case needs its own reset to start
        // unbound.
        CharacterCache::ResetForTests();
        auto loader = MakeLoader(c.folder, c.broken, c.withFallback);
        CharacterCache::Initialize(loader);
        auto preload = CharacterCache::EnsureReadyAsync();
        Await(preload);
        EXPECT_TRUE(preload.IsCompletedSuccessfully()) << c.folder;  // ends normally, empty
        EXPECT_FALSE(CharacterCache::IsReady()) << c.folder;
        EXPECT_EQ(CharacterCache::GetCharacter("Kelvra_Sad"), nullptr) << c.folder;
        EXPECT_FALSE(PlayerPrefs::HasKey("CharactersDownloadedSuccessfully")) << c.folder;
        // The next request starts a fresh preload.
        auto next = CharacterCache::EnsureReadyAsync();
        // Comparing the states tells whether two task handles stand for the same run; differing
        // states prove that the finished preload is not handed out again.
        EXPECT_FALSE(next.GetState() == preload.GetState()) << c.folder;
        Await(next);
    }
}

TEST_F(CharacterCacheTest, AnotherLoaderTakesOverAndARunningPreloadDropsItsWork) {
    auto first = MakeLoader("first");
    auto second = MakeLoader("second");
    CharacterCache::Initialize(second);
    Await(CharacterCache::EnsureReadyAsync());
    ASSERT_TRUE(CharacterCache::IsReady());
    CharacterCache::Initialize(second);  // the same loader keeps the cache
    EXPECT_TRUE(CharacterCache::IsReady());

    // The first loader's download fails and waits between attempts, so its preload is still running
    // when the second loader is bound again.
    std::filesystem::remove(dir / "first/characters/Tavin_Sad.svg");
    CharacterCache::Initialize(first);
    EXPECT_FALSE(CharacterCache::IsReady());
    auto running = CharacterCache::EnsureReadyAsync();
    ASSERT_FALSE(running.IsCompleted());
    CharacterCache::Initialize(second);
    EXPECT_EQ(CharacterCache::BoundLoader(), second);
    // Binding another loader does not replace a preload in progress: callers get the running task
    // until it ends. Its result is then dropped because its loader is no longer the bound one, so
    // the cache is still empty and one more request is needed to fill it.
    EXPECT_EQ(CharacterCache::EnsureReadyAsync().GetState(), running.GetState());  // never disturbed
    Await(running);
    EXPECT_FALSE(CharacterCache::IsReady());
    auto next = CharacterCache::EnsureReadyAsync();
    Await(next);
    EXPECT_TRUE(CharacterCache::IsReady());

    CharacterCache::DetachLoaderIfCurrent(first);  // not the owner: nothing changes
    EXPECT_TRUE(CharacterCache::IsReady());
    CharacterCache::DetachLoaderIfCurrent(second);
    EXPECT_FALSE(CharacterCache::IsReady());
    EXPECT_EQ(CharacterCache::BoundLoader(), nullptr);
}

// The source folder does not exist, so initialisation itself fails. Unlike an incomplete set, this
// faults the preload, and an asynchronous lookup passes the fault on. The stored mark records an
// earlier success and is not cleared by a later failure.
TEST_F(CharacterCacheTest, FailedInitialisationFailsThePreloadAndTheSuccessMarkStays) {
    PlayerPrefs::SetInt("CharactersDownloadedSuccessfully", 1);  // an earlier run succeeded
    auto system =
        std::make_shared<ContentSystem>(std::make_shared<FolderContentSource>(dir / "missing"), dir / "c");
    auto loader = std::make_shared<AssetLoader>(system);
    CharacterCache::Initialize(loader);
    auto preload = CharacterCache::EnsureReadyAsync();
    Await(preload);
    EXPECT_TRUE(preload.IsFaulted());
    auto lookup = CharacterCache::GetCharacterAsync("Kelvra_Sad");
    for (int i = 0; i < 50 && !lookup.IsCompleted(); ++i) host.Step();
    EXPECT_TRUE(lookup.IsFaulted());
    EXPECT_TRUE(CharacterCache::HasDownloadedSuccessfully());
    EXPECT_FALSE(CharacterCache::IsReady());
}

}  // namespace
