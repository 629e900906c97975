/*
 * Plays one tween sequence on a label the caller provides, and reports its progress through two
 * static events shared by all callers.
 */
#include "economy/feedback/insufficient_coins_feedback.h"

#include "platform/render/screen.h"
#include "platform/scene/scene_object.h"
#include "platform/tween/shortcuts.h"
#include "platform/tween/tween.h"
#include "platform/ui/text_label.h"

namespace Quillmoor::Economy {

void InsufficientCoinsFeedback::Show(Platform::UI::TextLabel* text, bool isChallengeLevel) {
    if (!text) return;
    Platform::SceneObject& object = text->sceneObject();
    object.SetActive(true);
    // A repeated call would otherwise leave two sequences pulling at the same scale and position.
    // Setting the object as the sequence's target below ties it to this kill.
    Platform::Tweens::Kill(&object);
    text->SetText(isChallengeLevel ? CouponText : CoinText);
    Started().Raise();
    object.SetLocalScale({0, 0, 0});
    const Platform::Vector3 at = object.position();
    object.SetPosition({Platform::Screen::width() * 0.5f, Platform::Screen::height() * 0.5f, at.z});
    auto sequence = Platform::TweenManager::Default().CreateSequence();
    sequence.Append(Platform::Tweens::Scale(object, 1.5f, 0.3f));
    sequence.Append(Platform::Tweens::LocalMoveY(object, 80.0f, 0.8f));
    sequence.AppendInterval(0.5f);
    // Raised 1.6 seconds in (0.3 growing, 0.8 rising, 0.5 waiting), with the 0.5 second shrink
    // still to come.
    sequence.AppendCallback([] { Finished().Raise(); });
    sequence.Append(Platform::Tweens::Scale(object, 0.0f, 0.5f));
    sequence.SetTarget(&object);
}

Platform::Event<>& InsufficientCoinsFeedback::Started() {
    static Platform::Event<> ev;
    return ev;
}

Platform::Event<>& InsufficientCoinsFeedback::Finished() {
    static Platform::Event<> ev;
    return ev;
}

void InsufficientCoinsFeedback::ResetForTests() {
    // The events are static, so listeners would otherwise carry over from one test to the next.
    Started().Clear();
    Finished().Clear();
}

}  // namespace Quillmoor::Economy
