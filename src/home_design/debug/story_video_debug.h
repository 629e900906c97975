#pragma once
// The developer scene "StoryVideoDebug" of --video SCENE: a video manager plays one video scene
// (a story video or "IntroVideo") over an empty backdrop, then the scene says it has finished.
// Holding the mouse button or a finger fast-forwards; holding long enough skips.

#include <functional>
#include <string>

#include "platform/app/engine.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/ui/text_label.h"

namespace Quillmoor::HomeDesign {

inline constexpr const char* kStoryVideoDebugScene = "StoryVideoDebug";

// False (with the reason) for a scene name that is not a video scene.
bool RegisterStoryVideoDebugScene(Platform::Engine& engine, const std::string& videoScene, std::string* error = nullptr);

class StoryVideoDebug : public Platform::Component {
public:
    std::string videoScene;
    Platform::Ref<Platform::UI::TextLabel> status;
    // Told once, when the video is over (tests, the console).
    std::function<void(const std::string& line)> onLine;
    bool finished() const { return _finished; }

protected:
    void Start() override;

private:
    bool _finished = false;
};

}  // namespace Quillmoor::HomeDesign
