#include "online_ui/layout/online_match3_player_corner_view.h"

#include "online/names/online_match3_rtl_label.h"
#include "platform/ui/rect_transform.h"

namespace Quillmoor::OnlineUi {

namespace {

namespace CornerUi = Platform::UI;

CornerUi::RectTransform& CornerRectOf(Platform::SceneObject& o) {
    if (auto* r = o.GetComponent<CornerUi::RectTransform>()) return *r;
    return o.AddComponent<CornerUi::RectTransform>();
}

Platform::SceneObject& CornerChild(Platform::SceneObject& parent, std::string_view path, int layer) {
    if (auto* found = parent.FindChild(path)) return *found;
    Platform::SceneObject& o = parent.CreateChild(std::string(path));
    o.SetLayer(layer);
    return o;
}

template <typename T>
T* CornerPart(Platform::SceneObject& root, std::string_view path) {
    auto* o = root.FindChild(path);
    return o ? o->GetComponent<T>() : nullptr;
}

template <typename T>
T& CornerEnsure(Platform::SceneObject& o) {
    if (auto* c = o.GetComponent<T>()) return *c;
    return o.AddComponent<T>();
}

CornerUi::Image& CornerImage(Platform::SceneObject& o, Platform::Color color) {
    auto& image = CornerEnsure<CornerUi::Image>(o);
    image.SetColor(color);
    image.raycastTarget = false;
    return image;
}

// Anchored over the parent from min to max (fractions), then inset by the offsets.
void CornerSpan(CornerUi::RectTransform& r, Platform::Vector2 min, Platform::Vector2 max, Platform::Vector2 offsetMin,
                Platform::Vector2 offsetMax) {
    r.SetAnchors(min, max);
    r.SetPivot({0.5f, 0.5f});
    r.SetOffsetMin(offsetMin);
    r.SetOffsetMax(offsetMax);
}

CornerUi::TextLabel& CornerLabel(Platform::SceneObject& o, const std::string& font, float size, bool bold,
                            CornerUi::HorizontalAlign align) {
    auto& label = CornerEnsure<CornerUi::TextLabel>(o);
    if (!font.empty()) label.SetFont(font);
    label.SetFontSize(size);
    label.SetBold(bold);
    label.SetAlignment(align, CornerUi::VerticalAlign::Middle);
    label.SetWrap(false);
    label.SetOverflow(CornerUi::TextOverflow::Ellipsis);
    label.SetRichText(false);
    label.raycastTarget = false;
    auto& rtl = CornerEnsure<Online::OnlineMatch3RtlLabel>(o);
    rtl.persianShaping = true;
    rtl.preserveNumbers = true;
    return label;
}

}  // namespace

void OnlineMatch3InGamePlayerCornerView::EnsureBuilt(Platform::SceneObject& parent, std::string_view objectName,
                                                    bool left, const std::string& font, int layer, int stackIndex) {
    leftSide = left;
    Platform::SceneObject* card = nullptr;
    for (std::size_t i = 0; i < parent.childCount() && !card; ++i)
        if (parent.GetChild(i).name() == objectName) card = &parent.GetChild(i);
    if (card) {
        root = card;
        frame = CornerPart<CornerUi::Image>(*card, "Frame");
        avatarImage = CornerPart<CornerUi::Image>(*card, "Avatar");
        inactiveOverlay = CornerPart<CornerUi::Image>(*card, "InactiveOverlay");
        nameText = CornerPart<CornerUi::TextLabel>(*card, "TextBlock/Name");
        scoreText = CornerPart<CornerUi::TextLabel>(*card, "TextBlock/Score");
        scoreGain = CornerPart<CornerUi::TextLabel>(*card, "ScoreGain");
        turnLabel = CornerPart<CornerUi::TextLabel>(*card, "TurnLabel");
        canvasGroup = card->GetComponent<CornerUi::CanvasGroup>();
        // An authored card is used as it is.
        if (frame && avatarImage && inactiveOverlay && nameText && scoreText && canvasGroup) return;
    } else {
        card = &parent.CreateChild(std::string(objectName));
        card->SetLayer(layer);
        root = card;
    }
    canvasGroup = &CornerEnsure<CornerUi::CanvasGroup>(*card);
    CornerRectOf(*card).SetSizeDelta({CardWidth, CardHeight});
    ApplyCardPlacement(stackIndex);

    Platform::SceneObject& frameObject = CornerChild(*card, "Frame", layer);
    CornerRectOf(frameObject).Stretch();
    frame = &CornerImage(frameObject, InactiveFrameColor);

    Platform::SceneObject& avatarObject = CornerChild(*card, "Avatar", layer);
    CornerUi::RectTransform& avatarRect = CornerRectOf(avatarObject);
    const float side = left ? 0.0f : 1.0f;
    avatarRect.SetAnchors({side, 0.5f}, {side, 0.5f});
    avatarRect.SetPivot({0.5f, 0.5f});
    avatarRect.SetSizeDelta({AvatarSize, AvatarSize});
    avatarRect.SetAnchoredPosition({left ? 40.0f : -40.0f, 0});
    auto& avatar = CornerEnsure<CornerUi::Image>(avatarObject);
    avatar.SetPreserveAspect(true);
    avatar.raycastTarget = false;
    // Drawn once it has a picture: an empty image would be a white square.
    avatar.SetEnabled(avatar.sprite() != nullptr);
    avatarImage = &avatar;

    Platform::SceneObject& veilObject = CornerChild(*card, "InactiveOverlay", layer);
    CornerRectOf(veilObject).Stretch();
    inactiveOverlay = &CornerImage(veilObject, InactiveOverlayColor);
    veilObject.SetActive(false);

    Platform::SceneObject& block = CornerChild(*card, "TextBlock", layer);
    CornerSpan(CornerRectOf(block), {0, 0}, {1, 1}, {left ? 82.0f : 12.0f, 8}, {left ? -8.0f : -82.0f, -8});
    const auto align = left ? CornerUi::HorizontalAlign::Left : CornerUi::HorizontalAlign::Right;
    Platform::SceneObject& nameObject = CornerChild(block, "Name", layer);
    CornerSpan(CornerRectOf(nameObject), {0, 0.52f}, {1, 1}, {0, 0}, {0, 0});
    nameText = &CornerLabel(nameObject, font, 24, true, align);
    Platform::SceneObject& scoreObject = CornerChild(block, "Score", layer);
    CornerSpan(CornerRectOf(scoreObject), {0, 0}, {1, 0.48f}, {0, 0}, {0, 0});
    scoreText = &CornerLabel(scoreObject, font, 22, false, align);

    Platform::SceneObject& gainObject = CornerChild(*card, "ScoreGain", layer);
    CornerUi::RectTransform& gainRect = CornerRectOf(gainObject);
    gainRect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    gainRect.SetPivot({0.5f, 0.5f});
    gainRect.SetAnchoredPosition({0, -140});
    gainRect.SetSizeDelta({180, 58});
    scoreGain = &CornerLabel(gainObject, font, 36, false, CornerUi::HorizontalAlign::Center);
    gainObject.SetActive(false);
    if (!turnLabel) turnLabel = CornerPart<CornerUi::TextLabel>(*card, "TurnLabel");
}

void OnlineMatch3InGamePlayerCornerView::ApplyCardPlacement(int stackIndex) {
    auto* card = root.Get();
    if (!card) return;
    CornerUi::RectTransform& r = CornerRectOf(*card);
    const Platform::Vector2 corner{leftSide ? 0.0f : 1.0f, 1};
    r.SetAnchors(corner, corner);
    r.SetPivot(corner);
    const float down = 20 + 96 * static_cast<float>(stackIndex);
    r.SetAnchoredPosition({leftSide ? 20.0f : -20.0f, -down});
}

void OnlineMatch3InGamePlayerCornerView::SetVisible(bool visible) {
    if (!visible && lastActiveTurn) {
        turnTween.Kill();
        if (auto* avatar = avatarImage.Get()) avatar->sceneObject().SetLocalScale(avatarRestScale);
    }
    if (auto* card = root.Get(); card && card->activeSelf() != visible) card->SetActive(visible);
}

void OnlineMatch3InGamePlayerCornerView::ResetScore() {
    lastScore = -1;
    scoreTween.Kill();
    if (auto* gain = scoreGain.Get()) gain->sceneObject().SetActive(false);
    if (auto* score = scoreText.Get()) score->sceneObject().SetLocalScale({1, 1, 1});
    turnTween.Kill();
    if (lastActiveTurn) {
        if (auto* avatar = avatarImage.Get()) avatar->sceneObject().SetLocalScale(avatarRestScale);
        if (auto* gain = scoreGain.Get()) CornerRectOf(gain->sceneObject()).SetAnchoredPosition(gainRestPosition);
    }
    lastActiveTurn.reset();
}

}  // namespace Quillmoor::OnlineUi
