#pragma once
// Small scene parts of the start-up screens that the home screen subsystem will own later: the
// preload intro animation, the loading scene's foreground reveal, the loading screen, the message
// box and the loading window's transition; and the video module that plays the intro video.
// Each does the least the start-up relies on.

#include "core/audio/audio_player.h"
#include "core/di/mono_module.h"
#include "core/ui/transition_types.h"
#include "core/ui/ui_widget.h"
#include "core/ui/window.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene_tree.h"
#include "platform/tween/ease.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "platform/util/event.h"
#include "platform/video/video_player.h"

#include <functional>
#include <memory>
#include <string>

namespace Quillmoor::HomeDesign::Controllers {

// The preload scene's intro: its foreground fades in over `duration` seconds.
class PreloadAnimation : public Platform::Component {
public:
    float duration = 0.5f;
    Platform::Ref<Platform::UI::Image> background;
    Platform::Ref<Platform::UI::CanvasGroup> foreground;

    bool IsComplete() const { return _elapsed >= duration; }
    std::shared_ptr<Platform::UI::UiSprite> BackgroundSprite() const {
        return background ? background->sprite() : nullptr;
    }

protected:
    void Update() override;

private:
    float _elapsed = 0;
};

// Fades the loading scene's logo group in.
class LoadingSceneForegroundReveal : public Platform::Component {
public:
    Platform::Ref<Platform::UI::CanvasGroup> logo;
    Platform::Ref<Platform::UI::CanvasGroup> character;
    Platform::Ref<Platform::UI::CanvasGroup> ringLight;

    void BeginReveal(float duration, Platform::Ease ease);
};

// The loading screen window (created, not opened, by the loading start-up).
class LoadingScreen : public Core::Modules::GUI::Window {
public:
    LoadingScreen() = default;
    LoadingScreen(const LoadingScreen& o) : Window(o) {}
};

// The loading window's transition. Open: the back objects take the canvas's reference size and
// the progress rectangle slides up; close: the background fades, then the frame and (half a second
// later) the back objects slide out. Both report completion when their last tween ends.
class LoadingMenuTransition : public Core::Modules::GUI::UiTransition {
public:
    LoadingMenuTransition() = default;
    LoadingMenuTransition(const LoadingMenuTransition& o)
        : UiTransition(o), _transitionAction(o._transitionAction), _bg(o._bg), _backObjects(o._backObjects),
          _frame(o._frame), _progress(o._progress), _tweenTime(o._tweenTime) {}

    Core::Modules::GUI::TransitionAction _transitionAction = Core::Modules::GUI::TransitionAction::_open;
    Platform::Ref<Platform::UI::Image> _bg;
    Platform::Ref<Platform::UI::RectTransform> _backObjects;
    Platform::Ref<Platform::UI::RectTransform> _frame;
    Platform::Ref<Platform::UI::RectTransform> _progress;
    float _tweenTime = 0.4f;
    // Kept for the screens that want it; no sequence plays a sound.
    Platform::Ref<Core::Modules::Audio::AudioPlayer> _audioPlayer;

    void SetAudioPlayer(Core::Modules::Audio::AudioPlayer* player) { _audioPlayer = player; }

    void RemapRefs(const Platform::RefRemapper& r) override {
        r.Remap(_bg);
        r.Remap(_backObjects);
        r.Remap(_frame);
        r.Remap(_progress);
    }

protected:
    void OnApply() override;
};

enum class AlertType { Warning = 0, Info = 1 };

// The message box: a header with an information or warning picture, a message, close and OK. It
// carries the tag of whoever filled it and reports which button closed it, with that tag: exactly
// one of CloseBtnClicked (close button or back) and OKBtnClicked per closing.
class AlertBox : public Core::Modules::GUI::Window {
public:
    AlertBox() = default;
    AlertBox(const AlertBox& o)
        : Window(o), _infoHeader(o._infoHeader), _infoHeaderImage(o._infoHeaderImage),
          _infoHeaderBack(o._infoHeaderBack), _warningHeaderBack(o._warningHeaderBack), _closeBtn(o._closeBtn),
          _okBtn(o._okBtn), _textToShow(o._textToShow), _headerText(o._headerText) {}

    Platform::Event<const std::string&> OKBtnClicked;
    Platform::Event<const std::string&> CloseBtnClicked;

    Platform::Ref<Platform::UI::RectTransform> _infoHeader;
    Platform::Ref<Platform::UI::Image> _infoHeaderImage;
    std::shared_ptr<Platform::UI::UiSprite> _infoHeaderBack;
    std::shared_ptr<Platform::UI::UiSprite> _warningHeaderBack;
    Platform::Ref<Platform::UI::Button> _closeBtn;
    Platform::Ref<Platform::UI::Button> _okBtn;
    Platform::Ref<Platform::UI::TextLabel> _textToShow;
    Platform::Ref<Platform::UI::TextLabel> _headerText;

    void SetText(const std::string& textToShow, AlertType type, const std::string& senderName,
                 const std::string& headerText, bool forceLtr);
    void OnBackBtnPressed() override { OnCloseBtnClicked(); }
    virtual void OnCloseBtnClicked();
    virtual void OnOKBtnClicked();

    const std::string& senderName() const { return _senderName; }
    const std::string& shownText() const { return _text; }
    const std::string& shownHeader() const { return _header; }

    void RemapRefs(const Platform::RefRemapper& r) override {
        Window::RemapRefs(r);
        r.Remap(_infoHeader);
        r.Remap(_infoHeaderImage);
        r.Remap(_closeBtn);
        r.Remap(_okBtn);
        r.Remap(_textToShow);
        r.Remap(_headerText);
    }

protected:
    void OnClosed() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    std::string _senderName;
    std::string _text, _header;
    bool _okClicked = false;
    Platform::ScopedConnection _ok, _close;
};

// Plays a story video: loads its scene additively, plays the scene's video player with a playback
// bar, fast-forwards while the screen is held and skips after a long enough hold, then unloads the
// scene and tells its caller. One video at a time; a second LoadVideo before the scene has loaded
// replaces the remembered name and callback. A scene without a player or without a clip finishes
// right after VideoSceneLoaded.
class VideoManager : public Core::DI::MonoModule {
public:
    static constexpr const char* PrototypeName = "VideoManager";

    VideoManager() = default;
    VideoManager(const VideoManager& o)
        : MonoModule(o), _skipProgress(o._skipProgress), _clickPanel(o._clickPanel), _holdBtn(o._holdBtn),
          _playbackProgress(o._playbackProgress), fastForwardSpeed(o.fastForwardSpeed),
          holdTimeToSkip(o.holdTimeToSkip) {}
    ~VideoManager() override;

    Platform::Event<> VideoSceneLoaded;
    Platform::Event<> VideoClipFinished;

    Platform::Ref<Platform::UI::Image> _skipProgress;
    Platform::Ref<Platform::UI::Image> _clickPanel;
    Platform::Ref<Platform::UI::Button> _holdBtn;
    Platform::Ref<Platform::UI::Image> _playbackProgress;
    float fastForwardSpeed = 3;
    float holdTimeToSkip = 1.5f;

    void LoadVideo(const std::string& videoScene, std::function<void()> callBack);
    // Ends the current video at once.
    void SkipTheVideo();
    // The overlay button's handlers; holding is read from the pointer itself.
    void HoldBtnDown() {}
    void HoldBtnUp() {}
    void ChangeBtnAppearance() {}

    bool IsPlaying() const { return _isPlaying; }
    // Loading or playing.
    bool IsBusy() const { return !_videoScene.empty(); }
    const std::string& videoScene() const { return _videoScene; }
    float skipProgress() const { return _skipProg; }
    Platform::VideoPlayer* player() const { return _player.Get(); }

    void RemapRefs(const Platform::RefRemapper& r) override {
        MonoModule::RemapRefs(r);
        r.Remap(_skipProgress);
        r.Remap(_clickPanel);
        r.Remap(_holdBtn);
        r.Remap(_playbackProgress);
    }

    // The prototype: the manager with its overlay (click panel, playback bar, hold-to-skip ring).
    static void BuildPrototype(Platform::SceneObject& root);

protected:
    void Update() override;

private:
    void OnSceneLoaded(Platform::Scene& scene, Platform::LoadSceneMode mode);
    void OnLoopPointReached();
    void Show(Platform::UI::Image* image, bool shown);

    std::function<void()> _videoFinished;
    std::string _videoScene;
    Platform::Ref<Platform::VideoPlayer> _player;
    float _skipProg = 0;
    bool _isPlaying = false;
    Platform::ScopedConnection _sceneLoaded, _ended;
};

}  // namespace Quillmoor::HomeDesign::Controllers
