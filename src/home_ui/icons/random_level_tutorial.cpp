/*
 * Runs a two-page dialog on a step counter: the delayed routine sets step 1, the first OK swaps
 * the text and sets step 2, and the next one closes. The profile is marked as seen on closing, not
 * on showing. The routine writes to the caller's flag through a raw pointer, so the flag must
 * outlive the wait.
 */
#include "home_ui/icons/random_level_tutorial.h"

#include "platform/scene/scene_object.h"
#include "platform/tasks/frame_scheduler.h"
#include "platform/tween/shortcuts.h"
#include "profile/player_profile.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

using namespace Platform;

void RandomLevelTutorial::RemapRefs(const RefRemapper& r) {
    r.Remap(_randomLevelsTutorial);
    r.Remap(_tutDialogueBox);
    r.Remap(_randomTutorialOkBtn);
    r.Remap(_tutorialText);
}

void RandomLevelTutorial::Start(Component& host, Profile::PlayerProfileV3* profile, bool& tutorialActive) {
    if (!profile) return;
    // The key's presence is what counts, whatever its value.
    if (profile->IntVariables && profile->IntVariables->count("RandomLevelsTutorial")) return;
    if (_randomTutorial || !host.sceneObject().activeInHierarchy()) return;
    _randomTutorial = host.StartRoutine(RandomLevelTutorialRoutine(&tutorialActive));
}

Routine RandomLevelTutorial::RandomLevelTutorialRoutine(bool* tutorialActive) {
    co_await WaitSeconds(RandomTutorialDelaySeconds);
    // Cleared so that Start no longer takes a showing as pending.
    _randomTutorial = {};
    if (auto* box = _tutDialogueBox.Get()) {
        // Flattened before the overlay is activated, so the box grows from nothing instead of
        // flashing at full size.
        box->sceneObject().SetLocalScale({0, 0, 1});
        Tweens::Scale(box->sceneObject(), Vector3{1, 1, 1}, RandomTutorialScaleSeconds).SetEase(Ease::OutBack, 1.05f);
    }
    *tutorialActive = true;
    if (auto* overlay = _randomLevelsTutorial.Get()) overlay->sceneObject().SetActive(true);
    _randomLevelTutStep = 1;
}

void RandomLevelTutorial::CloseRandomLevelTut(Profile::PlayerProfileV3* profile, bool& tutorialActive) {
    if (_randomLevelTutStep < 2) {
        _randomLevelTutStep = 2;
        if (auto* text = _tutorialText.Get()) text->SetText(std::string(RandomTutorialSecondPage));
        return;
    }
    tutorialActive = false;
    if (profile) {
        if (!profile->IntVariables) profile->IntVariables.emplace();
        (*profile->IntVariables)["RandomLevelsTutorial"] = 1;
    }
    auto* box = _tutDialogueBox.Get();
    // With no box there is no tween to wait for, so the overlay goes at once.
    if (!box) {
        if (auto* overlay = _randomLevelsTutorial.Get()) overlay->sceneObject().SetActive(false);
        return;
    }
    // The callback holds a copy of the ref instead of this object, which may be gone when the
    // tween ends.
    Ref<UI::RectTransform> overlay = _randomLevelsTutorial;
    Tweens::Scale(box->sceneObject(), Vector3{0, 0, 1}, RandomTutorialScaleSeconds)
        .SetEase(Ease::InBack, 1.05f)
        .OnComplete([overlay] {
            if (auto* o = overlay.Get()) o->sceneObject().SetActive(false);
        });
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
