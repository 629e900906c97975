// The room-photo window and the story share: files, buttons, analytics and the recorded intents.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "core/logging/log.h"
#include "home_ui/photo/instagram_story_share.h"
#include "home_ui/photo/photo_container.h"
#include "home_ui/photo/photo_files.h"
#include "home_ui/photo/screenshot_manager.h"
#include "platform/device/device.h"
#include "platform/files/app_paths.h"
#include "platform/render/camera.h"
#include "platform/render/render_texture.h"
#include "platform/time/time.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "support/headless_fixture.h"
#include "support/temp_dir.h"

namespace Quillmoor::Testing {
namespace {

using HomeDesign::Ui_Menus::InstagramStoryShare;
using HomeDesign::Ui_Menus::PhotoContainer;
using Platform::AndroidIntent;

// Runs the photo window headless with a recording device and Android bridge, so intents, URI
// grants and opened pages can be read back as lists while the files go to a temporary folder. A
// test calls Window to build the objects, steps a frame, calls Begin with a texture or path,
// presses a button and runs the host until `completions` moves.
class PhotoShareTest : public HeadlessFixture {
protected:
    Platform::HeadlessOptions Options() const override {
        Platform::HeadlessOptions o;
        o.width = 64;
        o.height = 64;
        // Every frame advances time by 0.05 s, which sets how exactly the timing test can measure.
        o.step = 0.05;
        return o;
    }
    void SetUp() override {
        HeadlessFixture::SetUp();
        // Has to precede the file provider's root below, which is read from these paths.
        Platform::AppPaths::Configure(dir.Path());
        device->SetAndroid(android);
        // URIs can be had for files under the cache folder alone, which the test of the installed
        // checks uses to provoke a refusal.
        android->SetFileProviderRoot(Platform::AppPaths::CacheDir());
        android->SetInstalledPackages({"com.instagram.android", "com.android.vending"});
        Platform::Device::Use(device);
        PhotoContainer::Analytics = [this](const std::string& name, const std::string& target, std::int32_t stage,
                                           std::int32_t room) {
            // Name, target, stage and room joined by bars: a story share in stage 3, room 7 is
            // "story_shared|instagram|3|7". An empty target leaves two bars side by side.
            events.push_back(name + "|" + target + "|" + std::to_string(stage) + "|" + std::to_string(room));
            eventTimes.push_back(Platform::Time::unscaledTime());
            // The hanging case returns the task of `pending`, which no test completes, so that a
            // wait on it can end only by its time limit.
            return analyticsHangs ? pending.GetTask() : Platform::Task<bool>::FromResult(true);
        };
        Logger::Log::SetObserver([this](const Logger::LogCall& c) { logs.push_back(c.message); });
    }
    void TearDown() override {
        // The observer and the analytics hook capture `this`, so both are removed before the base
        // teardown and before the fixture's members go.
        Logger::Log::SetObserver(nullptr);
        PhotoContainer::Analytics = nullptr;
        // SetUp does not set this source, but tests do; clearing it here keeps it from leaking
        // into the next one.
        HomeDesign::Ui_Menus::ScreenshotManager::ScreenSource = nullptr;
        HeadlessFixture::TearDown();
        Platform::Device::ResetForTests();
        Platform::AppPaths::ResetForTests();
    }

    // Builds the hierarchy the window expects. Each call makes another canvas and points `window`,
    // `storyBtn` and `closeBtn` at the new objects, so a test that loops destroys the old root
    // first.
    PhotoContainer& Window() {
        using namespace Platform;
        auto& canvas = MakeObject("Canvas");
        UI::EnsureRectTransform(canvas);
        canvas.AddComponent<UI::Canvas>();
        auto& w = canvas.CreateChild("PhotoContainer");
        UI::EnsureRectTransform(w);
        auto& frame = w.CreateChild("Polaroid");
        UI::EnsureRectTransform(frame);
        auto& preview = frame.CreateChild("Preview");
        UI::EnsureRectTransform(preview);
        preview.AddComponent<UI::RawImage>();
        auto& story = w.CreateChild("Button");
        UI::EnsureRectTransform(story);
        storyBtn = &story.AddComponent<UI::Button>();
        auto& close = w.CreateChild("CancelButton");
        UI::EnsureRectTransform(close);
        closeBtn = &close.AddComponent<UI::Button>();
        // Added last, when its children exist: the window is handed neither the preview nor the
        // buttons and has to find them in the hierarchy.
        window = &w.AddComponent<PhotoContainer>();
        return *window;
    }
    // A small picture of one colour. Tests that later ask whether it was destroyed keep their own
    // shared pointer to it.
    std::shared_ptr<Platform::Texture2D> Photo() {
        Platform::Image img(8, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) img.SetPixel(x, y, {0.2f, 0.6f, 1, 1});
        return Platform::Texture2D::FromImage(img, Platform::TextureFormat::RGB24);
    }
    std::vector<std::filesystem::path> CacheFiles() const {
        std::vector<std::filesystem::path> out;
        // With the error code a missing cache folder gives an empty list instead of an exception.
        std::error_code ec;
        for (auto& e : std::filesystem::directory_iterator(Platform::AppPaths::CacheDir(), ec)) out.push_back(e.path());
        return out;
    }
    // Looks for a part of a message, so a test can give just the stable beginning of a line that
    // ends in a path.
    bool Logged(const std::string& text) const {
        for (auto& l : logs)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    // Always uses stage 3 and room 7, the numbers the expected events contain. The callback counts
    // completions, so a second one shows up as a wrong total.
    void Begin(std::shared_ptr<Platform::Texture2D> texture, std::optional<std::string> path = std::nullopt) {
        window->Initialize(std::move(texture), std::move(path), 3, 7, [this] { ++completions; });
    }

    TestSupport::TempDir dir{"photo-share"};
    std::shared_ptr<Platform::RecordingDevice> device = std::make_shared<Platform::RecordingDevice>();
    std::shared_ptr<Platform::RecordingAndroidBridge> android = std::make_shared<Platform::RecordingAndroidBridge>();
    Platform::TaskCompletionSource<bool> pending;
    bool analyticsHangs = false;
    std::vector<std::string> events;
    std::vector<double> eventTimes;
    std::vector<std::string> logs;
    // Plain pointers into the scene: they dangle once the window's objects are destroyed, until
    // Window is called again.
    PhotoContainer* window = nullptr;
    Platform::UI::Button* storyBtn = nullptr;
    Platform::UI::Button* closeBtn = nullptr;
    // Grows through the whole test and is not reset, so loops compare it with a value noted
    // earlier.
    int completions = 0;
};

TEST_F(PhotoShareTest, ATextureWithoutAFileIsWrittenAndSharedToTheStory) {
    Window();
    // The window gets a frame to set itself up before its starting state is checked.
    Step();
    EXPECT_FALSE(window->sceneObject().activeSelf());  // starts inactive
    auto photo = Photo();
    Begin(photo);
    EXPECT_TRUE(window->sceneObject().activeSelf());
    EXPECT_TRUE(storyBtn->interactable());
    Step();
    // One frame after Begin the texture is already on disk, before a button has been pressed.
    ASSERT_EQ(CacheFiles().size(), 1u);
    const std::string name = CacheFiles()[0].filename().string();
    // The name is the fixed prefix plus 32 lowercase hex digits. The window later recognises its
    // own files by such a name, so the pattern matters for deletion too.
    EXPECT_TRUE(std::regex_match(name, std::regex("room_photo_[0-9a-f]{32}\\.png"))) << name;
    ASSERT_TRUE(window->screenshotPath());

    storyBtn->Press();
    // Both buttons go dead within the press itself, with no frame between, so that a second press
    // cannot start another outcome.
    EXPECT_FALSE(storyBtn->interactable());
    EXPECT_FALSE(closeBtn->interactable());
    closeBtn->Press();  // ignored: the first press wins
    host().RunUntil([this] { return completions > 0; }, 200);
    EXPECT_EQ(completions, 1);

    const auto intents = android->StartedIntents();
    ASSERT_EQ(intents.size(), 1u);
    EXPECT_EQ(intents[0].action, "com.instagram.share.ADD_TO_STORY");
    EXPECT_EQ(intents[0].type, "image/*");
    EXPECT_EQ(intents[0].package, "com.instagram.android");
    EXPECT_EQ(intents[0].flags, 1);
    const auto uris = android->UriRequests();
    ASSERT_EQ(uris.size(), 1u);
    EXPECT_EQ(uris[0].authority, "com.glimmark.game.instagramshare.fileprovider");
    // The URI has to be requested for the file that was written earlier, not for a second copy.
    EXPECT_EQ(std::filesystem::path(uris[0].path).filename().string(), name);
    const auto grants = android->Grants();
    ASSERT_EQ(grants.size(), 1u);
    EXPECT_EQ(grants[0].package, "com.instagram.android");
    // The grant must cover the same URI that the intent carries; otherwise Instagram would be
    // started with a picture it may not read.
    EXPECT_EQ(grants[0].uri, intents[0].data);
    EXPECT_EQ(grants[0].mode, 1);

    EXPECT_EQ(events, std::vector<std::string>{"story_shared|instagram|3|7"});
    // By the time of the completion the window has cleaned up: its file is deleted, the texture
    // destroyed and the window hidden.
    EXPECT_TRUE(CacheFiles().empty());
    EXPECT_TRUE(photo->IsDestroyed());
    EXPECT_FALSE(window->sceneObject().activeSelf());
    // More frames, to catch a completion that would arrive a second time.
    RunFrames(5);
    EXPECT_EQ(completions, 1);
}

TEST_F(PhotoShareTest, WithNeitherTextureNorFileOnlyCloseWorks) {
    Window();
    Step();
    Begin(nullptr);
    EXPECT_FALSE(storyBtn->interactable());
    EXPECT_TRUE(closeBtn->interactable());
    // Pressing the disabled button must neither report an event nor use up the one press the
    // window accepts, since the close below still has to work.
    storyBtn->Press();
    EXPECT_TRUE(events.empty());
    closeBtn->Press();
    host().RunUntil([this] { return completions > 0; }, 100);
    // Closing is reported as well, with no target between the bars.
    EXPECT_EQ(events, std::vector<std::string>{"story_share_skipped||3|7"});
    EXPECT_TRUE(android->StartedIntents().empty());
}

TEST_F(PhotoShareTest, TheCompletionRunsOnceAlsoOnDestroyOrASecondInitialize) {
    Window();
    Step();
    auto first = Photo();
    Begin(first);
    Step();
    auto second = Photo();
    Begin(second);
    // A second Initialize ends the first session: its callback runs and its texture is destroyed,
    // while the new texture stays.
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(first->IsDestroyed());
    EXPECT_FALSE(second->IsDestroyed());
    // Gives the second photo a frame to be written, so that the empty folder at the end proves a
    // deletion.
    Step();
    // Destroying the window without a press counts as an end too, and must complete the open
    // session and clean up after it.
    Platform::DestroyImmediate(window->sceneObject());
    EXPECT_EQ(completions, 2);
    EXPECT_TRUE(second->IsDestroyed());
    EXPECT_TRUE(CacheFiles().empty());
}

TEST_F(PhotoShareTest, OnlyATexturePassedInIsDestroyedAndForeignPathsAreNeverDeleted) {
    Window();
    Step();
    // A file of ours given as a path, no texture.
    const auto ours = HomeDesign::Ui_Menus::PhotoFiles::Write("room_photo_", {1, 2, 3});
    // Three bytes are no valid picture, yet the story button is enabled below: a given path counts
    // because the file is there, even when no preview can come of it.
    ASSERT_TRUE(ours);
    auto shown = Photo();
    Begin(nullptr, ours->string());
    EXPECT_TRUE(storyBtn->interactable());
    closeBtn->Press();
    host().RunUntil([this] { return completions > 0; }, 100);
    // It was passed in as a path, but it lies in the cache folder and bears one of our names, so
    // it is deleted.
    EXPECT_FALSE(std::filesystem::exists(*ours));
    // This texture was never given to the window, so the window has no claim on it.
    EXPECT_FALSE(shown->IsDestroyed());

    // Paths outside the cache folder, or not named as our photos, stay.
    const auto outside = dir.Path() / "room_photo_0123456789abcdef0123456789abcdef.png";
    const auto oddName = Platform::AppPaths::CacheDir() / "save.json";
    const auto escape = Platform::AppPaths::CacheDir() / ".." / "room_photo_0123456789abcdef0123456789abcdef.png";
    // Two files are made for three paths: `escape` leaves the cache folder through ".." and has to
    // lead to `outside`. Its text begins with the cache folder and its name fits, so a check of
    // the unresolved path would take it for ours.
    for (const auto& p : {outside, oddName}) std::ofstream(p) << "keep";
    for (const auto& p : {outside, oddName, escape}) {
        Begin(nullptr, p.string());
        closeBtn->Press();
        // Noted after the press, which works because the completion comes in a later frame and not
        // inside Press.
        const int before = completions;
        host().RunUntil([&] { return completions > before; }, 100);
        EXPECT_TRUE(std::filesystem::exists(p)) << p;
    }
}

TEST_F(PhotoShareTest, AnalyticsIsAwaitedAtMostTwoSecondsOfRealTimeAfterTheLaunchDelay) {
    analyticsHangs = true;
    // A wait on scaled time would not end now, so finishing at all is part of the check.
    Platform::Time::SetTimeScale(0);  // the waits are unscaled
    Window();
    Step();
    Begin(Photo());
    Step();
    const double pressed = Platform::Time::unscaledTime();
    storyBtn->Press();
    host().RunUntil([this] { return completions > 0; }, 400);
    // Restored before the assertion below, which would otherwise leave the scale at 0 when it ends
    // the test early.
    Platform::Time::SetTimeScale(1);
    ASSERT_EQ(eventTimes.size(), 1u);
    // The event comes 0.4 s after the press and the completion 2.0 s after the event, 2.4 s in
    // all. The tolerance is one frame of 0.05 s and a little for rounding.
    EXPECT_NEAR(eventTimes[0] - pressed, 0.4, 0.051);
    EXPECT_NEAR(Platform::Time::unscaledTime() - eventTimes[0], 2.0, 0.051);
    EXPECT_EQ(completions, 1);
}

// Three rows walk down the fallbacks: the store app takes the intent, the store app fails to start
// and the web page opens, or there is no Android at all and the web page is the one choice.
TEST_F(PhotoShareTest, WithoutInstagramTheStoreOpensThenTheWebPage) {
    struct Row {
        const char* name;
        bool storeFails;
        bool noAndroid;
    };
    for (const Row& r : {Row{"store app", false, false}, Row{"web page", true, false}, Row{"desktop", false, true}}) {
        // A new bridge and device for each row, so that the recorded intents and pages start
        // empty.
        android = std::make_shared<Platform::RecordingAndroidBridge>();
        android->SetInstalledPackages({});
        if (r.storeFails) android->FailStartForPackage("com.android.vending");
        device = std::make_shared<Platform::RecordingDevice>();
        // Without a bridge the device acts as a desktop.
        device->SetAndroid(r.noAndroid ? nullptr : android);
        Platform::Device::Use(device);
        events.clear();
        Window();
        Step();
        Begin(Photo());
        Step();
        storyBtn->Press();
        const int before = completions;
        host().RunUntil([&] { return completions > before; }, 100);
        // Exactly one of the two ways may be used: with a store intent no page opens.
        if (!r.storeFails && !r.noAndroid) {
            ASSERT_EQ(android->StartedIntents().size(), 1u) << r.name;
            const AndroidIntent market = android->StartedIntents()[0];
            EXPECT_EQ(market.action, "android.intent.action.VIEW");
            EXPECT_EQ(market.data, "market://details?id=com.instagram.android");
            EXPECT_EQ(market.package, "com.android.vending");
            EXPECT_EQ(market.flags, 268435456);
            EXPECT_TRUE(device->OpenedUrls().empty()) << r.name;
        } else {
            // A start that failed is not listed among the started intents, so this holds for the
            // row with the failing store as well.
            EXPECT_TRUE(android->StartedIntents().empty()) << r.name;
            EXPECT_EQ(device->OpenedUrls(),
                      std::vector<std::string>{std::string(InstagramStoryShare::InstagramPlayStoreHttpsUrl)})
                << r.name;
        }
        // Reaching the store or its page counts as a share in the analytics, although no picture
        // was handed over.
        EXPECT_EQ(events, std::vector<std::string>{"story_shared|instagram|3|7"}) << r.name;
        // Destroys the whole canvas, not just the window, before the next row builds another. The
        // completion has already run by then.
        Platform::DestroyImmediate(window->sceneObject().root());
    }
}

TEST_F(PhotoShareTest, NothingLaunchedIsNotReportedAsShared) {
    struct Row {
        const char* name;
        bool failShare;
        bool unwritable;
    };
    // The unwritable row has to stay last: it moves the app paths onto a plain file, and they are
    // not moved back before the teardown.
    for (const Row& r : {Row{"share intent fails", true, false}, Row{"no file", false, true}}) {
        android = std::make_shared<Platform::RecordingAndroidBridge>();
        android->SetInstalledPackages({"com.instagram.android"});
        // Instagram is installed here but its start fails, which is a different case from its
        // being absent.
        if (r.failShare) android->FailCall("StartActivity");
        device->SetAndroid(android);
        if (r.unwritable) {
            const auto blocked = dir.Path() / "blocked";
            // A regular file where a folder is needed: no cache folder can be made beneath it, so
            // writing the photo fails.
            std::ofstream(blocked) << "x";
            Platform::AppPaths::Configure(blocked);
        }
        events.clear();
        logs.clear();
        Window();
        Step();
        Begin(Photo());
        Step();
        EXPECT_TRUE(storyBtn->interactable()) << r.name;  // the texture can still become a file
        storyBtn->Press();
        const int before = completions;
        host().RunUntil([&] { return completions > before; }, 100);
        // The caller still gets its completion, once, so a failed share cannot leave it waiting.
        EXPECT_EQ(completions, before + 1) << r.name;
        // Neither failure may appear in the analytics, in contrast to the store fallback of the
        // previous test.
        EXPECT_TRUE(events.empty()) << r.name;
        EXPECT_TRUE(device->OpenedUrls().empty()) << r.name;  // a failed share never opens the store
        if (r.failShare) {
            EXPECT_TRUE(Logged("Failed to share to Instagram Story (Play Store will NOT be opened for this failure)"));
        } else {
            EXPECT_TRUE(Logged("nothing to share"));
        }
        Platform::DestroyImmediate(window->sceneObject().root());
    }
}

// Tries the two checks in turn by changing what the bridge knows, then the refusals of ShareStory.
// The log is not cleared in between, so each message looked for belongs to one step.
TEST_F(PhotoShareTest, InstalledChecksAskThePackageManagerThenTheLaunchIntent) {
    // The package lookup finds nothing while a launch intent exists, so the second check alone has
    // to give the yes.
    android->SetInstalledPackages({});
    android->SetLaunchablePackages({"com.instagram.android"});
    EXPECT_TRUE(InstagramStoryShare::IsInstagramInstalled());
    EXPECT_TRUE(Logged("[InstagramStoryShare] getPackageInfo: package not found. package=com.instagram.android"));
    EXPECT_TRUE(Logged("[InstagramStoryShare] IsInstagramInstalled=true via getLaunchIntentForPackage. package=com.instagram.android"));
    android->SetLaunchablePackages({});
    EXPECT_FALSE(InstagramStoryShare::IsInstagramInstalled());
    // An exception in the lookup is turned into a plain no, with its text kept in the log.
    android->FailCall("GetPackageInfo", "java.lang.SecurityException: denied");
    EXPECT_FALSE(InstagramStoryShare::IsInstagramInstalled());
    EXPECT_TRUE(Logged("[InstagramStoryShare] Failed to check Instagram installation: java.lang.SecurityException: denied"));
    // The file provider covers the cache folder only.
    const auto outside = dir.Path() / "elsewhere.png";
    // The file exists, so the refusal comes from its place outside the provider's root and not
    // from a missing file.
    std::ofstream(outside) << "x";
    EXPECT_FALSE(InstagramStoryShare::ShareStory(outside.string()));
    // A path of nothing but spaces is treated as invalid, before the file system is asked.
    EXPECT_FALSE(InstagramStoryShare::ShareStory("  "));
    EXPECT_TRUE(Logged("[InstagramStoryShare] Invalid image path."));
    EXPECT_FALSE(InstagramStoryShare::ShareStory((dir.Path() / "missing.png").string()));
    EXPECT_TRUE(Logged("[InstagramStoryShare] Image file not found: "));
}

TEST_F(PhotoShareTest, TheScreenCaptureReportsItsErrorsAndWritesItsFile) {
    using HomeDesign::Ui_Menus::ScreenshotManager;
    auto& holder = MakeObject("Holder");
    auto& runner = holder.AddComponent<Platform::Camera>();  // any component runs the routine
    struct Row {
        std::function<std::shared_ptr<Platform::Texture2D>()> source;
        std::string error;
    };
    // A source can give no texture, one without pixels that cannot be encoded, or a good one. The
    // empty error text in the last row marks the success.
    const Row rows[] = {
        {[] { return std::shared_ptr<Platform::Texture2D>(); }, "Screen capture returned null texture."},
        {[] { return std::make_shared<Platform::Texture2D>(0, 0); }, "Failed to encode screenshot to PNG."},
        {[] { return std::make_shared<Platform::Texture2D>(4, 4); }, ""},
    };
    for (const Row& r : rows) {
        ScreenshotManager::ScreenSource = r.source;
        // Both callbacks write here by reference, so the strings have to live until the frames
        // below have run the routine.
        std::string ok, error;
        runner.StartRoutine(ScreenshotManager::CaptureScreenshot([&](const std::string& p) { ok = p; },
                                                                 [&](const std::string& e) { error = e; }));
        RunFrames(2);
        // Also covers the success, where the error callback must not have been called.
        EXPECT_EQ(error, r.error);
        if (r.error.empty()) {
            EXPECT_TRUE(std::regex_match(std::filesystem::path(ok).filename().string(),
                                         std::regex("screenshot_[0-9a-f]{32}\\.png")));
            EXPECT_TRUE(std::filesystem::exists(ok));
            EXPECT_TRUE(Logged("[ScreenshotManager] Screenshot saved to " + ok));
        } else {
            EXPECT_TRUE(Logged("[ScreenshotManager] " + r.error));
        }
    }
}

TEST_F(PhotoShareTest, TheExampleSharesAScreenCaptureStraightToTheStory) {
    // Replaces the screen as the source, so the capture does not depend on anything being
    // rendered.
    HomeDesign::Ui_Menus::ScreenshotManager::ScreenSource = [] { return std::make_shared<Platform::Texture2D>(4, 4); };
    auto& example = MakeObject("Example").AddComponent<HomeDesign::Ui_Menus::InstagramShareExample>();
    example.ShareCurrentScreen();
    RunFrames(2);
    // The example shares without a valid stage and room, which is logged but does not stop the
    // share.
    EXPECT_TRUE(Logged("[Analytics] Invalid stageId/roomId detected"));
    ASSERT_EQ(android->StartedIntents().size(), 1u);
    EXPECT_EQ(android->StartedIntents()[0].action, "com.instagram.share.ADD_TO_STORY");
    EXPECT_EQ(CacheFiles().size(), 1u);  // the example keeps its file
    EXPECT_EQ(android->Calls().front(), "PackageName");  // no installed check first
}

TEST_F(PhotoShareTest, ACameraCaptureOfWidthZeroGivesNothingAndLeavesTheCameraAlone) {
    using HomeDesign::Ui_Menus::CameraCaptureUtility;
    auto& cam = MakeObject("Cam").AddComponent<Platform::Camera>();
    cam.backgroundColor = {0, 0, 1, 1};
    // The camera gets a target of its own, so that a capture which forgets to put it back is
    // noticed.
    auto own = std::make_shared<Platform::RenderTexture>(Platform::RenderTextureDescriptor{16, 16});
    cam.targetTexture = own;
    // A width of zero and a missing camera both give null, and the target is checked after them as
    // well as after the real capture.
    EXPECT_EQ(CameraCaptureUtility::Capture(&cam, 0, 10), nullptr);
    EXPECT_EQ(CameraCaptureUtility::Capture(nullptr, 10, 10), nullptr);
    EXPECT_EQ(cam.targetTexture, own);
    auto texture = CameraCaptureUtility::Capture(&cam, 10, 6);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width(), 10);
    // The camera's blue background is all it sees, so a full blue value shows that it really
    // rendered into the texture.
    EXPECT_EQ(texture->image().GetPixel(3, 3).B8(), 255);
    EXPECT_EQ(cam.targetTexture, own);
    // The temporary target used for rendering has to be given back after the capture.
    EXPECT_EQ(Platform::RenderTexture::TemporaryInUse(), 0u);
    auto sprite = CameraCaptureUtility::CreateSprite(texture, 50);
    ASSERT_TRUE(sprite);
    EXPECT_FLOAT_EQ(sprite->pivot().x, 0.5f);
    // 10 pixels at 50 pixels per unit make a width of 0.2 units.
    EXPECT_FLOAT_EQ(sprite->size().x, 0.2f);
    EXPECT_EQ(CameraCaptureUtility::CreateSprite(nullptr), nullptr);
    // Both pointers are passed by reference and come back empty, so the caller keeps no handle to
    // what was destroyed.
    CameraCaptureUtility::DestroyCapture(sprite, texture);
    EXPECT_FALSE(sprite);
    EXPECT_FALSE(texture);
}

}  // namespace
}  // namespace Quillmoor::Testing
