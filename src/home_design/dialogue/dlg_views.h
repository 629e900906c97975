#pragma once
// The dialogue window and its views.
//   DlgUiController - the window: DialogueBlockStarted, bars in, the block's sequences one after
//                     another, bars out, then DialogueBlockFinished with the block's name; skip
//                     ends the block early
//   DlgSequenceView - one sequence: its speech box slides in, taps show the lines, it slides out
//   DlgSingleView   - one speech box: portrait, name and line (with the highlighted word)
//   DlgBlackMask    - the two bars, scaled vertically between 0 and 1
// BuildDialogueWindow makes the window's object tree (the home hub owns the one instance).

#include <functional>
#include <string>

#include "core/audio/audio_player.h"
#include "core/ui/window.h"
#include "home_design/dialogue/dialogue_data.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/tasks/routine.h"
#include "platform/tasks/task.h"
#include "platform/tween/tween.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "platform/util/event.h"

namespace Quillmoor::DialogueSystem {

class DlgSingleView : public Platform::Component {
public:
    DlgSingleView() = default;
    DlgSingleView(const DlgSingleView& o)
        : Component(o), _dlgBox(o._dlgBox), _characterImage(o._characterImage), _header(o._header),
          _charName(o._charName), _dialogueBody(o._dialogueBody) {}

    Platform::Event<> OnLineFinished;
    Platform::Ref<Platform::UI::Image> _dlgBox;
    Platform::Ref<Platform::UI::Image> _characterImage;
    Platform::Ref<Platform::UI::Image> _header;
    Platform::Ref<Platform::UI::TextLabel> _charName;
    Platform::Ref<Platform::UI::TextLabel> _dialogueBody;

    void TweenDlgBoxIn();
    void TweenDlgBoxBlink(std::function<void()> callback);
    void TweenDlgBoxOff();
    void TweenDlgBoxOut();
    void FinishTweens();
    void SetLineData(const DlgLineData& line);
    void ClearLineData();
    void LineFinished() { OnLineFinished.Raise(); }

    // The line's text with its highlighted word wrapped in colour markup.
    static std::string HighlightedText(const std::string& text, int highlightWordIndex, Platform::Color color);
    // The portrait key: SpriteAddress without blanks around it, else the CharacterImage's name.
    static std::string PortraitKey(const DlgLineData& line);

    void RemapRefs(const Platform::RefRemapper& r) override {
        r.Remap(_dlgBox);
        r.Remap(_characterImage);
        r.Remap(_header);
        r.Remap(_charName);
        r.Remap(_dialogueBody);
    }

protected:
    void Awake() override;

private:
    void ShowTexts(bool shown);
    bool TryApplyPortrait(const std::string& key);
    static Platform::Routine LoadPortrait(Platform::Ref<DlgSingleView> self, std::string key);

    Platform::Tween _fadeTween, _scaleTween;
    Platform::RoutineHandle _spriteRetryRoutine;
};

class DlgSequenceView : public Platform::Component {
public:
    DlgSequenceView() = default;
    DlgSequenceView(const DlgSequenceView& o)
        : Component(o), _rightSingleView(o._rightSingleView), _leftSingleView(o._leftSingleView) {}

    Platform::Event<> SequenceFinished;
    Platform::Ref<DlgSingleView> _rightSingleView;
    Platform::Ref<DlgSingleView> _leftSingleView;

    void StartSequence(const DlgSequenceData& sequence);
    void SetInitPosition();
    void TweenSequenceIn(std::function<void()> callback);
    void PlayLine(const DlgLineData& line);
    void Next();
    void TweenSequenceFinished(std::function<void()> callback);
    void SkipDlg(std::function<void()> callback);

    bool isLinePlaying() const { return _isLinePlaying; }
    bool finishTweenPlaying() const { return _finishTweenPlaying; }
    int activeLine() const { return _activeLine; }
    DlgSingleView* singleView() const { return _singleView.Get(); }

    void RemapRefs(const Platform::RefRemapper& r) override {
        r.Remap(_rightSingleView);
        r.Remap(_leftSingleView);
    }

private:
    void EndSequence(std::function<void()> then);
    void After(float seconds, std::function<void()> action);

    Platform::Ref<DlgSingleView> _singleView;
    DlgSequenceData _seqData;
    Platform::Tween _tween;
    Platform::Vector2 _originalPos;
    int _activeLine = 0;
    bool _isLinePlaying = false;
    bool _finishTweenPlaying = false;
    Platform::ScopedConnection _lineFinished;
};

class DlgBlackMask : public Platform::Component {
public:
    DlgBlackMask() = default;
    DlgBlackMask(const DlgBlackMask& o) : Component(o), _topPanel(o._topPanel), _bottomPanel(o._bottomPanel) {}

    Platform::Ref<Platform::UI::Image> _topPanel;
    Platform::Ref<Platform::UI::Image> _bottomPanel;

    void TweenMaskIn(std::function<void()> callback);
    void TweenMaskOut(std::function<void()> callback);

    void RemapRefs(const Platform::RefRemapper& r) override {
        r.Remap(_topPanel);
        r.Remap(_bottomPanel);
    }

private:
    void TweenTo(float scaleY, float duration, float delay, std::function<void()> callback);
};

class DlgUiController : public Core::Modules::GUI::Window {
public:
    DlgUiController() = default;
    DlgUiController(const DlgUiController& o) : Window(o), _skipDlgBtn(o._skipDlgBtn), _skipProgImage(o._skipProgImage) {}

    Platform::Event<const std::string&> DialogueBlockFinished;
    Platform::Event<const std::string&> DialogueBlockStarted;  // raised by InitBlock

    Platform::Ref<Platform::UI::Button> _skipDlgBtn;
    Platform::Ref<Platform::UI::Image> _skipProgImage;

    // What the block start waits for; the character cache's preparation unless a test sets it.
    std::function<Platform::Task<void>()> prepareCharacters;

    void Init(Core::Modules::Audio::AudioPlayer* audioPlayer) { _audioPlayer = audioPlayer; }
    using Window::Init;
    void InitBlock(const DlgBlockData& block);
    void PlaySequence(int index);
    void Next();
    void GoNext();
    void SkipBtnClicked();
    void BlockFinished();
    virtual void OnScreenTouched() {}

    bool isBlackMaskTweening() const { return _isBlackMaskTweening; }
    int activeSequence() const { return _activeSequence; }
    const DlgBlockData* blockData() const { return _hasBlock ? &_blockData : nullptr; }
    DlgSequenceView* sequenceView() const { return _sequenceView.Get(); }
    DlgBlackMask* blackMask() const { return _blackMask.Get(); }

    void RemapRefs(const Platform::RefRemapper& r) override {
        Window::RemapRefs(r);
        r.Remap(_skipDlgBtn);
        r.Remap(_skipProgImage);
    }

protected:
    void Awake() override;

private:
    static Platform::Routine StartBlock(Platform::Ref<DlgUiController> self, DlgBlockData block);
    void BeginBlock(DlgBlockData block);
    void OnBlockEnd();

    Platform::Ref<DlgSequenceView> _sequenceView;
    DlgBlockData _blockData;
    bool _hasBlock = false;
    Platform::Ref<DlgBlackMask> _blackMask;
    int _activeSequence = 0;
    bool _isBlackMaskTweening = false;
    Platform::Ref<Core::Modules::Audio::AudioPlayer> _audioPlayer;
    float _skipProg = 0;
    Platform::RoutineHandle _initBlockRoutine;
    Platform::ScopedConnection _sequenceFinished, _skipClicked;
};

// Scene-authoring markers: a block and a line laid out in a scene; nothing reads them at run time.
class DlgBlock : public Platform::Component {};
class DlgLine : public Platform::Component {
public:
    DlgLineData _data;
};

// The shape of a game window of the dialogue system; nothing derives from it yet.
class GameUiWindow : public Platform::Component {
public:
    virtual void Load() = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
};

// A window without data of its own: the dialogue system's canvas.
class DialogueSystemCanvas : public Core::Modules::GUI::Window {
public:
    DialogueSystemCanvas() = default;
    DialogueSystemCanvas(const DialogueSystemCanvas& o) : Window(o) {}
};

// The dialogue window's tree under `root` (a full-screen rectangle): the bars, a screen-wide tap
// area, the two speech boxes and the skip button.
DlgUiController& BuildDialogueWindow(Platform::SceneObject& root);

}  // namespace Quillmoor::DialogueSystem
