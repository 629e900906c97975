/*
 * Builds the room-photo window in code and registers the builder under the prototype's name. Build
 * starts from a bare root, turns it into a scaled canvas and hangs one container below it with the
 * dimming, the framed photo and two buttons. Rect and CaptionedButton do the repeated layout work.
 * Positions are offsets in the canvas's 720 x 1280 reference units, not screen pixels.
 */
#include "home_ui/photo/room_photo_prototype.h"

#include <string>

#include "home_ui/photo/photo_container.h"
#include "platform/scene/prototypes.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

using namespace Platform;

namespace {
// Returns the transform so that a caller can go on to stretch or anchor it; without a position the
// object sits at its anchor.
UI::RectTransform& Rect(SceneObject& o, Vector2 size, Vector2 position = {}) {
    auto& rt = UI::EnsureRectTransform(o);
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(position);
    return rt;
}

UI::Button& CaptionedButton(SceneObject& parent, const std::string& name, std::string_view caption, Vector2 position,
                            Color color) {
    auto& o = parent.CreateChild(name);
    Rect(o, {220, 76}, position);
    auto& image = o.AddComponent<UI::Image>();
    image.SetSprite(UI::UiSprite::White());
    image.SetColor(color);
    auto& button = o.AddComponent<UI::Button>();
    button.SetTargetGraphic(&image);
    auto& text = o.CreateChild("Text");
    Rect(text, {220, 76}).Stretch();
    auto& label = text.AddComponent<UI::TextLabel>();
    label.SetText(std::string(caption));
    label.SetFontSize(30);
    label.SetColor(Color::White());
    label.SetAlignment(UI::HorizontalAlign::Center, UI::VerticalAlign::Middle);
    // The caption covers the whole button, so it must let touches through to the image behind it.
    label.raycastTarget = false;
    return button;
}

void Build(SceneObject& root) {
    Rect(root, {720, 1280});
    auto& canvas = root.AddComponent<UI::Canvas>();
    // Gives the window a sorting order of its own instead of the one it would take from its place
    // in the tree.
    canvas.SetOverrideSorting(true);
    canvas.SetSortingOrder(500);
    auto& scaler = root.AddComponent<UI::CanvasScaler>();
    scaler.uiScaleMode = UI::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = {720, 1280};
    root.AddComponent<UI::GraphicRaycaster>();

    // Centred at a fixed size: the photo sequence puts its container in the middle of the screen.
    auto& container = root.CreateChild("PhotoContainer");
    Rect(container, {720, 1280});
    auto& shade = container.AddComponent<UI::Image>();
    shade.SetSprite(UI::UiSprite::White());
    shade.SetColor({0, 0, 0, 0.55f});

    // The polaroid: a white frame, the photo (the portrait screen's shape) in its slot, a wider strip below.
    auto& frame = container.CreateChild("Polaroid");
    Rect(frame, {340, 640}, {0, 110});
    auto& paper = frame.AddComponent<UI::Image>();
    paper.SetSprite(UI::UiSprite::White());
    paper.SetColor({0.98f, 0.97f, 0.94f, 1});
    auto& preview = frame.CreateChild("Preview");
    // 300 x 533 keeps the 720:1280 shape. In the 340 x 640 frame it leaves 20 at each side; raised
    // by 33, it leaves about 20 above and 87 below.
    auto& previewRect = Rect(preview, {300, 533}, {0, 33});
    // With both anchors on the same point, the size set above is the real size and does not grow
    // with the frame.
    previewRect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    preview.AddComponent<UI::RawImage>();

    // The centres at -125 and 125 with a width of 220 leave a gap of 30 between the buttons. Their
    // top edge, -262, lies below the frame's bottom edge at -210.
    CaptionedButton(container, "Button", StoryButtonCaption, {-125, -300}, {0.85f, 0.25f, 0.45f, 1});
    CaptionedButton(container, "CancelButton", CloseButtonCaption, {125, -300}, {0.35f, 0.38f, 0.45f, 1});
    container.AddComponent<UI::CanvasGroup>();
    // Added last, when the buttons, the preview and the canvas group already exist for it to find.
    container.AddComponent<PhotoContainer>();
}
}  // namespace

void RegisterRoomPhotoPrototype() {
    Prototypes::Register(std::string(RoomPhotoPrototypeName), Build);
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
