#pragma once
// IntroVideoScreenAnalytic: on the intro video's player, notes in the preferences the first time
// the intro video started and the first time it finished ("Technical:Launch:FirstTime:..."),
// each set to 1 once and never changed. Nothing in the game reads them.

#include "platform/scene/component.h"
#include "platform/tasks/frame_scheduler.h"
#include "platform/tasks/routine.h"
#include "platform/util/event.h"
#include "platform/video/video_player.h"

namespace Quillmoor::HomeDesign::Controllers {

class IntroVideoScreenAnalytic : public Platform::Component {
public:
    static constexpr const char* StartKey = "Technical:Launch:FirstTime:IntroVideoStart";
    static constexpr const char* FinishedKey = "Technical:Launch:FirstTime:IntroVideoFinished";

protected:
    void Start() override;
    void OnDestroy() override;

private:
    static Platform::Routine Watch(Platform::Ref<IntroVideoScreenAnalytic> self);
    static void MarkOnce(const char* key);
    void Finished();

    Platform::ScopedConnection _videoEnd;
};

}  // namespace Quillmoor::HomeDesign::Controllers
