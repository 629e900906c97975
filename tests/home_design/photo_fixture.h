/*
 * Builds a small headless scene around one photo sequence and stands in for the popup at its end,
 * so a test can follow a run frame by frame. BuildRoom wires the scene and wakes the sequence; a
 * test then calls Play, steps with RunToPopup and inspects what the popup was handed. The run
 * stays open until RecordingPopup::Finish calls the stored callback, after which `completions`
 * goes up. Readback settings, cache paths and photo mode are static state, so SetUp and TearDown
 * bracket the test with resets.
 */
#pragma once
// A room ready for its photo: the capture camera, a flash sprite, the polaroid frame with its
// preview, a photo container with a recording popup, and a sequence whose settings a test sets
// before it wakes. The cache folder is a fresh temporary folder.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "home_design/photo/final_photo_sequence.h"
#include "home_design/photo/photo_popup.h"
#include "home_fixture.h"
#include "platform/device/device.h"
#include "platform/files/app_paths.h"
#include "platform/render/render_texture.h"
#include "platform/time/time.h"
#include "platform/ui/canvas.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "support/temp_dir.h"
#include "support/reset_statics.h"

namespace Quillmoor::Testing {

// Records the hand-over; a test ends the step with Finish().
class RecordingPopup : public HomeDesign::PhotoPopup {
public:
    // Keeps the callback instead of calling it, which holds the sequence in its popup step for as
    // long as the test wants. The parameters share the fields' names, hence `this->`.
    void Initialize(std::shared_ptr<Platform::Texture2D> texture, std::optional<std::string> path, std::int32_t stageId,
                    std::int32_t roomId, std::function<void()> onCompleted) override {
        ++initializeCount;
        initializedAt = Platform::Time::unscaledTime();
        this->texture = std::move(texture);
        this->path = std::move(path);
        this->stageId = stageId;
        this->roomId = roomId;
        done = std::move(onCompleted);
    }
    // Acts as the owner of what was handed over: destroys the texture and deletes the file. The
    // callback is moved out and cleared before it is called, so one hand-over is completed at most
    // once.
    void Finish() {
        if (texture) texture->Destroy();
        if (path) std::filesystem::remove(*path);
        auto d = std::move(done);
        done = nullptr;
        if (d) d();
    }
    int initializeCount = 0;
    double initializedAt = -1;
    std::shared_ptr<Platform::Texture2D> texture;
    std::optional<std::string> path;
    std::int32_t stageId = 0, roomId = 0;
    std::function<void()> done;
};

class PhotoFixture : public HomeFixture {
protected:
    Platform::HeadlessOptions Options() const override {
        Platform::HeadlessOptions o;
        o.width = 160;
        o.height = 90;
        // One step is 0.025 s, so 40 frames make a second. The 160 x 90 screen is 16:9.
        o.step = 0.025;
        return o;
    }
    void SetUp() override {
        HomeFixture::SetUp();
        Platform::AppPaths::Configure(dir.Path());
        Platform::AsyncGPUReadback::ResetForTests();
        Platform::Device::Use(device);
    }
    void TearDown() override {
        // Runs before the base tears down. The temporary folder is a member, so it outlives this
        // method.
        Quillmoor::Testing::ResetAllStatics();
        HomeFixture::TearDown();
        Platform::AppPaths::ResetForTests();
    }

    // The scene; `configure` sets the sequence before it wakes.
    HomeDesign::FinalPhotoSequence& BuildRoom(const std::function<void(HomeDesign::FinalPhotoSequence&)>& configure = {},
                                              bool withPopup = true) {
        using namespace Platform;
        camera = &RoomCamera();
        camera->backgroundColor = {1, 0, 0, 1};
        auto& flash = MakeObject("Flash");
        // Starts visible on purpose: the timeline test sees alpha above 0 only from about 0.75 s,
        // so the sequence has to clear it first.
        flash.AddComponent<SpriteRenderer>().color = {1, 1, 1, 0.9f};
        auto& canvasObject = MakeObject("Canvas");
        UI::EnsureRectTransform(canvasObject);
        canvasObject.AddComponent<UI::Canvas>();
        container = &canvasObject.CreateChild("PhotoContainer");
        UI::EnsureRectTransform(*container);
        // Without a popup the pointer keeps its value, null in a fresh fixture, and RunToPopup
        // then returns false.
        if (withPopup) popup = &container->AddComponent<RecordingPopup>();
        frame = &container->CreateChild("Polaroid");
        UI::EnsureRectTransform(*frame);
        auto& previewObject = frame->CreateChild("Preview");
        UI::EnsureRectTransform(previewObject);
        preview = &previewObject.AddComponent<UI::RawImage>();
        auto& holder = MakeObject("FinalPhotoSequence");
        // Off before the component is added, so the sequence wakes at SetActive(true) below, with
        // its fields filled in.
        holder.SetActive(false);
        sequence = &holder.AddComponent<HomeDesign::FinalPhotoSequence>();
        sequence->capture.captureCamera = camera;
        sequence->flash.flashSpriteObject = &flash;
        sequence->photoPreview = preview;
        sequence->photoContainer = container;
        // Picks the low end of a range, which makes the polaroid's tilt repeatable.
        sequence->randomRange = [](float lo, float) { return lo; };
        sequence->capture.captureResolution = {320, 180};  // small photos keep the tests quick
        // Comes after the defaults above so that a test can override them.
        if (configure) configure(*sequence);
        // One test builds several rooms in the same fixture, so the count restarts here.
        completions = 0;
        sequence->SequenceCompleted.Subscribe([this] {
            ++completions;
            completedFrame = Platform::Time::frameCount();
        });
        holder.SetActive(true);
        return *sequence;
    }

    // The error code keeps a missing folder from throwing; it gives an empty list, just like an
    // empty folder.
    std::vector<std::filesystem::path> CacheFiles() const {
        std::vector<std::filesystem::path> out;
        std::error_code ec;
        for (auto& e : std::filesystem::directory_iterator(Platform::AppPaths::CacheDir(), ec)) out.push_back(e.path());
        return out;
    }
    // Steps until the popup got the photo (false when it never did).
    bool RunToPopup(int maxFrames = 2000) {
        return host().RunUntil([this] { return popup && popup->initializeCount > 0; }, maxFrames);
    }

    TestSupport::TempDir dir{"room-photo"};
    std::shared_ptr<Platform::RecordingDevice> device = std::make_shared<Platform::RecordingDevice>();
    // These pointers do not own their objects, and they dangle once a test destroys the object
    // behind them.
    Platform::Camera* camera = nullptr;
    Platform::SceneObject* container = nullptr;
    Platform::SceneObject* frame = nullptr;
    Platform::UI::RawImage* preview = nullptr;
    RecordingPopup* popup = nullptr;
    HomeDesign::FinalPhotoSequence* sequence = nullptr;
    int completions = 0;
    std::int64_t completedFrame = -1;
};

}  // namespace Quillmoor::Testing
