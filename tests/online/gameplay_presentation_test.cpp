// The online board's presentation: the camera rig's take-over and restore, the arena
// background's picture and status, and the framed, clipped board with its dimmer on screen
// (GLIMMARK_UPDATE_DOCS=1 writes docs/online-board-framed.png).

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "match3/views/i_grid_click_detector.h"
#include "match3_view/board/board_view.h"
#include "match3_view/board/layer_stack.h"
#include "match3_view/board/tilemap_layer.h"
#include "match3_view/board/puzzle_camera.h"
#include "match3_view/pieces/booster_view.h"
#include "online/online_statics.h"
#include "online/online_match3_controller.h"
#include "online/presentation/online_block_spawner.h"
#include "online/presentation/online_board_turn_overlay.h"
#include "online/presentation/online_match3_camera_rig.h"
#include "online/presentation/online_match3_gameplay_presentation.h"
#include "online/presentation/online_match3_level_board.h"
#include "online/presentation/online_visual_board_background.h"
#include "platform/content/content_system.h"
#include "platform/render/camera.h"
#include "platform/render/image.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene_object.h"
#include "platform/tasks/task.h"
#include "platform/ui/canvas.h"
#include "platform/util/diag.h"
#include "support/headless_fixture.h"
#include "support/match3_view/board_look_fixture.h"
#include "support/online/framed_online_board.h"
#include "support/online/recording_online_board_view.h"
#include "support/temp_dir.h"

namespace Quillmoor::Online {
namespace {

using Platform::Camera;
using Platform::SceneObject;
using Presentation = OnlineMatch3GameplayPresentation;
using Rig = OnlineMatch3CameraRig;

// Pictures that arrive when the test says so.
class HeldPictures : public OnlineVisualBoardBackground::IPictureLoader {
public:
    // Each request gets its own completion source at the same index as its key, so keys[i] and
    // pending[i] always describe the same load. The task stays unfinished until a test calls
    // Finish.
    Platform::Task<std::shared_ptr<Platform::Sprite>> LoadPicture(std::string key) override {
        keys.push_back(key);
        pending.emplace_back();
        return pending.back().GetTask();
    }
    // Only counts the call. Pending loads can still be finished afterwards, which is how a test
    // plays a picture that arrives after its background is gone.
    void ReleaseAll() override { ++releases; }
    // i counts requests in the order they were made, from 0, and must name one already made, since
    // the index is unchecked. withPicture false completes the load with null, the answer for a
    // picture that could not be had.
    void Finish(std::size_t i, bool withPicture) {
        pending[i].TrySetResult(withPicture ? Platform::Sprite::Create(nullptr, {0, 0, 4, 4}) : nullptr);
    }
    std::vector<std::string> keys;
    std::vector<Platform::TaskCompletionSource<std::shared_ptr<Platform::Sprite>>> pending;
    int releases = 0;
};

// Shared ground for the rig and background tests: a recording board view, pictures held back until
// finished by hand, and the diagnostic messages kept for Logged. It builds no camera by itself, so
// a test can also run without one.
class PresentationFixture : public Quillmoor::Testing::HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        ResetOnlineStatics();
        // The sink holds this fixture by pointer, so TearDown has to detach it before the fixture
        // is destroyed.
        Platform::Diag::SetSink([this](Platform::Diag::Level, std::string_view, std::string_view m) {
            lines.emplace_back(m);
        });
        pictures = std::make_shared<HeldPictures>();
        // Must be in place before a background is created. Every call hands out the same loader,
        // so the test can read the requests and answer them through pictures.
        OnlineVisualBoardBackground::LoaderFactory() = [this] { return pictures; };
        board = std::make_shared<Testing::RecordingOnlineBoardView>();
    }
    void TearDown() override {
        // Exit comes first, while the cameras it gives back still exist. It also runs after tests
        // that already left or never entered, so it has to tolerate both.
        Presentation::Exit();
        Platform::Diag::SetSink(nullptr);
        HeadlessFixture::TearDown();
        ResetOnlineStatics();
        // The click detector's shared camera is static and would otherwise carry over into the
        // next test.
        Match3::View::IGridClickDetector::ResetStatics();
    }
    // The match-3 camera under a parent, placed off its origin, and a main camera.
    Camera& MatchCamera(float farClip) {
        // The parent, offset, scale, size and colour are all distinctive values, so a restore that
        // falls back to defaults or forgets one of them shows up in the checks.
        parent = &MakeObject("Rig");
        auto& o = SceneObject::Create("Match3Camera", parent);
        o.SetTag("match3_camera");
        o.SetLocalPosition({1, 2, -10});
        o.SetLocalScale({2, 2, 2});
        auto& camera = o.AddComponent<Camera>();
        camera.farClipPlane = farClip;
        camera.orthographicSize = 7;
        camera.backgroundColor = Platform::Color{0.2f, 0.3f, 0.4f, 1};
        return camera;
    }
    // The enabled argument sets the state the rig finds, which is the state it must bring back on
    // exit.
    Camera& MainCamera(bool enabled) {
        auto& o = MakeObject("Main Camera");
        o.SetTag("MainCamera");
        auto& camera = o.AddComponent<Camera>();
        camera.SetEnabled(enabled);
        return camera;
    }
    // Matches any part of a message, so callers need not know what surrounds the text.
    bool Logged(std::string_view text) const {
        for (const auto& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }

    std::vector<std::string> lines;
    std::shared_ptr<HeldPictures> pictures;
    std::shared_ptr<Testing::RecordingOnlineBoardView> board;
    // Null until MatchCamera runs; each call points it at the newest parent.
    SceneObject* parent = nullptr;
    const Json config = Json::object();  // no size: 8 x 8
};

using CameraRigTest = PresentationFixture;

TEST_F(CameraRigTest, TakesTheCamerasAndGivesThemBackAsTheyWere) {
    // One value below the 250 floor and one above it: 100 is raised to 250 while 500 is kept, and
    // both must come back exactly on exit.
    for (float farClip : {100.0f, 500.0f}) {
        SCOPED_TRACE(farClip);
        Camera& match = MatchCamera(farClip);
        // Added switched on, so the later checks can see it go off during the match and on again
        // after it.
        auto& fit = match.sceneObject().AddComponent<Match3::View::Drawn::PuzzleCameraFit>();
        Camera& main = MainCamera(true);
        Camera* entered = nullptr;
        ASSERT_TRUE(Presentation::TryEnter(board, &config, nullptr, entered));
        EXPECT_EQ(entered, &match);
        EXPECT_TRUE(Rig::IsActive());
        EXPECT_EQ(Rig::ActiveCamera(), &match);
        EXPECT_FLOAT_EQ(match.farClipPlane, std::max(farClip, 250.0f));
        EXPECT_EQ(match.sceneObject().parent(), nullptr) << "moved to the scene root";
        EXPECT_EQ(match.clearFlags, Platform::CameraClearFlags::SolidColor);
        EXPECT_FLOAT_EQ(match.backgroundColor.r, 0);
        EXPECT_FALSE(main.enabled());
        EXPECT_FALSE(fit.enabled()) << "the width fit would undo the framing";
        EXPECT_EQ(Match3::View::Drawn::OnlineBoardCamera::match3Camera.Get(), &match)
            << "the booster swipe threshold reads the rig's camera";
        EXPECT_EQ(Match3::View::IGridClickDetector::SharedCamera(), &match);
        EXPECT_TRUE(board->waitForEffects);
        EXPECT_TRUE(board->Calls().Has("Board.ApplyPlayableClipMask(8,8)")) << "no size: 8 x 8";
        ASSERT_NE(Presentation::Environment(), nullptr);

        // A later full state frames again without a second capture.
        ASSERT_TRUE(Presentation::TryEnter(board, &config, nullptr, entered));
        EXPECT_FALSE(main.enabled());

        // The second TryEnter ran while the main camera was off and the far plane already raised.
        // Had it captured again, this exit would restore those values, for example 250 instead of
        // 100, and leave the main camera off.
        Presentation::Exit();
        EXPECT_FALSE(Rig::IsActive());
        EXPECT_FLOAT_EQ(match.farClipPlane, farClip);
        EXPECT_FLOAT_EQ(match.orthographicSize, 7);
        EXPECT_FLOAT_EQ(match.backgroundColor.r, 0.2f);
        // The parent is checked before the local position and scale because those numbers only
        // mean the same place once the camera hangs under its old parent again.
        EXPECT_EQ(match.sceneObject().parent(), parent);
        EXPECT_EQ(match.sceneObject().localPosition(), (Platform::Vector3{1, 2, -10}));
        EXPECT_EQ(match.sceneObject().localScale(), (Platform::Vector3{2, 2, 2}));
        EXPECT_TRUE(main.enabled());
        EXPECT_TRUE(fit.enabled());
        EXPECT_EQ(Match3::View::Drawn::OnlineBoardCamera::match3Camera.Get(), nullptr);
        EXPECT_FALSE(board->waitForEffects);
        EXPECT_TRUE(board->Calls().Has("Board.ClearClipMask"));
        EXPECT_EQ(Presentation::Environment(), nullptr);
        // The loop runs twice and cameras are found by tag, so this pass's objects must go before
        // the next pass makes its own. The match camera is back under its parent by now and is
        // destroyed with it.
        Platform::DestroyImmediate(*parent);
        Platform::DestroyImmediate(main.sceneObject());
    }
}

TEST_F(CameraRigTest, WhatWasOffStaysOff) {
    Camera& match = MatchCamera(100);
    // The component and its object are switched off separately, because the rig has to turn on
    // both to draw and then restore each one on its own.
    match.SetEnabled(false);
    match.sceneObject().SetActive(false);
    Camera& main = MainCamera(false);
    // Calls the rig directly, without the board or the background, so only the camera capture is
    // under test.
    Rig::CaptureAndSwitchCameras(match);
    EXPECT_TRUE(match.enabled());
    EXPECT_TRUE(match.sceneObject().activeSelf());
    EXPECT_FALSE(main.enabled());
    Rig::ExitMatch3View();
    EXPECT_FALSE(match.enabled());
    EXPECT_FALSE(match.sceneObject().activeSelf()) << "its object's own state comes back";
    EXPECT_FALSE(main.enabled()) << "a main camera that was off stays off";
}

TEST_F(CameraRigTest, ExitWithoutEnterOrWithoutACameraTouchesNothing) {
    Camera& main = MainCamera(true);
    Presentation::Exit();
    EXPECT_TRUE(main.enabled());

    // No match-3 camera: the error, and nothing taken.
    Camera* entered = &main;
    EXPECT_FALSE(Presentation::TryEnter(board, &config, nullptr, entered));
    // entered went in pointing at the main camera, so null here shows that a failed call clears
    // the caller's pointer rather than leaving it alone.
    EXPECT_EQ(entered, nullptr);
    EXPECT_TRUE(Logged("[OnlineMatch3] match3_camera not found. Ensure PuzzleController or tag match3_camera exists "
                       "in the scene."));
    EXPECT_FALSE(Rig::IsActive());
    EXPECT_TRUE(main.enabled());
    EXPECT_EQ(Presentation::Environment(), nullptr);
    EXPECT_FALSE(Presentation::TryEnter(nullptr, &config, nullptr, entered));
    EXPECT_FALSE(Presentation::TryEnter(board, nullptr, nullptr, entered));
}

// Builds the background straight on a camera, without entering the presentation, so that its
// layout and loading can be tested alone.
class ArenaBackground : public PresentationFixture {
protected:
    void SetUp() override {
        PresentationFixture::SetUp();
        camera = &MatchCamera(300);
        background = &OnlineVisualBoardBackground::Create(camera);
    }
    std::string Status() const { return background->Status()->text(); }
    // Goes through a state that names a key; tests call background->Show(nullptr) themselves for a
    // state with no arena. The step gives the background a frame before the test looks at it.
    void Show(const char* key) {
        const Json arena = {{"background", key}};
        background->Show(&arena);
        Step();
    }
    Camera* camera = nullptr;
    OnlineVisualBoardBackground* background = nullptr;
};

TEST_F(ArenaBackground, SitsBehindEverythingAtTheFarPlane) {
    auto* canvas = background->GetComponent<Platform::UI::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(background->sceneObject().name(), "OnlineEnvironment");
    EXPECT_EQ(canvas->renderMode(), Platform::UI::RenderMode::ScreenSpaceCamera);
    EXPECT_EQ(canvas->worldCamera(), camera);
    EXPECT_EQ(canvas->sortingOrder(), -32000);
    // The camera's far plane is at 300, and 300 - 0.5 = 299.5: half a unit inside it, as far back
    // as the picture can go without sitting on the clipping limit.
    EXPECT_FLOAT_EQ(canvas->planeDistance(), 299.5f);
    // The picture lies behind the whole board, so it must not take part in pointer hits meant for
    // the game.
    EXPECT_FALSE(background->Picture()->raycastTarget);
    EXPECT_FLOAT_EQ(background->Status()->fontSize(), 22);
}

TEST_F(ArenaBackground, ShowsTheArenasPictureAndSaysWhatIsMissing) {
    Show("arena-01");
    ASSERT_EQ(pictures->keys, std::vector<std::string>{"arena-01"});
    // The loading text: the arena picture is being received. It stays until the held load is
    // finished below.
    EXPECT_EQ(Status(), "در حال دریافت تصویر زمین…");
    pictures->Finish(0, true);
    Step();
    EXPECT_EQ(Status(), "");
    EXPECT_NE(background->Picture()->sprite(), nullptr);
    // Full red means the loaded picture is no longer tinted dark.
    EXPECT_FLOAT_EQ(background->Picture()->color().r, 1);

    Show("arena-01");
    EXPECT_EQ(pictures->keys.size(), 1u) << "the same key loads nothing";

    // A state without an arena: the picture stays, the status says so.
    background->Show(nullptr);
    EXPECT_EQ(Status(), "اطلاعات محیط مسابقه در دسترس نیست.");
    EXPECT_NE(background->Picture()->sprite(), nullptr);
    // A key of nothing but spaces counts as no arena and gives the same status as a null state.
    Show("  ");
    EXPECT_EQ(Status(), "اطلاعات محیط مسابقه در دسترس نیست.");

    Show("arena-02");
    EXPECT_EQ(background->Picture()->sprite(), nullptr) << "the old picture goes while the new one loads";
    // Index 1 belongs to arena-02 only because neither the repeated key nor the blank one made a
    // request. A null result then gives the status saying that the picture was not received and
    // the match can continue.
    pictures->Finish(1, false);
    Step();
    EXPECT_EQ(Status(), "تصویر زمین دریافت نشد؛ مسابقه قابل ادامه است.");
}

// Two loads are in flight at once, 0 for arena-01 and 1 for arena-02, and only the second is still
// wanted.
TEST_F(ArenaBackground, ALateLoadIsDroppedOrGivenBack) {
    Show("arena-01");
    Show("arena-02");
    pictures->Finish(0, true);  // for a key no longer wanted
    Step();
    EXPECT_EQ(background->Picture()->sprite(), nullptr);
    EXPECT_EQ(Status(), "در حال دریافت تصویر زمین…");
    // ReleaseAll takes no key, so calling it for the stale picture would also cover the load still
    // under way. The stale result is simply ignored.
    EXPECT_EQ(pictures->releases, 0);

    Platform::DestroyImmediate(background->sceneObject());
    EXPECT_EQ(pictures->releases, 1) << "destroyed: everything it holds is released";
    // The background no longer exists when this load completes, so its continuation must not touch
    // it. From here on the test reads only the loader, since the background pointer is dangling.
    pictures->Finish(1, true);
    Step();
    EXPECT_EQ(pictures->releases, 2) << "the picture that came too late is released too";
}

// The game's own asset loader over a content folder whose catalogue holds one arena picture; the
// folder's source notes every file it is asked for.
class RecordingFolderSource : public Platform::Content::IContentSource {
public:
    explicit RecordingFolderSource(std::filesystem::path root) : folder(std::move(root)) {}
    Platform::Task<Platform::Content::FetchResult> Fetch(std::string relativePath,
                                                         std::function<void(std::int64_t)> onBytes) override {
        // The path is noted before the call is forwarded, because the next line moves the string
        // away.
        asked.push_back(relativePath);
        return folder.Fetch(std::move(relativePath), std::move(onBytes));
    }
    std::string Describe() const override { return folder.Describe(); }
    Platform::Content::FolderContentSource folder;
    std::vector<std::string> asked;
};

class ArenaBackgroundContent : public PresentationFixture {
protected:
    void SetUp() override {
        PresentationFixture::SetUp();
        // Has to follow the base SetUp, which installs the held pictures. With no factory set, the
        // background uses the game's own loader.
        OnlineVisualBoardBackground::LoaderFactory() = nullptr;
        const std::string svg =
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect width="4" height="4" fill="#39c"/></svg>)";
        const auto content = dir / "content";
        std::filesystem::create_directories(content / "arena");
        Write(content / "arena" / "a.svg", svg);
        // Files a key read as a path would reach.
        Write(dir / "x", svg);
        // Seen from the content folder, ../x leads to dir/x and a/../../b normalises to dir/b.
        // With real pictures in both places, a loader that treated keys as paths would succeed and
        // be caught.
        Write(dir / "b", svg);
        // Size and hash are computed from the very bytes written to a.svg, so the entry stays
        // consistent if the picture is changed.
        const nlohmann::json catalog = {
            {"version", 1},
            {"entries",
             {{{"key", "arena-01"},
               {"type", "sprite"},
               {"file", "arena/a.svg"},
               {"size", svg.size()},
               {"sha256", Platform::Content::Sha256Hex(svg.data(), svg.size())},
               {"labels", nlohmann::json::array()},
               {"dependencies", nlohmann::json::array()}}}}};
        Write(content / "catalog.json", catalog.dump());
        source = std::make_shared<RecordingFolderSource>(content);
        Platform::Content::ContentSystem::Use(std::make_shared<Platform::Content::ContentSystem>(source, dir / "cache"));
    }
    void TearDown() override {
        // The presentation is left first, so the background is gone before the content system it
        // loads through is reset.
        PresentationFixture::TearDown();
        Platform::Content::ContentSystem::ResetForTests();
    }
    static void Write(const std::filesystem::path& file, const std::string& text) {
        std::FILE* f = std::fopen(file.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // The file is opened in binary mode, so the bytes on disk are the ones the catalogue's
        // size and hash were computed from.
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    // Frames until the condition holds (the loads run on the main thread's queue).
    bool StepUntilTrue(const std::function<bool()>& done) {
        // The limit is 15 seconds of real time, whatever game time the steps add up to. A
        // condition that already holds returns at once without stepping.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Step(0.05);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    TestSupport::TempDir dir{"quill-arena"};
    std::shared_ptr<RecordingFolderSource> source;
};

TEST_F(ArenaBackgroundContent, OnlyCatalogueKeysAreLoadedAndAMissingPictureLetsTheMatchGoOn) {
    MatchCamera(300);
    Camera* entered = nullptr;
    ASSERT_TRUE(Presentation::TryEnter(board, &config, nullptr, entered));
    OnlineVisualBoardBackground* background = Presentation::Environment();
    ASSERT_NE(background, nullptr);
    // An unknown name, two relative paths that climb out of the folder, an absolute path, and the
    // path of a file that does exist in the content but is not itself a key.
    for (const char* key : {"arena-99", "../x", "/etc/passwd", "a/../../b", "arena/a.svg"}) {
        SCOPED_TRACE(key);
        const Json arena = {{"background", key}};
        Presentation::SetEnvironment(&arena);
        // Both outcomes leave the loading text, to an empty status on success and to the failure
        // text otherwise, so this wait ends either way.
        ASSERT_TRUE(StepUntilTrue([&] { return background->Status()->text() != OnlineVisualBoardBackground::LoadingText; }));
        EXPECT_EQ(background->Status()->text(), "تصویر زمین دریافت نشد؛ مسابقه قابل ادامه است.");
        EXPECT_EQ(background->Picture()->sprite(), nullptr);
        // The list is never cleared between keys, so each pass also covers the reads made for the
        // keys before it.
        for (const auto& asked : source->asked) EXPECT_EQ(asked, "catalog.json") << "only the catalogue was read";
        // The match goes on over the dark background.
        EXPECT_TRUE(Rig::IsActive());
        EXPECT_EQ(Presentation::ActiveBoardView(), board);
        EXPECT_EQ(Presentation::Environment(), background);
    }

    // The catalogue's own key loads through the same loader.
    const Json arena = {{"background", "arena-01"}};
    Presentation::SetEnvironment(&arena);
    ASSERT_TRUE(StepUntilTrue([&] { return background->Status()->text() != OnlineVisualBoardBackground::LoadingText; }));
    EXPECT_EQ(background->Status()->text(), "");
    EXPECT_NE(background->Picture()->sprite(), nullptr);
    // The file read comes from the catalogue entry, not from the key: arena-01 leads to
    // arena/a.svg.
    EXPECT_EQ(source->asked.back(), "arena/a.svg");
}

// The whole path on the drawn board: a snapshot reaching the session builds, frames and clips
// the masked level over the arena background, with the turn dimmer over the playable cells.
class OnlineBoardFrame : public Match3::View::Testing::BoardLookTest {
protected:
    void SetUp() override {
        BoardLookTest::SetUp();
        // The arena picture is held until the end of the test, so it cannot arrive between the two
        // captures and change the pixels being compared.
        OnlineVisualBoardBackground::LoaderFactory() = [this] { return pictures; };
    }
    void TearDown() override {
        Presentation::Exit();
        BoardLookTest::TearDown();
    }
    // The pixel at a world point (image rows grow downward).
    static Platform::Color At(const Platform::Image& frame, const Camera& camera, Platform::Vector3 world) {
        const auto p = camera.WorldToScreenPoint(world);
        // Screen y grows upward, so it is flipped: in a frame 1280 high, y = 640 reads row 1280 -
        // 1 - 640 = 639.
        return frame.GetPixel(static_cast<int>(p.x), frame.height() - 1 - static_cast<int>(p.y));
    }
    std::shared_ptr<HeldPictures> pictures = std::make_shared<HeldPictures>();
};

TEST_F(OnlineBoardFrame, TheMaskedBoardIsFramedClippedAndDimmedOnItsPlayableCells) {
    Testing::FramedOnlineBoard scene;
    scene.Sync(Testing::FramedOnlineBoard::Snapshot());
    ASSERT_TRUE(Rig::IsActive());
    ASSERT_NE(scene.level->PresentationBoard(), nullptr);
    ASSERT_EQ(pictures->keys, std::vector<std::string>{"arena-01"});
    bool shown = false;
    scene.drawn->Show([&] { shown = true; });
    ASSERT_GE(StepUntil([&] { return shown; }, 5), 0);
    StepSeconds(1);
    const Camera& camera = *scene.camera;

    // Centred on the playable cells: their middle, cell (4, 4), sits mid-screen across and
    // below the middle by the framing's lift.
    const auto middle = camera.WorldToScreenPoint(scene.drawn->CellToWorld({4, 4}));
    // The playable cells are columns 2 to 6 and rows 1 to 7, so (4, 4) is their middle. Half of a
    // 720 wide frame is 360.
    EXPECT_NEAR(middle.x, 360, 1);
    // 0.04 of 1280 is 51.2, so the expected height is 588.8. Screen y grows upward, which puts it
    // below the middle at 640.
    EXPECT_NEAR(middle.y, 640 - 0.04f * 1280, 2);

    // The baseline without the dimmer. Only the overlay and one step separate it from the second
    // capture, so differences can be put down to the dimmer.
    const Platform::Image plain = host().CaptureFrame();
    scene.ShowOverlay(true);
    Step();
    const Platform::Image dimmed = host().CaptureFrame();
    ASSERT_FALSE(dimmed.empty());
    // Any value of the variable, even 0, switches the writing on; only leaving it unset keeps the
    // picture in docs untouched.
    if (std::getenv("GLIMMARK_UPDATE_DOCS")) {
        const auto docs = Platform::Resources::AssetRoot().parent_path() / "docs";
        ASSERT_TRUE(dimmed.SavePng((docs / "online-board-framed.png").string()));
    }
    // Takes fractional cell coordinates by offsetting from the centre of cell (0, 0), which relies
    // on cells being one world unit apart along both axes.
    auto cell = [&](float x, float y) { return scene.drawn->CellToWorld({0, 0}) + Platform::Vector3{x, y, 0}; };
    // All three channels must drop, so a mere shift of colour does not count as dimming. The
    // opposite test allows 0.01 per channel for rounding.
    auto darker = [](Platform::Color a, Platform::Color b) { return b.r < a.r && b.g < a.g && b.b < a.b; };
    auto same = [](Platform::Color a, Platform::Color b) {
        return std::abs(a.r - b.r) < 0.01f && std::abs(a.g - b.g) < 0.01f && std::abs(a.b - b.b) < 0.01f;
    };
    // The panel spans the centres of the corner cells (2, 1) and (6, 7).
    for (Platform::Vector3 inside : {cell(4, 4), cell(2.2f, 1.2f), cell(5.8f, 6.8f), cell(2.2f, 6.8f)})
        EXPECT_TRUE(darker(At(plain, camera, inside), At(dimmed, camera, inside))) << inside.x << "," << inside.y;
    // The first four points lie 0.6 beyond one edge of the panel, for instance 1.4 against the
    // left edge at 2, and the last is far out in a corner. The points inside sit at the middle or
    // 0.2 in from a corner's edges.
    for (Platform::Vector3 outside : {cell(1.4f, 4), cell(6.6f, 4), cell(4, 0.4f), cell(4, 7.6f), cell(0, 8)})
        EXPECT_TRUE(same(At(plain, camera, outside), At(dimmed, camera, outside))) << outside.x << "," << outside.y;
    // Clipped: the board view's masks cover the cells outside the mask, none of the playable ones.
    const auto& masks = scene.drawn->Layers()->Mask()->ActiveMasks();
    ASSERT_FALSE(masks.empty());
    // Treats each mask as an upright box with its position as centre and its scale as full width
    // and height. A point exactly on an edge does not count as covered.
    auto covered = [&](Platform::Vector3 p) {
        for (const auto& m : masks) {
            const SceneObject* o = m.Get();
            // A handle may refer to an object that is gone, and an inactive mask hides nothing, so
            // both are passed over.
            if (!o || !o->activeInHierarchy()) continue;
            const Platform::Vector3 c = o->position(), s = o->lossyScale();
            if (std::abs(p.x - c.x) < s.x / 2 && std::abs(p.y - c.y) < s.y / 2) return true;
        }
        return false;
    };
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) {
            // Of the 81 cells, 5 x 7 = 35 are playable and must be clear, and the other 46 must be
            // covered. Comparing for equality catches a mask that is missing as well as one that
            // reaches too far.
            const bool playable = x >= 2 && x <= 6 && y >= 1 && y <= 7;
            EXPECT_EQ(covered(scene.drawn->CellToWorld({x, y})), !playable) << x << "," << y;
        }
    pictures->Finish(0, false);  // no load is left waiting
    Step();
    EXPECT_EQ(Presentation::Environment()->Status()->text(), "تصویر زمین دریافت نشد؛ مسابقه قابل ادامه است.");
}

}  // namespace
}  // namespace Quillmoor::Online
