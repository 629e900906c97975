#pragma once
// Scene parts of the start-up screens: the splash marker, the preload intro animation, the loading
// scene's foreground reveal, the loading screen with its character intro, the message box and the
// loading window's transition; and the video module that plays the intro video.

#include "core/audio/audio_player.h"
#include "core/di/mono_module.h"
#include "core/ui/transition_types.h"
#include "core/ui/ui_widget.h"
#include "core/ui/window.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene_tree.h"
#include "platform/tasks/task.h"
#include "platform/tween/ease.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "platform/util/event.h"
#include "platform/video/video_player.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quillmoor::HomeDesign::Controllers {

// The splash scene's first-launch marker: writes "Technical:Launch:FirstTime:SplashScreen" once.
class SplashScreenAnalytic : public Platform::Component {
public:
    static constexpr const char* FirstLaunchKey = "Technical:Launch:FirstTime:SplashScreen";

protected:
    void Start() override;
};

// The preload scene's intro: the character art slides in, the ring light spins in, the logo pops
// in; then the start-up cover fades in over the pictures, and only then is the intro complete.
class PreloadAnimation : public Platform::Component {
public:
    static constexpr float IntroDuration = 3.25f;

    PreloadAnimation() = default;
    PreloadAnimation(const PreloadAnimation& o)
        : Component(o), logo(o.logo), kelvra(o.kelvra), ringLightCamera(o.ringLightCamera), backGround(o.backGround),
          holdAfterIntro(o.holdAfterIntro), foregroundFadeDuration(o.foregroundFadeDuration) {}

    Platform::Ref<Platform::UI::RectTransform> logo, kelvra, ringLightCamera;
    Platform::Ref<Platform::UI::Image> backGround;
    float holdAfterIntro = 0.35f;
    float foregroundFadeDuration = 0.75f;
    Platform::Event<> IntroCompleted;

    bool IsComplete() const { return _isComplete; }
    std::shared_ptr<Platform::UI::UiSprite> BackgroundSprite() const {
        return backGround ? backGround->sprite() : nullptr;
    }
    void PlayIntro();

    void RemapRefs(const Platform::RefRemapper& r) override {
        r.Remap(logo);
        r.Remap(kelvra);
        r.Remap(ringLightCamera);
        r.Remap(backGround);
    }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void Capture();
    void PreparePoses();
    void OnIntroDone();
    bool _captured = false;

    Platform::Ref<Platform::UI::CanvasGroup> logoCanvas, kelvraCanvas, ringCanvas, rootCanvas;
    Platform::Vector2 kelvraStartPos, ringStartPos;
    Platform::Sequence _introSequence, _fadeSequence;
    bool _isComplete = false;
};

// The loading scene's reveal of the logo, the character and the ring light.
class LoadingSceneForegroundReveal : public Platform::Component {
public:
    static constexpr float RevealStartScale = 0.98f;

    LoadingSceneForegroundReveal() = default;
    LoadingSceneForegroundReveal(const LoadingSceneForegroundReveal& o)
        : Component(o), logo(o.logo), kelvra(o.kelvra), ringLightCamera(o.ringLightCamera),
          includeScaleReveal(o.includeScaleReveal) {}

    Platform::Ref<Platform::SceneObject> logo, kelvra, ringLightCamera;
    bool includeScaleReveal = true;

    // Hides the three pictures for their reveal (done when created, or once they are set).
    void Prepare();
    void BeginReveal(float duration, Platform::Ease ease);
    bool isRevealing() const { return _revealSequence.IsActive(); }

    void RemapRefs(const Platform::RefRemapper& r) override {
        r.Remap(logo);
        r.Remap(kelvra);
        r.Remap(ringLightCamera);
    }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    bool HasAll() const { return logo && kelvra && ringLightCamera; }
    bool _prepared = false;
    Platform::Ref<Platform::UI::CanvasGroup> logoCanvas, kelvraCanvas, ringCanvas;
    Platform::Sequence _revealSequence;
};

// The loading window's character riding across on a motorcycle, with music, engine and horns.
class LoadingCharacterIntroController : public Platform::Component {
public:
    LoadingCharacterIntroController() = default;
    LoadingCharacterIntroController(const LoadingCharacterIntroController& o)
        : Component(o), _characterRoot(o._characterRoot), _motorcycle(o._motorcycle) {}
    ~LoadingCharacterIntroController() override;

    Platform::Ref<Platform::UI::RectTransform> _characterRoot;
    Platform::Ref<Platform::SceneObject> _motorcycle;
    std::string _backgroundMusicClip = "LoadingIntroBackground";
    std::string _motorcycleEngineClip = "LoadingIntroEngine";
    std::string _hornClip = "LoadingIntroHorn";
    float _hornGap = 0.3f;
    int _hornCount = 2;
    float _enterDuration = 2.2f, _slowDuration = 0.8f, _pauseDuration = 0.4f, _exitDuration = 1.8f;
    Platform::Vector2 _startPosition{1400, -80}, _middlePosition{0, -80}, _slowEndPosition{-100, -80},
        _endPosition{-1400, -80};
    Platform::Ease _enterEase = Platform::Ease::OutQuad, _slowEase = Platform::Ease::OutSine,
                   _exitEase = Platform::Ease::InQuad;
    float _idleBobAmplitude = 4, _idleBobHalfCycleDuration = 0.18f, _idleRotationAmplitude = 1.5f;

    Platform::Event<> IntroFinished;

    void PlayIntro();
    // Ends when the intro has finished (or its run was stopped).
    Platform::Task<bool> PlayIntroAsync();
    void SkipIntro();
    void ResetIntro();
    bool IsPlaying() const { return _isPlaying; }
    bool IsFinished() const { return _isFinished; }
    bool IsIntroFinished() const { return _isFinished; }
    // The sequence's length with the current settings, and its idle bob loops.
    float SequenceDuration() const;
    int IdleBobLoops() const;

    void RemapRefs(const Platform::RefRemapper& r) override {
        r.Remap(_characterRoot);
        r.Remap(_motorcycle);
    }

protected:
    void OnDisable() override;

private:
    void MarkFinished();
    void EndRun(bool finished);
    void StartSounds();
    void StopSounds();
    void ApplyStartPose();
    void KillSequence();

    Platform::Sequence _introSequence;
    // Completed when the running sequence ends: true when it finished, false when it was stopped.
    std::optional<Platform::TaskCompletionSource<bool>> _playIntroTcs;
    bool _isPlaying = false, _isFinished = false;
};

// The loading and stage-download window: a rotating hint, a download bar with its caption and the
// character intro.
class LoadingScreen : public Core::Modules::GUI::Window {
public:
    static constexpr const char* DownloadingText = "در حال دریافت به‌روزرسانی:\n";
    static constexpr const char* LoadingText = "در حال بارگزاری...";
    static constexpr const char* HintIndexKey = "CurrentHintIndex";

    LoadingScreen() = default;
    LoadingScreen(const LoadingScreen& o)
        : Window(o), _page(o._page), _loadingBar(o._loadingBar), _hintImage(o._hintImage), _hintSprites(o._hintSprites),
          _downloadProgressText(o._downloadProgressText), _characterIntro(o._characterIntro) {}

    Platform::Ref<Platform::UI::CanvasGroup> _page;
    Platform::Ref<Platform::UI::Image> _loadingBar;
    Platform::Ref<Platform::UI::Image> _hintImage;
    std::vector<std::shared_ptr<Platform::UI::UiSprite>> _hintSprites;
    Platform::Ref<Platform::UI::TextLabel> _downloadProgressText;
    Platform::Ref<LoadingCharacterIntroController> _characterIntro;
    float _downloadSpeed = 2.5f;

    // The player's profile integers, filled at boot by whoever owns the profile (none: no hints
    // rotate). get answers nothing for a missing key.
    struct ProfileIntegers {
        std::function<std::optional<std::int32_t>(const std::string&)> get;
        std::function<void(const std::string&, std::int32_t)> set;
    };
    static ProfileIntegers& Profile();

    void Init() override;
    void Open() override;
    void Close() override;
    void SetDownloadSize(std::int64_t bytes);
    void SetDownloadPercent(float fraction) { _downloadPercentTarget = fraction; }
    Platform::Task<bool> WaitForIntroAsync();
    float DownloadPercent() const { return _downloadPercent; }
    float progressBarFillSpeed() const { return _progressBarFillSpeed; }
    LoadingCharacterIntroController* characterIntro() const { return _characterIntro.Get(); }

    // The window with its page, hint, bar, caption and the character on its motorcycle.
    static void BuildPrototype(Platform::SceneObject& root);

    void RemapRefs(const Platform::RefRemapper& r) override {
        Window::RemapRefs(r);
        r.Remap(_page);
        r.Remap(_loadingBar);
        r.Remap(_hintImage);
        r.Remap(_downloadProgressText);
        r.Remap(_characterIntro);
    }

protected:
    void Update() override;

private:
    void FindIntro();
    void SetCaption(const std::string& text);
    void ShowBar(bool shown);

    std::int64_t _downloadSize = 0;
    float _downloadPercent = 0;
    float _downloadPercentTarget = 0;
    float _progressBarFillSpeed = 0.25f;
};

// Opens the loading screen for its character intro over the start-up's loading window; it closes
// itself when the ride is over.
void ShowLoadingIntro(LoadingScreen& screen);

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
