#include "core/startup/startup_scene_parts.h"

#include "platform/scene/scene.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time.h"
#include "core/startup/startup_art.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/ui/rect_transform.h"
#include "platform/video/video_player.h"

#include <algorithm>
#include <utility>
#include "platform/tween/shortcuts.h"
#include "platform/ui/canvas.h"
#include "platform/ui/tween_shortcuts.h"

#include <memory>

namespace Quillmoor::HomeDesign::Controllers {

using namespace Platform;

void PreloadAnimation::Update() {
    _elapsed += Time::deltaTime();
    if (UI::CanvasGroup* g = foreground.Get()) g->SetAlpha(duration > 0 ? std::min(1.0f, _elapsed / duration) : 1);
}

void LoadingSceneForegroundReveal::BeginReveal(float duration, Ease ease) {
    if (!logo || !character || !ringLight) return;
    for (UI::CanvasGroup* g : {logo.Get(), character.Get(), ringLight.Get()}) {
        Tweens::Kill(g);
        Tweens::Fade(*g, 1, duration).SetEase(ease);
    }
}

void LoadingMenuTransition::OnApply() {
    using Core::Modules::GUI::TransitionAction;
    if (_transitionAction == TransitionAction::_close) {
        // The later of the two slides reports the close.
        auto pending = std::make_shared<int>(0);
        Ref<LoadingMenuTransition> self(this);
        auto done = [self, pending] {
            if (--*pending == 0 && self) self->OnComplete();
        };
        Sequence frameOut = Tweens::NewSequence();
        if (UI::Image* bg = _bg.Get()) frameOut.Append(Tweens::Fade(*bg, 0, 0.5f));
        if (UI::RectTransform* frame = _frame.Get())
            frameOut.Append(Tweens::AnchorPosX(*frame, -933, _tweenTime).SetEase(Ease::OutBack, 1.2f));
        ++*pending;
        frameOut.OnComplete(done);
        if (UI::RectTransform* back = _backObjects.Get()) {
            ++*pending;
            Tweens::AnchorPosX(*back, 1050, _tweenTime).SetEase(Ease::OutBack, 1.05f).SetDelay(0.5f).OnComplete(done);
        }
        return;
    }
    if (UI::RectTransform* back = _backObjects.Get()) {
        if (auto* scaler = back->GetComponentInParent<UI::CanvasScaler>(true)) {
            back->SetSizeDelta(scaler->referenceResolution);
            Vector2 p = back->anchoredPosition();
            back->SetAnchoredPosition({p.x, scaler->referenceResolution.y / 2});
        }
    }
    UI::RectTransform* progress = _progress.Get();
    if (!progress) {
        OnComplete();
        return;
    }
    Ref<LoadingMenuTransition> self(this);
    Tweens::AnchorPosY(*progress, 25, _tweenTime / 2).OnComplete([self] {
        if (self) self->OnComplete();
    });
}

void AlertBox::OnEnable() {
    Window::OnEnable();
    if (UI::Button* b = _okBtn.Get()) _ok = b->onClick.Subscribe([this] { OnOKBtnClicked(); });
    if (UI::Button* b = _closeBtn.Get()) _close = b->onClick.Subscribe([this] { OnCloseBtnClicked(); });
}

void AlertBox::OnDisable() {
    _ok.Disconnect();
    _close.Disconnect();
    Window::OnDisable();
}

void AlertBox::SetText(const std::string& textToShow, AlertType type, const std::string& senderName,
                       const std::string& headerText, bool forceLtr) {
    _text = textToShow;
    _header = headerText;
    if (UI::TextLabel* h = _headerText.Get()) h->SetText(headerText);
    if (UI::Image* picture = _infoHeaderImage.Get()) {
        auto& sprite = type == AlertType::Info ? _infoHeaderBack : _warningHeaderBack;
        if (sprite) picture->SetSprite(sprite);
    }
    _senderName = senderName;
    if (UI::TextLabel* m = _textToShow.Get()) {
        m->SetDirection(forceLtr ? TextDirection::LeftToRight : TextDirection::RightToLeft);
        m->SetText(textToShow);
    }
}

void AlertBox::OnCloseBtnClicked() {
    _okClicked = false;
    Close();
    CloseBtnClicked.Raise(_senderName);
}

void AlertBox::OnOKBtnClicked() {
    // A box that is not showing has nothing to close, and must not report OK later.
    if (!sceneObject().activeInHierarchy()) return;
    _okClicked = true;
    Close();
}

void AlertBox::OnClosed() {
    if (_okClicked) {
        _okClicked = false;
        OKBtnClicked.Raise(_senderName);
    }
    Window::OnClosed();
}

VideoManager::~VideoManager() = default;

void VideoManager::LoadVideo(const std::string& videoScene, std::function<void()> callBack) {
    _videoScene = videoScene;
    SceneManager::LoadSceneAsync(videoScene, LoadSceneMode::Additive);
    _sceneLoaded = SceneManager::sceneLoaded().Subscribe(
        [this](Scene& scene, LoadSceneMode mode) { OnSceneLoaded(scene, mode); });
    _videoFinished = std::move(callBack);
}

void VideoManager::OnSceneLoaded(Scene& scene, LoadSceneMode) {
    if (_videoScene.empty()) {
        _sceneLoaded.Disconnect();
        return;
    }
    if (scene.name() != _videoScene) return;  // another scene: keep waiting
    _sceneLoaded.Disconnect();
    VideoSceneLoaded.Raise();
    _player = nullptr;
    for (SceneObject* root : scene.GetRootObjects())
        if (auto* p = root->GetComponentInChildren<VideoPlayer>(true)) {
            _player = p;
            break;
        }
    VideoPlayer* p = _player.Get();
    // Without a player or a clip there is nothing to play: finish now.
    if (!p || !p->clip) {
        OnLoopPointReached();
        return;
    }
    p->audioOutputMode = VideoAudioOutputMode::Direct;
    p->useUnscaledTime = true;  // its own clock, whatever the game's time scale
    _ended = p->loopPointReached.Subscribe([this](VideoPlayer&) { OnLoopPointReached(); });
    p->playbackSpeed = 1;
    p->Play();
    _isPlaying = true;
    Show(_clickPanel.Get(), true);
    if (UI::Image* bar = _playbackProgress.Get()) {
        Show(bar, true);
        bar->SetFillAmount(0);
    }
}

void VideoManager::Update() {
    VideoPlayer* p = _player.Get();
    if (!_isPlaying || !p) return;
    const float dt = static_cast<float>(Time::unscaledDeltaTime());
    if (UI::Image* bar = _playbackProgress.Get(); bar && p->length() > 0)
        bar->SetFillAmount(static_cast<float>(p->time() / p->length()));
    const bool held = Input::GetMouseButton(0) || Input::touchCount() > 0;
    if (held) {
        if (p->playbackSpeed != fastForwardSpeed) p->playbackSpeed = fastForwardSpeed;
        Show(_skipProgress.Get(), true);
        _skipProg += dt;
    } else {
        if (p->playbackSpeed != 1) p->playbackSpeed = 1;
        if (_skipProg > 0) {
            _skipProg -= 2 * dt;  // drains twice as fast as it fills
        } else {
            _skipProg = 0;
            Show(_skipProgress.Get(), false);
        }
    }
    _skipProg = std::clamp(_skipProg, 0.0f, holdTimeToSkip);
    if (UI::Image* ring = _skipProgress.Get()) ring->SetFillAmount(holdTimeToSkip > 0 ? _skipProg / holdTimeToSkip : 1);
    if (_skipProg >= holdTimeToSkip) {
        p->playbackSpeed = 1;
        OnLoopPointReached();
        _skipProg = 0;
        Show(_skipProgress.Get(), false);
    }
}

void VideoManager::SkipTheVideo() {
    if (_isPlaying) OnLoopPointReached();
}

void VideoManager::OnLoopPointReached() {
    // A skip and the clip's own end in one frame: the first one finishes.
    if (_videoScene.empty()) return;
    _sceneLoaded.Disconnect();
    _ended.Disconnect();
    if (VideoPlayer* p = _player.Get()) p->Stop();
    if (Camera* camera = Camera::main()) camera->SetEnabled(true);
    _isPlaying = false;
    Show(_skipProgress.Get(), false);
    Show(_clickPanel.Get(), false);
    Show(_playbackProgress.Get(), false);
    const std::string scene = std::exchange(_videoScene, {});
    if (SceneManager::GetSceneByName(scene)) SceneManager::UnloadSceneAsync(scene);
    _player = nullptr;
    // Taken first, so a callback that starts the next video keeps that video's callback.
    std::function<void()> callBack = std::exchange(_videoFinished, nullptr);
    if (callBack) callBack();
    VideoClipFinished.Raise();
}

void VideoManager::Show(UI::Image* image, bool shown) {
    if (image) image->sceneObject().SetActive(shown);
}

void VideoManager::BuildPrototype(SceneObject& root) {
    using namespace Platform::UI;
    RectTransform& rt = EnsureRectTransform(root);
    rt.Stretch();
    auto& canvas = root.AddComponent<Canvas>();
    canvas.SetSortingOrder(25000);  // above the video scenes
    auto& scaler = root.AddComponent<CanvasScaler>();
    scaler.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = {720, 1280};
    scaler.matchWidthOrHeight = 0.5f;
    root.AddComponent<GraphicRaycaster>();
    auto& manager = root.AddComponent<VideoManager>();

    // The click panel catches the touches over the video, so nothing under it reacts.
    RectTransform& panelRt = EnsureRectTransform(root.CreateChild("ClickPanel"));
    panelRt.Stretch();
    auto& panel = panelRt.sceneObject().AddComponent<UI::Image>();
    panel.SetColor({0, 0, 0, 0});
    auto& hold = panelRt.sceneObject().AddComponent<UI::Button>();
    hold.transition = UI::Selectable::Transition::None;

    auto bar = [&](SceneObject& parent, const char* name, Vector2 size, Vector2 pos, Color color) -> UI::Image& {
        RectTransform& r = EnsureRectTransform(parent.CreateChild(name));
        r.SetAnchors({0.5f, 0}, {0.5f, 0});
        r.SetSizeDelta(size);
        r.SetAnchoredPosition(pos);
        auto& img = r.sceneObject().AddComponent<UI::Image>();
        img.SetSprite(UI::UiSprite::White());
        img.SetColor(color);
        img.raycastTarget = false;
        return img;
    };
    bar(panelRt.sceneObject(), "PlaybackTrack", {600, 10}, {0, 60}, {1, 1, 1, 0.25f});
    UI::Image& progress = bar(root, "PlaybackProgress", {600, 10}, {0, 60}, {1, 0.84f, 0.48f, 0.9f});
    progress.SetType(UI::Image::Type::Filled);
    progress.SetFillMethod(UI::Image::FillMethod::Horizontal);
    progress.SetFillAmount(0);

    RectTransform& ringRt = EnsureRectTransform(root.CreateChild("SkipProgress"));
    ringRt.SetAnchors({1, 0}, {1, 0});
    ringRt.SetSizeDelta({96, 96});
    ringRt.SetAnchoredPosition({-80, 140});
    auto& ring = ringRt.sceneObject().AddComponent<UI::Image>();
    ring.SetSprite(StartupArt::Sprite("art/startup/ring_light.svg", 96, 96));
    ring.SetType(UI::Image::Type::Filled);
    ring.SetFillMethod(UI::Image::FillMethod::Radial360);
    ring.SetFillAmount(0);
    ring.raycastTarget = false;

    manager._clickPanel = &panel;
    manager._holdBtn = &hold;
    manager._playbackProgress = &progress;
    manager._skipProgress = &ring;
    for (UI::Image* i : {&panel, &progress, &ring}) i->sceneObject().SetActive(false);
}

}  // namespace Quillmoor::HomeDesign::Controllers
