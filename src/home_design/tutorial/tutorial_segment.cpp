/*
 * Runs the tutorial's progress and what each step shows. TutorialSegment checks a requested number
 * against its last started and last finished steps, lets the matching TutorialStep drive its
 * pointer and dialogue, then records the progress and raises the events. Saved progress has to be
 * set with SetStep before Init: with both counters at their initial -1, Init does nothing.
 */
#include "home_design/tutorial/tutorial_segment.h"

#include "home_design/home_trace.h"
#include "platform/tween/shortcuts.h"
#include "platform/ui/tween_shortcuts.h"

namespace Quillmoor::HomeDesign::Tutorial {

using namespace Platform;

namespace {
void SetActive(const Ref<SceneObject>& o, bool active) {
    if (SceneObject* s = o.Get()) s->SetActive(active);
}
}  // namespace

// ---- pointers ----

void AnimatedArrow::Show() {
    for (const auto& o : _ArrowObject) SetActive(o, true);
}
void AnimatedArrow::Hide() {
    for (const auto& o : _ArrowObject) SetActive(o, false);
}

void AnimatedHand::Show() {
    SetActive(_blocks, true);
    UI::RectTransform* hand = _handImage.Get();
    if (!hand) return;
    hand->sceneObject().SetActive(true);
    // A second Show without a Hide would otherwise leave two tweens moving the same hand.
    _handTween.Kill();
    hand->SetAnchoredPosition(_startPos);
    Sequence s = TweenManager::Default().CreateSequence();
    s.Append(Tweens::AnchorPos(*hand, _endPos, 1.5f).SetEase(Ease::InOutSine));
    // Loops without end, jumping back to the start every 1.5 seconds, until Hide or OnDisable
    // kills the tween.
    s.SetLoops(-1, LoopType::Restart);
    _handTween = s;
}
void AnimatedHand::Hide() {
    _handTween.Kill();
    if (UI::RectTransform* hand = _handImage.Get()) hand->sceneObject().SetActive(false);
    SetActive(_blocks, false);
}

void CirculateAroundObject::Show() { SetActive(_inverseMask, true); }
void CirculateAroundObject::Hide() { SetActive(_inverseMask, false); }

// ---- step ----

void TutorialStep::FindBehaviour() {
    // Looked up by the base class, so whichever pointer kind sits on the object is found. The
    // reference is not copied with the step, so a copy finds its own.
    if (!_behaviour) _behaviour = sceneObject().GetComponent<HighlightBehavior>();
}

void TutorialStep::ShowStep() {
    FindBehaviour();
    HighlightBehavior* pointer = _behaviour.Get();
    // A step without a pointer opens no dialogue and reports no start, though the segment still
    // counts it as started.
    if (!pointer) return;
    pointer->Init(_highlightObjects);
    pointer->Show();
    if (_dialogueFrame) OpenDialogue();
    Analytics::ReportEvent("Tutorial:Home:Start:" + std::to_string(Step));
}

void TutorialStep::HideStep() {
    FindBehaviour();
    if (HighlightBehavior* pointer = _behaviour.Get()) pointer->Hide();
    if (_dialogueFrame) CloseDialogue();
    Analytics::ReportEvent("Tutorial:Home:Finish:" + std::to_string(Step));
}

void TutorialStep::OpenDialogue() {
    UI::RectTransform* frame = _dialogueFrame.Get();
    if (!frame) return;
    _dialogueTween.Kill();
    frame->sceneObject().SetLocalScale({0, 0, 0});
    _dialogueTween = Tweens::Scale(frame->sceneObject(), 1.3f, 0.3f).SetEase(Ease::OutBack, 1.2f).SetDelay(0.1f);
}

void TutorialStep::CloseDialogue() {
    UI::RectTransform* frame = _dialogueFrame.Get();
    if (!frame) return;
    // Stops a pop-in that is still running, which would otherwise scale the frame up again.
    _dialogueTween.Kill();
    frame->sceneObject().SetLocalScale({1, 1, 1});
    _dialogueTween = Tweens::Scale(frame->sceneObject(), 0.0f, 0.03f);
}

// ---- segment ----

TutorialStep* TutorialSegment::Find(int step) const {
    for (const auto& s : _tutorialSteps)
        if (TutorialStep* t = s.Get(); t && t->Step == step) return t;
    return nullptr;
}

void TutorialSegment::Init() {
    // Equal counters mean nothing was left half done. With 5 started and 4 finished, the search
    // goes down from 5, and a startable step 3 is shown again if 5 and 4 are not startable.
    if (_lastFinishedStep >= _lastStartedStep) return;
    // -1: a saved start of 0 without a startable step 0; the first dialogue starts step 1 later.
    if (int step = FindLastStartableStep(_lastStartedStep); step >= 0) ShowStep(step, true);
}

int TutorialSegment::FindLastStartableStep(int lastStep) const {
    for (int n = lastStep; n > 1; --n)
        if (TutorialStep* t = Find(n); t && t->Startable) return n;
    if (lastStep < 1) {
        TutorialStep* t = Find(lastStep);
        return t && t->Startable ? lastStep : -1;
    }
    // Step 1 is the floor and is returned without a check that it exists or is startable.
    return 1;
}

void TutorialSegment::ShowStep(int step, bool fromInit) {
    _isTransitioning = false;
    // With 4 as the last started step, 5 may start but 6 may not. A passed step is refused unless
    // Init resumes it.
    if ((_lastFinishedStep >= step && !fromInit) || _lastStartedStep + 1 < step) return;
    // Rolls the finished counter back so the resumed step can pass again: resuming at 3 sets it to
    // 2, and HideStep(3) is then accepted.
    if (fromInit) _lastFinishedStep = step - 1;
    if (TutorialStep* t = Find(step)) t->ShowStep();
    OnStepStarted(step);
}

void TutorialSegment::HideStep(int step) {
    if (_isTransitioning || _lastFinishedStep >= step || _lastStartedStep + 1 < step) return;
    // Blocks further passes until ShowStep clears it, so a burst of hide calls passes one step.
    _isTransitioning = true;
    if (TutorialStep* t = Find(step)) t->HideStep();
    OnStepPassed(step);
}

void TutorialSegment::OnStepStarted(int step) {
    // Set before the events, so listeners that read the segment see the new step.
    _lastStartedStep = step;
    TutorialStateChanged.Raise(true, step);
    StepStarted.Raise(step);
}

void TutorialSegment::OnStepPassed(int step) {
    _lastFinishedStep = step;
    StepPassed.Raise(step);
    TutorialStateChanged.Raise(false, step);
}

}  // namespace Quillmoor::HomeDesign::Tutorial
