#include "core/startup/characters_download_required.h"

#include "core/content/character_cache.h"
#include "platform/device/device.h"
#include "platform/scene/scene_object.h"
#include "platform/tasks/frame_scheduler.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace Quillmoor::CharactersDownload {

using namespace Platform;
using namespace Platform::UI;

void CharactersDownloadRequiredPopup::Awake() {
    if (!canvas) canvas = GetComponent<Canvas>();
    Hide();
}

void CharactersDownloadRequiredPopup::Setup(CharactersDownloadRequired* controller) {
    _controller = controller;
    if (Button* b = retryButton.Get()) {
        b->onClick.Clear();
        _retryConnection = b->onClick.Subscribe([this] {
            if (CharactersDownloadRequired* c = _controller.Get()) c->OnRetryClicked();
        });
    }
}

void CharactersDownloadRequiredPopup::Show() {
    if (Canvas* c = canvas.Get()) c->SetEnabled(true);
    if (SceneObject* p = panelRoot.Get()) p->SetActive(true);
    if (TextLabel* t = titleText.Get()) t->SetText(std::string(DefaultTitle));
    if (TextLabel* t = subtitleText.Get()) t->SetText(std::string(DefaultSubtitle));
    if (Button* b = retryButton.Get()) b->sceneObject().SetActive(true);
}

void CharactersDownloadRequiredPopup::Hide() {
    if (SceneObject* p = panelRoot.Get()) p->SetActive(false);
    if (Canvas* c = canvas.Get()) c->SetEnabled(false);
}

void CharactersDownloadRequiredPopup::Bind(Canvas* c, SceneObject* panel, TextLabel* title, TextLabel* subtitle,
                                           Button* retry) {
    canvas = c;
    panelRoot = panel;
    titleText = title;
    subtitleText = subtitle;
    retryButton = retry;
}

void CharactersDownloadRequiredPopup::SetButtonsInteractable(bool interactable) {
    for (Button* b : sceneObject().GetComponentsInChildren<Button>(true)) b->SetInteractable(interactable);
}

namespace {
RectTransform& Child(SceneObject& parent, const char* name) { return EnsureRectTransform(parent.CreateChild(name)); }

TextLabel& Text(SceneObject& o, float size, Color color) {
    auto& t = o.AddComponent<TextLabel>();
    t.SetFontSize(size);
    t.SetColor(color);
    t.SetWrap(true);
    t.SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
    t.raycastTarget = false;
    return t;
}
}  // namespace

CharactersDownloadRequiredPopup& CharactersDownloadRequiredRuntimeUi::Create(SceneObject& parent) {
    RectTransform& root = Child(parent, "CharactersDownloadRequiredCanvas");
    root.Stretch();
    root.SetSizeDelta(ReferenceResolution);
    auto& canvas = root.sceneObject().AddComponent<Canvas>();
    canvas.SetSortingOrder(510);
    auto& scaler = root.sceneObject().AddComponent<CanvasScaler>();
    scaler.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = ReferenceResolution;
    scaler.matchWidthOrHeight = 0.5f;
    root.sceneObject().AddComponent<GraphicRaycaster>();

    RectTransform& panel = Child(root.sceneObject(), "Panel");
    panel.Stretch();
    panel.sceneObject().AddComponent<UI::Image>().SetColor({0, 0, 0, 0.75f});

    RectTransform& box = Child(panel.sceneObject(), "PopupBox");
    box.SetSizeDelta({1000, 520});
    box.sceneObject().AddComponent<UI::Image>().SetColor({0.12f, 0.12f, 0.14f, 1});

    RectTransform& title = Child(box.sceneObject(), "TitleText");
    title.SetAnchors({0.5f, 1}, {0.5f, 1});
    title.SetSizeDelta({920, 120});
    title.SetAnchoredPosition({0, -70});
    TextLabel& titleLabel = Text(title.sceneObject(), 40, Color::White());

    RectTransform& subtitle = Child(box.sceneObject(), "SubtitleText");
    subtitle.SetSizeDelta({920, 160});
    subtitle.SetAnchoredPosition({0, 20});
    TextLabel& subtitleLabel = Text(subtitle.sceneObject(), 32, {0.85f, 0.85f, 0.88f, 1});

    RectTransform& retry = Child(box.sceneObject(), "RetryButton");
    retry.SetAnchors({0.5f, 0}, {0.5f, 0});
    retry.SetSizeDelta({360, 90});
    retry.SetAnchoredPosition({0, 70});
    auto& retryImage = retry.sceneObject().AddComponent<UI::Image>();
    retryImage.SetColor({0.2f, 0.55f, 0.35f, 1});
    auto& button = retry.sceneObject().AddComponent<Button>();
    RectTransform& label = Child(retry.sceneObject(), "Text");
    label.Stretch();
    Text(label.sceneObject(), 30, Color::White()).SetText("تلاش مجدد");

    auto& popup = root.sceneObject().AddComponent<CharactersDownloadRequiredPopup>();
    popup.Bind(&canvas, &panel.sceneObject(), &titleLabel, &subtitleLabel, &button);
    popup.Hide();
    return popup;
}

void CharactersDownloadRequired::Awake() {
    if (CharactersDownloadRequiredPopup* p = popup.Get()) p->Setup(this);
    _isFinished = true;
    if (CharactersDownloadRequiredPopup* p = popup.Get()) p->Hide();
}

CharactersDownloadRequired& CharactersDownloadRequired::EnsureInstance() {
    if (auto* found = SceneObject::FindObjectOfType<CharactersDownloadRequired>(true)) return *found;
    return SceneObject::Create("CharactersDownloadRequired").AddComponent<CharactersDownloadRequired>();
}

bool CharactersDownloadRequired::IsReachable() {
    return Device::Current().Reachability() != NetworkReachability::NotReachable;
}

Routine CharactersDownloadRequired::WaitUntilAllowedToEnterGame() { return WaitRoutine(Ref<CharactersDownloadRequired>(this)); }

Routine CharactersDownloadRequired::WaitRoutine(Ref<CharactersDownloadRequired> self) {
    if (!self) co_return;
    if (Core::AssetStreaming::CharacterCache::HasDownloadedSuccessfully() || IsReachable()) {
        self->_isFinished = true;
        co_return;
    }
    self->_waitingForOnline = true;
    self->_isFinished = false;
    if (!self->popup) self->popup = &CharactersDownloadRequiredRuntimeUi::Create(self->sceneObject());
    self->popup->Setup(self.Get());
    self->popup->Show();
    while (self && self->_waitingForOnline) co_await NextFrame();
    if (!self) co_return;
    if (CharactersDownloadRequiredPopup* p = self->popup.Get()) p->Hide();
    self->_isFinished = true;
}

void CharactersDownloadRequired::OnRetryClicked() {
    if (!_waitingForOnline || _retryInProgress) return;
    _retryInProgress = true;
    StartRoutine(RetryRoutine(Ref<CharactersDownloadRequired>(this)));
}

Routine CharactersDownloadRequired::RetryRoutine(Ref<CharactersDownloadRequired> self) {
    if (CharactersDownloadRequiredPopup* p = self->popup.Get()) p->SetButtonsInteractable(false);
    co_await WaitRealSeconds(0.5);
    if (!self) co_return;
    if (IsReachable()) {
        if (CharactersDownloadRequiredPopup* p = self->popup.Get()) p->Hide();
        self->_waitingForOnline = false;
        self->_retryInProgress = false;
        co_return;
    }
    if (CharactersDownloadRequiredPopup* p = self->popup.Get()) {
        p->Show();
        p->SetButtonsInteractable(true);
    }
    self->_retryInProgress = false;
}

}  // namespace Quillmoor::CharactersDownload
