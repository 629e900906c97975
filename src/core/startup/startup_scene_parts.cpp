#include "core/startup/startup_scene_parts.h"

#include "platform/scene/scene.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time.h"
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

void VideoManager::LoadVideo(const std::string& videoScene, std::function<void()> callback) {
    _videoScene = videoScene;
    _callback = std::move(callback);
    _playing = true;
    _loaded = false;
    auto op = SceneManager::LoadSceneAsync(videoScene, LoadSceneMode::Additive);
    op->OnCompleted([self = Ref<VideoManager>(this)](AsyncOperation&) {
        if (!self) return;
        self->_loaded = true;
        if (Scene* scene = SceneManager::GetSceneByName(self->_videoScene)) {
            for (SceneObject* root : scene->GetRootObjects())
                if (auto* p = root->GetComponentInChildren<VideoPlayer>(true)) {
                    self->_player = p;
                    break;
                }
        }
        if (VideoPlayer* p = self->_player.Get()) {
            self->_ended = p->loopPointReached.Subscribe([self](VideoPlayer&) {
                if (self) self->Finish();
            });
            if (!p->isPlaying()) p->Play();
        }
        self->VideoSceneLoaded.Raise();
        if (self && self->_callback) self->_callback();
    });
}

void VideoManager::SkipVideo() {
    if (_playing && _loaded) Finish();
}

void VideoManager::Update() {
    // A video scene without a player has nothing to wait for.
    if (_playing && _loaded && !_player) Finish();
}

void VideoManager::Finish() {
    if (!_playing) return;
    _playing = false;
    _ended.Disconnect();
    if (VideoPlayer* p = _player.Get()) p->Stop();
    _player = nullptr;
    if (SceneManager::GetSceneByName(_videoScene)) SceneManager::UnloadSceneAsync(_videoScene);
    VideoClipFinished.Raise();
}

}  // namespace Quillmoor::HomeDesign::Controllers
