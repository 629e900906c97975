/*
 * Runs the engine headless on a 200 by 100 canvas and checks what game code sees of touches, keys,
 * application events, camera conversions and drawn pixels. The input tests inject on the host,
 * step one frame and then read Input, because down and up flags last a single frame. The camera
 * and drawing tests pick sizes that turn world units into round pixel counts, so the expected
 * numbers can be worked out by hand.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/renderable.h"
#include "platform/render/screen.h"
#include "platform/render/texture.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time.h"
#include "support/headless_fixture.h"

using namespace Quillmoor::Platform;
using Quillmoor::Testing::HeadlessFixture;

namespace {

class SmallScreen : public HeadlessFixture {
protected:
    HeadlessOptions Options() const override {
        HeadlessOptions o;
        o.width = 200;
        o.height = 100;
        return o;
    }
};

TEST_F(SmallScreen, TouchPhasesFollowInjectedPresses) {
    struct Case {
        const char* what;
        std::function<void(HeadlessHost&)> inject;
        int touches;
        TouchPhase phase;
    };
    // The rows form one continuous run on the same host, so their order matters: each starts from
    // the touch the row before left behind. A finished touch stays listed for the frame in which
    // it ends and is gone in the next.
    std::vector<Case> script = {
        {"press",
         [](HeadlessHost& h) {
             h.Press({10, 20});
         },
         1, TouchPhase::Began},
        {"hold", [](HeadlessHost&) {}, 1, TouchPhase::Stationary},
        {"move",
         [](HeadlessHost& h) {
             h.Move({15, 25});
         },
         1, TouchPhase::Moved},
        {"release", [](HeadlessHost& h) { h.Release(); }, 1, TouchPhase::Ended},
        {"gone", [](HeadlessHost&) {}, 0, TouchPhase::Ended},
        {"tap begins",
         [](HeadlessHost& h) {
             // A tap injects press and release together, yet they are spread over two frames,
             // Began then Ended, so game code that looks once a frame sees both.
             h.Tap({50, 50});
         },
         1, TouchPhase::Began},
        {"tap ends", [](HeadlessHost&) {}, 1, TouchPhase::Ended},
        {"second finger",
         [](HeadlessHost& h) {
             // Finger 2 is the only one down, so it is found at index 0; Cancel must name the same
             // id.
             h.Press({1, 1}, 2);
         },
         1, TouchPhase::Began},
        {"canceled", [](HeadlessHost& h) { h.Cancel(2); }, 1, TouchPhase::Canceled},
        {"cancel gone", [](HeadlessHost&) {}, 0, TouchPhase::Ended},
    };
    for (auto& c : script) {
        c.inject(host());
        Step();
        ASSERT_EQ(Input::touchCount(), c.touches) << c.what;
        // With no touch there is nothing to index, and the phase in those rows is only a filler.
        if (c.touches) {
            EXPECT_EQ(Input::GetTouch(0).phase, c.phase) << c.what;
        }
    }
}

TEST_F(SmallScreen, MouseIsTouchZeroAndBackKeyIsEscape) {
    host().Press({30, 40});
    Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    Touch t;
    ASSERT_TRUE(Input::GetPrimaryPointer(t));
    EXPECT_EQ(t.fingerId, 0);
    EXPECT_EQ(t.position, (Vector2{30, 40}));
    host().Move({35, 40});
    Step();
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    // The delta is measured from the last frame's position: (35, 40) minus (30, 40).
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vector2{5, 0}));
    host().Release();
    Step();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));

    std::string typed;
    // Typed text arrives two ways, as an event and through the polled inputString, and both must
    // carry the multi-byte letters whole.
    Input::textInput().Subscribe([&](const std::string& s) { typed += s; });
    host().BackKey();
    host().Text("سلام");
    Step();
    EXPECT_TRUE(Input::backKeyDown());
    EXPECT_EQ(Input::inputString(), "سلام");
    EXPECT_EQ(typed, "سلام");
    Step();
    EXPECT_FALSE(Input::backKeyDown());
}

TEST_F(SmallScreen, AppEventsReachEventsAndComponents) {
    struct Listener : Component {
        std::vector<std::string> log;
        void OnApplicationFocus(bool f) override { log.push_back(f ? "focus" : "unfocus"); }
        void OnApplicationPause(bool p) override { log.push_back(p ? "pause" : "resume"); }
        void OnApplicationQuit() override { log.push_back("quit"); }
    };
    auto& l = MakeObject("L").AddComponent<Listener>();
    std::vector<std::string> events;
    engine().lowMemory.Subscribe([&] { events.push_back("low memory"); });
    engine().quitting.Subscribe([&] { events.push_back("quitting"); });
    Screen::sizeChanged().Subscribe(
        [&](int w, int h) { events.push_back(std::to_string(w) + "x" + std::to_string(h)); });
    host().SetFocus(false);
    host().SetPause(true);
    host().SendLowMemory();
    host().Resize(100, 200);
    Step();
    EXPECT_EQ(Screen::width(), 100);
    EXPECT_EQ(Screen::height(), 200);
    host().RequestQuit();
    // RunFrames returns the number of frames that really ran, here 1 of the 5 asked for.
    EXPECT_EQ(host().RunFrames(5), 1) << "frames stop once quitting was raised";
    EXPECT_TRUE(engine().IsQuitting());
    EXPECT_EQ(l.log, (std::vector<std::string>{"unfocus", "pause", "quit"}));
    EXPECT_EQ(events, (std::vector<std::string>{"low memory", "100x200", "quitting"}));
}

// A headless run stops on SIGTERM (or Ctrl-C) as a windowed one does, through the quit path.
TEST_F(SmallScreen, ATerminationSignalEndsAHeadlessRun) {
    // Starting SDL's event subsystem installs its signal handlers. Without them the SIGTERM raised
    // below would end the test process.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    bool quitting = false;
    engine().quitting.Subscribe([&] { quitting = true; });
    std::raise(SIGTERM);  // SDL's handler turns it into a quit event
    EXPECT_EQ(host().RunFrames(5), 1);
    EXPECT_TRUE(quitting);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST_F(SmallScreen, OrthographicCameraMapsScreenAndWorld) {
    auto& camObj = MakeObject("Camera");
    camObj.SetTag("MainCamera");
    camObj.SetLocalPosition({10, 0, -10});
    auto& cam = camObj.AddComponent<Camera>();
    cam.orthographicSize = 5;  // 10 units tall over 100 px, 20 wide over 200 px
    ASSERT_EQ(Camera::main(), &cam);
    EXPECT_FLOAT_EQ(cam.aspect(), 2.0f);
    // The top right pixel: half the width is 10 units, plus the camera's x of 10 gives 20; half
    // the height gives 5. A depth of 10 from z = -10 lands on z = 0.
    Vector3 w = cam.ScreenToWorldPoint({200, 100, 10});
    EXPECT_NEAR(w.x, 20, 1e-4);
    EXPECT_NEAR(w.y, 5, 1e-4);
    EXPECT_NEAR(w.z, 0, 1e-4);
    // A point straight ahead of the camera falls on the screen's centre, and the returned z is its
    // distance from the camera.
    Vector3 s = cam.WorldToScreenPoint({10, 0, 0});
    EXPECT_NEAR(s.x, 100, 1e-4);
    EXPECT_NEAR(s.y, 50, 1e-4);
    EXPECT_NEAR(s.z, 10, 1e-4);
    Vector3 v = cam.ViewportToWorldPoint({0, 0, 0});
    EXPECT_NEAR(v.x, 0, 1e-4);
    EXPECT_NEAR(v.y, -5, 1e-4);

    cam.orthographic = false;
    cam.fieldOfView = 90;  // half height equals the distance
    // At distance 3 half the height is 3 · tan 45° = 3, and the aspect of 2 makes half the width
    // 6, so the corner is at (16, 3).
    Vector3 p = cam.ViewportToWorldPoint({1, 1, 3});
    EXPECT_NEAR(p.x, 10 + 6, 1e-3);
    EXPECT_NEAR(p.y, 3, 1e-3);
}

// Draws a red square of one world unit at its object's position.
class Square : public Renderable {
public:
    std::shared_ptr<Texture> texture;
    void Render(RenderContext& ctx) override {
        // The position is the square's centre, so half a unit is taken off both ways. At 10 px per
        // unit, world (-5, 0) is canvas (50, 50) and the square runs from 45 to 55.
        Vector2 c = ctx.WorldToCanvas(sceneObject().position());
        float half = ctx.PixelsPerUnit() / 2;
        Rect dst{c.x - half, c.y - half, half * 2, half * 2};
        if (texture) {
            ctx.renderer.DrawTexture(*texture, nullptr, dst);
        } else {
            ctx.renderer.FillRect(dst, {1, 0, 0, 1});
        }
    }
};

TEST_F(SmallScreen, HeadlessFrameIsSavedAsPng) {
    auto& camObj = MakeObject("Camera");
    camObj.SetTag("MainCamera");
    auto& cam = camObj.AddComponent<Camera>();
    cam.orthographicSize = 5;  // 10 px per unit
    cam.backgroundColor = {0, 0, 1, 1};
    auto& sq = MakeObject("Square");
    sq.SetLocalPosition({-5, 0, 0});
    sq.AddComponent<Square>();
    auto& tex = MakeObject("Textured");
    tex.SetLocalPosition({5, 0, 0});
    auto& textured = tex.AddComponent<Square>();
    std::vector<std::uint8_t> green(4 * 4 * 4);
    // Four bytes per pixel in RGBA order; setting the second and fourth gives opaque green.
    for (std::size_t i = 0; i < green.size(); i += 4) green[i + 1] = green[i + 3] = 255;
    textured.texture = Texture::FromPixels(engine().renderer(), 4, 4, green.data());
    ASSERT_TRUE(textured.texture);
    Step();

    auto path = (std::filesystem::temp_directory_path() / "engine_frame_test.png").string();
    // Removes a picture left by an earlier run, so the load below cannot succeed on an old file.
    std::filesystem::remove(path);
    ASSERT_TRUE(host().SaveScreenshot(path));
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    EXPECT_EQ(loaded->w, 200);
    EXPECT_EQ(loaded->h, 100);
    SDL_FreeSurface(loaded);

    // The colours are read from the captured frame; of the saved PNG only the size is checked.
    Image img = host().CaptureFrame();
    auto rgb = [&](int x, int y) {
        Color c = img.GetPixel(x, y);
        return std::vector<int>{c.R8(), c.G8(), c.B8()};
    };
    EXPECT_EQ(rgb(5, 5), (std::vector<int>{0, 0, 255})) << "background";
    EXPECT_EQ(rgb(50, 50), (std::vector<int>{255, 0, 0})) << "world (-5, 0) is 50 px from the left";
    EXPECT_EQ(rgb(150, 50), (std::vector<int>{0, 255, 0})) << "the texture at world (5, 0)";
    EXPECT_EQ(rgb(60, 50), (std::vector<int>{0, 0, 255})) << "a unit square is 10 px wide";
    std::filesystem::remove(path);
}

}  // namespace
