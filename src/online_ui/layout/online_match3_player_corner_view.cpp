/*
 * Builds one player's match card and keeps it in step with the state it is given. EnsureBuilt
 * adopts a child with the given name or creates the missing parts, and has to come first, because
 * Apply does nothing without a card. Apply receives the whole state each time and compares it with
 * the last turn flag and score it kept, so the turn punch and the score gain start only on a
 * change. ResetScore ends both animations and forgets those values, which makes the next Apply
 * count as the first.
 */
#include "online_ui/layout/online_match3_player_corner_view.h"

#include <cmath>
#include <string>

#include "online/names/online_match3_player_display_names.h"
#include "online/names/online_match3_rtl_label.h"
#include "online/names/online_plain_text.h"
#include "platform/tween/tween.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/tween_shortcuts.h"

namespace Quillmoor::OnlineUi {

namespace {

namespace CornerUi = Platform::UI;

CornerUi::RectTransform& CornerRectOf(Platform::SceneObject& o) {
    if (auto* r = o.GetComponent<CornerUi::RectTransform>()) return *r;
    return o.AddComponent<CornerUi::RectTransform>();
}

// Finds or creates one child. The path is used whole as the new object's name, so nested parts are
// made level by level: first "TextBlock", then "Name" under it.
Platform::SceneObject& CornerChild(Platform::SceneObject& parent, std::string_view path, int layer) {
    if (auto* found = parent.FindChild(path)) return *found;
    Platform::SceneObject& o = parent.CreateChild(std::string(path));
    o.SetLayer(layer);
    return o;
}

template <typename T>
T* CornerPart(Platform::SceneObject& root, std::string_view path) {
    // A missing object and a missing component both give null, so EnsureBuilt can test an existing
    // card's parts without creating anything.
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
    // The card is display only, so its images must not catch touches meant for what lies beneath.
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

// Sets up a single-line label that ends in an ellipsis when the text is too long for its slot.
// Rich text is off so that a name with markup characters shows them literally. An empty font name
// keeps the label's current font.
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

constexpr std::string_view CornerScoreOnly = "امتیاز {0}";
constexpr std::string_view CornerScoreOfTarget = "امتیاز {0} / {1}";
constexpr std::string_view CornerPlaying = "در حال بازی";
constexpr std::string_view CornerWaiting = "در انتظار نوبت";
constexpr Platform::Color CornerGainColor{1, 0.86f, 0.3f, 1};
constexpr Platform::Color CornerIdleAvatarTint{0.62f, 0.66f, 0.72f, 1};

std::string CornerFill(std::string_view pattern, std::string_view first, std::string_view second = {}) {
    std::string out(pattern);
    if (auto at = out.find("{0}"); at != std::string::npos) out.replace(at, 3, first);
    if (auto at = out.find("{1}"); at != std::string::npos) out.replace(at, 3, second);
    return out;
}

// Takes long long because the gain is a difference of two int scores, which may not fit in an int.
std::string CornerDigits(long long value) {
    return Online::OnlineMatch3RtlLabel::PersianDigits(std::to_string(value));
}

// One vibration out to the punch, back past rest by the elasticity, then to rest.
float CornerPunchCurve(float t) {
    // Each third of the time is one eased stretch: the curve is 1 at t = 1/3, -0.35 at 2/3 and 0
    // at the end. With the 0.12 strength used for the avatar, that means scales of 1.12, 0.958 and
    // 1.
    constexpr float elasticity = 0.35f;
    auto ease = [](float u) { return 1 - (1 - u) * (1 - u); };
    if (t < 1.0f / 3) return ease(t * 3);
    if (t < 2.0f / 3) return 1 + (-elasticity - 1) * ease(t * 3 - 1);
    return -elasticity + elasticity * ease(t * 3 - 2);
}

void CornerSetColor(CornerUi::Graphic* g, Platform::Color c) {
    if (g && !(g->color() == c)) g->SetColor(c);
}

void CornerSetActive(Platform::SceneObject& o, bool active) {
    if (o.activeSelf() != active) o.SetActive(active);
}

}  // namespace

void OnlineMatch3InGamePlayerCornerView::EnsureBuilt(Platform::SceneObject& parent, std::string_view objectName,
                                                    bool left, const std::string& font, int layer, int stackIndex) {
    // Must be set before ApplyCardPlacement below, which reads it to choose the corner.
    leftSide = left;
    Platform::SceneObject* card = nullptr;
    // Looks at direct children only and stops at the first with this name, so calling again for
    // the same parent reuses the card and does not add a second one.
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
        // The gain and turn labels are optional here: Apply checks them for null. If a required
        // part is missing, the code goes on, adds it, and also applies the sizes and colours below
        // to the parts that exist.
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
    // Both anchors sit on the card's outer edge, the left one for a left card, and the picture's
    // centre lies 40 units inward.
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
    // Leaves room for the avatar: on a left card the text starts 82 units from the left and ends 8
    // before the right edge; on a right card it starts at 12 and ends 82 before the right edge.
    CornerSpan(CornerRectOf(block), {0, 0}, {1, 1}, {left ? 82.0f : 12.0f, 8}, {left ? -8.0f : -82.0f, -8});
    const auto align = left ? CornerUi::HorizontalAlign::Left : CornerUi::HorizontalAlign::Right;
    Platform::SceneObject& nameObject = CornerChild(block, "Name", layer);
    // The name takes the upper 48 percent and the score the lower 48, with a 4 percent gap between
    // them.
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
    // Only looked up, not created: a card built here has no turn label unless one was already
    // there, and Apply then skips it.
    if (!turnLabel) turnLabel = CornerPart<CornerUi::TextLabel>(*card, "TurnLabel");
}

void OnlineMatch3InGamePlayerCornerView::ApplyCardPlacement(int stackIndex) {
    auto* card = root.Get();
    if (!card) return;
    CornerUi::RectTransform& r = CornerRectOf(*card);
    const Platform::Vector2 corner{leftSide ? 0.0f : 1.0f, 1};
    r.SetAnchors(corner, corner);
    r.SetPivot(corner);
    // Cards on one side stack downwards in steps of 96: index 0 sits 20 below the top and index 1
    // sits 116. The offset is negated because y grows upwards from the top corner anchor.
    const float down = 20 + 96 * static_cast<float>(stackIndex);
    r.SetAnchoredPosition({leftSide ? 20.0f : -20.0f, -down});
}

void OnlineMatch3InGamePlayerCornerView::Apply(const std::string& displayName, int score, int targetScore,
                                               const std::shared_ptr<CornerUi::UiSprite>& avatar, bool isActiveTurn,
                                               Platform::Color activeNameColor, Platform::Color inactiveNameColor) {
    Platform::SceneObject* card = root.Get();
    if (!card) return;
    auto* avatarImage_ = avatarImage.Get();
    auto* gain = scoreGain.Get();
    // The resting scale and position are read only while no turn has been recorded, before this
    // class has started a tween on them. Reading them later could store a value from the middle of
    // an animation as the resting one.
    if (!lastActiveTurn) {
        if (avatarImage_) avatarRestScale = avatarImage_->sceneObject().localScale();
        if (gain) gainRestPosition = CornerRectOf(gain->sceneObject()).anchoredPosition();
    }
    // The callbacks hold references that they check on each use, not raw pointers, because the
    // card may be gone before a tween ends.
    const Platform::Ref<Platform::SceneObject> cardRef(card);
    auto alive = [cardRef] { return cardRef && cardRef->activeInHierarchy(); };
    // Punches the avatar only when the turn arrives, not while it lasts. With no earlier turn
    // recorded the old value counts as inactive, so a card that starts out active is punched too.
    if (isActiveTurn && !lastActiveTurn.value_or(false) && avatarImage_) {
        turnTween.Kill();
        Platform::SceneObject& face = avatarImage_->sceneObject();
        // A punch killed halfway leaves its scale where it was, so the avatar is put back to rest
        // before the new one begins.
        face.SetLocalScale(avatarRestScale);
        const Platform::Ref<Platform::SceneObject> faceRef(&face);
        const Platform::Vector3 rest = avatarRestScale;
        turnTween = Platform::TweenManager::Default()
                        .Create(0.4f, [] {},
                                [faceRef, rest](float t) {
                                    if (auto* o = faceRef.Get()) o->SetLocalScale(rest * (1 + 0.12f * CornerPunchCurve(t)));
                                })
                        .SetEase(Platform::Ease::Linear)
                        .SetUpdate(true)
                        .SetTarget(&face)
                        .SetLink(alive)
                        .OnComplete([faceRef, rest] {
                            if (auto* o = faceRef.Get()) o->SetLocalScale(rest);
                        });
    }
    lastActiveTurn = isActiveTurn;

    // Names come from other players: guarded, cut to the name slot, never read as markup.
    if (auto* name = nameText.Get()) {
        // The flag tells a name not yet made from one that is empty, since an empty source alone
        // would look unchanged. Guarding and cutting then run only when the name changes.
        if (!_nameMade || displayName != _nameSource) {
            _nameSource = displayName;
            _nameLine = Online::OnlineMatch3PlayerDisplayNames::FormatForDisplay(Online::OnlinePlainText::Guard(displayName));
            _nameMade = true;
        }
        name->SetRichText(false);
        name->SetText(_nameLine);
    }
    if (auto* line = scoreText.Get()) {
        // The line is composed again only for a new score or target. A target below 1 means there
        // is none, so the score stands alone.
        if (score != _shownScore || targetScore != _shownTarget) {
            _shownScore = score;
            _shownTarget = targetScore;
            _scoreLine = targetScore < 1 ? CornerFill(CornerScoreOnly, CornerDigits(score))
                                         : CornerFill(CornerScoreOfTarget, CornerDigits(score), CornerDigits(targetScore));
        }
        line->SetText(_scoreLine);
    }

    // A last score of -1 means nothing to compare with, so the first score shows no gain. Going
    // from 120 to 150 shows a gain of 30; an equal or lower score shows none.
    if (lastScore >= 0 && score > lastScore && gain) {
        // A new gain during a running one replaces it. Text, colour, scale and position are all
        // set again below, because the killed sequence may have left the label faded, shrunk or
        // partly risen.
        scoreTween.Kill();
        Platform::SceneObject& gainObject = gain->sceneObject();
        gain->SetText("+" + CornerDigits(static_cast<long long>(score) - lastScore));
        gain->SetColor(CornerGainColor);
        gainObject.SetLocalScale({1.6f, 1.6f, 1.6f});
        CornerUi::RectTransform& gainRect = CornerRectOf(gainObject);
        gainRect.SetAnchoredPosition(gainRestPosition);
        CornerSetActive(gainObject, true);
        auto& manager = Platform::TweenManager::Default();
        Platform::Sequence sequence = manager.CreateSequence();
        sequence.Append(Platform::Tweens::Scale(gainObject, 1.0f, 0.3f).SetEase(Platform::Ease::OutBack));
        if (auto* line = scoreText.Get()) {
            line->sceneObject().SetLocalScale({1.18f, 1.18f, 1.18f});
            sequence.Join(Platform::Tweens::Scale(line->sceneObject(), 1.0f, 0.32f).SetEase(Platform::Ease::OutCubic));
        }
        sequence.AppendInterval(0.45f);
        sequence.Append(Platform::Tweens::Fade(*gain, 0, 0.3f));
        // The rise starts at 0 and runs beside the other steps. Its 1.05 seconds equal the shrink,
        // the pause and the fade together: 0.3 + 0.45 + 0.3.
        sequence.Insert(0, Platform::Tweens::AnchorPosY(gainRect, gainRestPosition.y + 16, 1.05f)
                               .SetEase(Platform::Ease::OutQuad));
        const Platform::Ref<Platform::SceneObject> gainRef(&gainObject);
        sequence.OnComplete([gainRef] {
            if (auto* o = gainRef.Get()) CornerSetActive(*o, false);
        });
        sequence.SetUpdate(true).SetLink(alive);
        scoreTween = sequence;
    }
    // Stored after the comparison above; storing it earlier would make each gain 0.
    lastScore = score;

    if (avatarImage_) {
        if (avatarImage_->sprite() != avatar) avatarImage_->SetSprite(avatar);
        // Without a picture the image is switched off, as an enabled one with no sprite would draw
        // a plain square.
        if (avatarImage_->enabled() != (avatar != nullptr)) avatarImage_->SetEnabled(avatar != nullptr);
        CornerSetColor(avatarImage_, isActiveTurn ? Platform::Color{1, 1, 1, 1} : CornerIdleAvatarTint);
    }
    CornerSetColor(frame.Get(), isActiveTurn ? ActiveFrameColor : InactiveFrameColor);
    if (auto* veil = inactiveOverlay.Get()) CornerSetActive(veil->sceneObject(), !isActiveTurn);
    if (auto* group = canvasGroup.Get()) {
        const float alpha = isActiveTurn ? 1.0f : 0.88f;
        if (group->alpha() != alpha) group->SetAlpha(alpha);
    }
    const Platform::Color nameColor = isActiveTurn ? activeNameColor : inactiveNameColor;
    if (auto* status = turnLabel.Get()) {
        status->SetText(std::string(isActiveTurn ? CornerPlaying : CornerWaiting));
        CornerSetColor(status, nameColor);
    }
    CornerSetColor(nameText.Get(), nameColor);
    CornerSetColor(scoreText.Get(), {nameColor.r, nameColor.g, nameColor.b, isActiveTurn ? 0.95f : 0.75f});
}

// Hiding stops the punch and restores the avatar, so the card does not come back with a
// half-scaled picture. Without a recorded turn the resting scale has not been read yet, so the
// avatar is left as it is.
void OnlineMatch3InGamePlayerCornerView::SetVisible(bool visible) {
    if (!visible && lastActiveTurn) {
        turnTween.Kill();
        if (auto* avatar = avatarImage.Get()) avatar->sceneObject().SetLocalScale(avatarRestScale);
    }
    if (auto* card = root.Get(); card && card->activeSelf() != visible) card->SetActive(visible);
}

// Returns the card to its state before the first Apply. Both tweens are killed before the scales
// and position are written, so neither can overwrite them.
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
    // Cleared last, because the check above needs it to know that resting values exist. The next
    // Apply reads them again, from parts that have just been put back to rest.
    lastActiveTurn.reset();
}

}  // namespace Quillmoor::OnlineUi
