/*
 * Registers a developer scene that plays one video scene and reports its end. Registration adds
 * the video scenes and prototypes, checks the asked name against the known ones, then registers a
 * builder that makes a status label and the controller. Start creates a video manager and hands it
 * the name; its callback updates the label, the log and the listener.
 */
#include "home_design/debug/story_video_debug.h"

#include "core/startup/startup_scene_parts.h"
#include "core/startup/startup_scenes.h"

#include <algorithm>
#include "core/logging/log.h"
#include "home_design/story_videos.h"
#include "platform/scene/scene.h"
#include "platform/scene/prototypes.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace Quillmoor::HomeDesign {

using namespace Platform;
using Controllers::StartupScenes;
using Controllers::VideoManager;

bool RegisterStoryVideoDebugScene(Engine& engine, const std::string& videoScene, std::string* error) {
    SceneTree& tree = engine.scenes();
    RegisterStoryVideoScenes(tree);
    // An intro scene already in the tree is kept.
    if (!tree.HasScene(std::string(StartupScenes::IntroVideo))) StartupScenes::RegisterVideoScene(tree, StartupScenes::IntroVideo);
    // Start creates the video manager by its prototype name, so the prototypes must be registered
    // before the scene runs.
    StartupScenes::RegisterPrototypes(tree);
    auto names = StoryVideoScenes();
    names.insert(names.begin(), std::string(StartupScenes::IntroVideo));
    if (std::find(names.begin(), names.end(), videoScene) == names.end()) {
        std::string known;
        // The first name gets no comma, so the reason reads "IntroVideo, A, B" for two story
        // scenes A and B.
        for (const auto& n : names) known += (known.empty() ? "" : ", ") + n;
        if (error) *error = "no video scene \"" + videoScene + "\" (known: " + known + ")";
        return false;
    }
    // The name is captured by value, because the builder can run after the caller's string is
    // gone.
    tree.RegisterScene(kStoryVideoDebugScene, [videoScene](Scene& scene) {
        SceneObject& canvasObject = scene.CreateObject("StatusCanvas");
        UI::EnsureRectTransform(canvasObject);
        canvasObject.AddComponent<UI::Canvas>();
        auto& scaler = canvasObject.AddComponent<UI::CanvasScaler>();
        scaler.uiScaleMode = UI::CanvasScaler::ScaleMode::ScaleWithScreenSize;
        scaler.referenceResolution = {720, 1280};
        UI::RectTransform& rt = UI::EnsureRectTransform(canvasObject.CreateChild("Status"));
        rt.SetSizeDelta({680, 80});
        auto& label = rt.sceneObject().AddComponent<UI::TextLabel>();
        label.SetFontSize(30);
        label.SetAlignment(UI::HorizontalAlign::Center, UI::VerticalAlign::Middle);
        label.SetDirection(TextDirection::LeftToRight);
        auto& debug = scene.CreateObject("StoryVideoDebug").AddComponent<StoryVideoDebug>();
        debug.videoScene = videoScene;
        debug.status = &label;
    });
    return true;
}

void StoryVideoDebug::Start() {
    if (UI::TextLabel* s = status.Get()) s->SetText(videoScene);
    SceneObject& object = Instantiate(VideoManager::PrototypeName);
    auto* manager = object.GetComponent<VideoManager>();
    if (!manager) return;
    // The Ref covers a video that ends after this component is destroyed. _finished is set before
    // onLine is called, so a listener that asks finished() already gets true.
    manager->LoadVideo(videoScene, [self = Ref<StoryVideoDebug>(this)] {
        if (!self) return;
        self->_finished = true;
        const std::string line = "video finished " + self->videoScene;
        if (UI::TextLabel* s = self->status.Get()) s->SetText(line);
        Logger::Log::Info("Home", line);
        if (self->onLine) self->onLine(line);
    });
}

}  // namespace Quillmoor::HomeDesign
