#pragma once
// The home tutorial: fourteen numbered steps held by the stage scene's TutorialSegment, which
// keeps their order. A step starts only right after the last started one and when it has not
// been passed yet (a resume excepted); it passes once, and after a pass no other pass counts
// until the next start. Calls that do not fit the progress are ignored: the home screen sends
// several at once and relies on that.
//   TutorialStep       - one step: its pointer (HighlightBehavior), what it points at, an optional
//                        dialogue frame that pops in, the analytics events of its start and finish
//   HighlightBehavior  - the pointer kinds: AnimatedArrow, AnimatedHand, CirculateAroundObject

#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene_object.h"
#include "platform/tween/tween.h"
#include "platform/ui/rect_transform.h"
#include "platform/util/event.h"

namespace Quillmoor::HomeDesign::Tutorial {

enum class HighlightType { CirculateAroundObject = 0, AnimatedArrow = 1, AnimatedHand = 2 };

class HighlightBehavior : public Platform::Component {
public:
    HighlightBehavior() = default;
    HighlightBehavior(const HighlightBehavior& o) : Component(o), _highlightObjects(o._highlightObjects) {}

    void Init(std::vector<Platform::Ref<Platform::SceneObject>> objects) { _highlightObjects = std::move(objects); }
    virtual void Show() = 0;
    virtual void Hide() = 0;
    const std::vector<Platform::Ref<Platform::SceneObject>>& highlightObjects() const { return _highlightObjects; }

    void RemapRefs(const Platform::RefRemapper& r) override { r.Remap(_highlightObjects); }

protected:
    std::vector<Platform::Ref<Platform::SceneObject>> _highlightObjects;
};

class AnimatedArrow : public HighlightBehavior {
public:
    AnimatedArrow() = default;
    AnimatedArrow(const AnimatedArrow& o) : HighlightBehavior(o), _ArrowObject(o._ArrowObject) {}
    std::vector<Platform::Ref<Platform::SceneObject>> _ArrowObject;
    void Show() override;
    void Hide() override;
    void RemapRefs(const Platform::RefRemapper& r) override {
        HighlightBehavior::RemapRefs(r);
        r.Remap(_ArrowObject);
    }
};

class AnimatedHand : public HighlightBehavior {
public:
    AnimatedHand() = default;
    AnimatedHand(const AnimatedHand& o)
        : HighlightBehavior(o), _startPos(o._startPos), _endPos(o._endPos), _handImage(o._handImage), _blocks(o._blocks) {}
    Platform::Vector2 _startPos, _endPos;
    Platform::Ref<Platform::UI::RectTransform> _handImage;
    Platform::Ref<Platform::SceneObject> _blocks;
    void Show() override;
    void Hide() override;
    const Platform::Tween& handTween() const { return _handTween; }
    void RemapRefs(const Platform::RefRemapper& r) override {
        HighlightBehavior::RemapRefs(r);
        r.Remap(_handImage);
        r.Remap(_blocks);
    }

protected:
    void OnDisable() override { _handTween.Kill(); }

private:
    Platform::Tween _handTween;
};

class CirculateAroundObject : public HighlightBehavior {
public:
    CirculateAroundObject() = default;
    CirculateAroundObject(const CirculateAroundObject& o) : HighlightBehavior(o), _inverseMask(o._inverseMask) {}
    Platform::Ref<Platform::SceneObject> _inverseMask;
    void Show() override;
    void Hide() override;
    void RemapRefs(const Platform::RefRemapper& r) override {
        HighlightBehavior::RemapRefs(r);
        r.Remap(_inverseMask);
    }
};

class TutorialStep : public Platform::Component {
public:
    TutorialStep() = default;
    TutorialStep(const TutorialStep& o)
        : Component(o), Step(o.Step), Startable(o.Startable), _highlightObjects(o._highlightObjects),
          _dialogueFrame(o._dialogueFrame) {}

    int Step = 0;
    bool Startable = false;
    std::vector<Platform::Ref<Platform::SceneObject>> _highlightObjects;
    Platform::Ref<Platform::UI::RectTransform> _dialogueFrame;

    void ShowStep();
    void HideStep();
    void OpenDialogue();
    void CloseDialogue();
    HighlightBehavior* behaviour() const { return _behaviour.Get(); }

    void RemapRefs(const Platform::RefRemapper& r) override {
        r.Remap(_highlightObjects);
        r.Remap(_dialogueFrame);
    }

protected:
    void Awake() override { FindBehaviour(); }

private:
    void FindBehaviour();
    Platform::Ref<HighlightBehavior> _behaviour;
    Platform::Tween _dialogueTween;
};

class TutorialSegment : public Platform::Component {
public:
    TutorialSegment() = default;
    TutorialSegment(const TutorialSegment& o) : Component(o), _tutorialSteps(o._tutorialSteps) {}

    Platform::Event<int> StepStarted;
    Platform::Event<int> StepPassed;
    Platform::Event<bool, int> TutorialStateChanged;

    std::vector<Platform::Ref<TutorialStep>> _tutorialSteps;

    void SetStep(int lastStartedStep, int lastFinishedStep) {
        _lastStartedStep = lastStartedStep;
        _lastFinishedStep = lastFinishedStep;
    }
    void Init();
    void ShowStep(int step, bool fromInit);
    void HideStep(int step);
    // Going down from lastStep: the first startable step, stopping at 1. A number without a step
    // object counts as not startable. Below 1 (a saved start of 0): that step when it is
    // startable, else -1 (nothing to resume).
    int FindLastStartableStep(int lastStep) const;

    int lastStartedStep() const { return _lastStartedStep; }
    int lastFinishedStep() const { return _lastFinishedStep; }
    bool isTransitioning() const { return _isTransitioning; }

    void RemapRefs(const Platform::RefRemapper& r) override { r.Remap(_tutorialSteps); }

protected:
    virtual void OnStepPassed(int step);
    virtual void OnStepStarted(int step);

private:
    TutorialStep* Find(int step) const;

    int _lastStartedStep = -1;
    int _lastFinishedStep = -1;
    bool _isTransitioning = false;
};

}  // namespace Quillmoor::HomeDesign::Tutorial
