#pragma once
// The random-level tutorial overlay of the home screen's icon layer: shown once per profile, a
// moment after a random level is offered; its OK button turns to the second page, then closes
// it and marks it seen. It keeps no pointer to its owner (the icon layer is cloned by copy):
// the owner passes itself and its tutorial flag to each call.

#include <string_view>

#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/tasks/routine.h"
#include "platform/ui/selectable.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"

namespace Quillmoor::Profile {
class PlayerProfileV3;
}

namespace Quillmoor::HomeDesign::Ui_Menus {

class RandomLevelTutorial {
public:
    static constexpr float RandomTutorialDelaySeconds = 1.2f;
    static constexpr float RandomTutorialScaleSeconds = 0.5f;
    static constexpr std::string_view RandomTutorialSecondPage =
        "برای اینکه بتوانید 'کوپن' به دست بیاورید، تا اتمام زمان 'چالش' می‌توانید مراحل ' تصادفی' را انجام دهید.";

    // ---- set in the scene ----
    Platform::Ref<Platform::UI::RectTransform> _randomLevelsTutorial;
    Platform::Ref<Platform::UI::RectTransform> _tutDialogueBox;
    Platform::Ref<Platform::UI::Button> _randomTutorialOkBtn;
    Platform::Ref<Platform::UI::TextLabel> _tutorialText;

    // Shows it after the delay on `host`'s routines unless this profile has seen it or a showing
    // is pending; `tutorialActive` is set when it shows.
    void Start(Platform::Component& host, Profile::PlayerProfileV3* profile, bool& tutorialActive);
    // The OK press: the second page, then closed and marked seen in the profile.
    void CloseRandomLevelTut(Profile::PlayerProfileV3* profile, bool& tutorialActive);
    // The owner was disabled: a pending showing is dropped.
    void Forget() { _randomTutorial = {}; }
    int step() const { return _randomLevelTutStep; }
    void RemapRefs(const Platform::RefRemapper& r);

private:
    Platform::Routine RandomLevelTutorialRoutine(bool* tutorialActive);

    Platform::RoutineHandle _randomTutorial;
    int _randomLevelTutStep = 0;
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
