/*
 * Lays out a mask, the picture inside it and a roll from the root canvas size, then plays tweens
 * that move the three in step. SetScale, usually reached through SetImage, has to run before
 * OpenBlueprint: the tweens start from the positions it leaves and take their distances from the
 * mask's width. All tweens of a run sit in one list, so a reopening or a disable can stop them
 * together.
 */
#include "home_ui/windows/blueprint_controller.h"

#include <cmath>

#include "platform/scene/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/tween_shortcuts.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

using namespace Platform;

void BlueprintController::SetImage(std::shared_ptr<UI::UiSprite> sprite) {
    if (UI::Image* picture = _bluPrintImage.Get()) picture->SetSprite(std::move(sprite));
    SetScale();
}

// Uses the root canvas, since a nested canvas may cover just part of the screen. Without one, the
// fallback is 720 by 1280.
Vector2 BlueprintController::CanvasSize() const {
    auto* canvas = GetComponentInParent<UI::Canvas>(true);
    if (canvas) canvas = canvas->rootCanvas();
    if (canvas)
        if (auto* rt = canvas->GetComponent<UI::RectTransform>()) return rt->size();
    return {720, 1280};
}

void BlueprintController::SetScale() {
    UI::RectTransform* mask = _mask.Get();
    UI::Image* picture = _bluPrintImage.Get();
    if (!mask || !picture) return;
    const Vector2 screen = CanvasSize();
    // The mask's present size stands when there is no sprite or its height is zero, which also
    // avoids a division by zero.
    Vector2 size = mask->sizeDelta();
    if (picture->sprite() && picture->sprite()->rect.height > 0 && screen.y > 0) {
        const float pictureRatio = picture->sprite()->rect.width / picture->sprite()->rect.height;
        // On a 720 by 1280 canvas (ratio 0.5625) a square picture becomes 1280 by 1280 and
        // overflows sideways, while one of ratio 0.5 becomes 720 by 1440 and overflows in height.
        const float screenRatio = screen.x / screen.y;
        // The picture covers the screen: the side where it is narrower than the screen decides.
        if (screenRatio > pictureRatio)
            size = {screen.x, screen.x / pictureRatio};
        else if (screenRatio < pictureRatio)
            size = {screen.y * pictureRatio, screen.y};
    }
    mask->SetSizeDelta(size);
    auto* pictureRt = picture->GetComponent<UI::RectTransform>();
    if (pictureRt) pictureRt->SetSizeDelta(size);
    UI::RectTransform* roll = _fakeRoll ? _fakeRoll->GetComponent<UI::RectTransform>() : nullptr;
    if (roll) roll->SetSizeDelta({roll->sizeDelta().x, size.y});

    // Rolled up: the mask off to the left, the picture (its child) still on screen.
    const float w = size.x;
    // With w = 1280 the roll starts at -640, the mask at -1280 and the picture at +1280 inside it,
    // so the last two offsets cancel out.
    if (roll) roll->SetAnchoredPosition({-w / 2, roll->anchoredPosition().y});
    mask->SetAnchoredPosition({-w, mask->anchoredPosition().y});
    if (pictureRt) pictureRt->SetAnchoredPosition({w, pictureRt->anchoredPosition().y});
}

void BlueprintController::Open() {
    Window::Open();
    OpenBlueprint();
}

void BlueprintController::OpenBlueprint() {
    for (Tween& t : _running) t.Kill();
    _running.clear();
    UI::RectTransform* mask = _mask.Get();
    UI::RectTransform* pictureRt =
        _bluPrintImage ? _bluPrintImage->GetComponent<UI::RectTransform>() : nullptr;
    UI::RectTransform* roll = _fakeRoll ? _fakeRoll->GetComponent<UI::RectTransform>() : nullptr;
    const float r = _rollTime, s = _stayTime;
    const float w = mask ? mask->sizeDelta().x : 0;
    // The callbacks hold a Ref and test it, because the window may be destroyed while the tweens
    // still run.
    Ref<BlueprintController> self(this);

    if (roll) {
        Sequence move = Tweens::NewSequence();
        move.Append(Tweens::AnchorPosX(*roll, w / 2, r)).AppendInterval(s);
        // Goes half the roll's own width beyond its start: with w = 1280 and a roll 100 wide it
        // ends at -690, not -640.
        move.Append(Tweens::AnchorPosX(*roll, -w / 2 - roll->sizeDelta().x / 2, r));
        // A sequence of its own, because appending the squash to the move would play it afterwards
        // instead of alongside.
        Sequence squash = Tweens::NewSequence();
        squash.Append(Tweens::ScaleX(roll->sceneObject(), 0.6f, r)).AppendInterval(s);
        squash.Append(Tweens::ScaleX(roll->sceneObject(), 1, r));
        _running.push_back(move);
        _running.push_back(squash);
    }
    if (mask) {
        Sequence slide = Tweens::NewSequence();
        // Attached to the first tween, not to the sequence, so it fires after r while the slide
        // still has its stay and return to play.
        slide.Append(Tweens::AnchorPosX(*mask, 0, r).OnComplete([self] {
            if (self) self->OnBluePrintClosing();
        }));
        slide.AppendInterval(s).Append(Tweens::AnchorPosX(*mask, -w, r));
        _running.push_back(slide);
    }
    // The picture's run ends the show, with or without art; it needs no close call.
    Sequence picture = Tweens::NewSequence();
    if (pictureRt) {
        picture.Append(Tweens::AnchorPosX(*pictureRt, 0, r)).AppendInterval(s);
        picture.Append(Tweens::AnchorPosX(*pictureRt, w, r));
    } else {
        // Without a picture an empty wait of the same length keeps the timing: 4 seconds with the
        // default times of 1 and 2.
        picture.AppendInterval(2 * r + s);
    }
    picture.OnComplete([self] {
        if (self) self->OnBluePrintClosed();
    });
    _running.push_back(picture);
}

void BlueprintController::OnBluePrintClosing() {
    BluePrintClosing.Raise();
}

void BlueprintController::OnBluePrintClosed() {
    BluePrintClosed.Raise();
    Window::OnClosed();
}

void BlueprintController::OnDisable() {
    for (Tween& t : _running) t.Kill();
    _running.clear();
    Window::OnDisable();
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
