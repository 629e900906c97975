/*
 * Fits a preview image into a masking slot and stretches it over that slot. ApplyToPhotoImage asks
 * EnsurePhotoSlot for the slot, which is either the image's parent, recognised by its name, or a
 * new object put between image and parent. A new slot takes over the image's placement, so the
 * image itself can then be reset to fill it. Applying again finds the slot by name and does not
 * nest another.
 */
#include "home_design/photo/photo_preview_aspect_utility.h"

#include "platform/scene/scene_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"

namespace Quillmoor::HomeDesign {

using Platform::SceneObject;
using Platform::Vector2;
using Platform::UI::RectTransform;

namespace {
// The source's scale is not carried over: the slot gets 1, and ApplyToPhotoImage sets the image to
// 1 as well.
void CopyRectTransform(const RectTransform& from, RectTransform& to) {
    to.SetAnchors(from.anchorMin(), from.anchorMax());
    to.SetPivot(from.pivot());
    to.SetSizeDelta(from.sizeDelta());
    to.SetAnchoredPosition(from.anchoredPosition());
    to.sceneObject().SetLocalEulerAngles(from.sceneObject().localEulerAngles());
    to.sceneObject().SetLocalScale({1, 1, 1});
}
}  // namespace

RectTransform* PhotoPreviewAspectUtility::EnsurePhotoSlot(Platform::UI::RawImage& image) {
    SceneObject& element = image.sceneObject();
    SceneObject* parent = element.parent();
    RectTransform* parentRect = parent ? parent->GetComponent<RectTransform>() : nullptr;
    if (parentRect && parent->name() == PhotoSlotName) return parentRect;
    if (!parentRect) return element.GetComponent<RectTransform>();
    RectTransform* own = element.GetComponent<RectTransform>();
    // Read while the image is still a child of the parent; the slot then takes this place among
    // the siblings.
    const std::size_t index = element.GetSiblingIndex();
    SceneObject& slot = SceneObject::Create(std::string(PhotoSlotName), parent);
    auto& slotRect = slot.AddComponent<RectTransform>();
    slot.AddComponent<Platform::UI::Mask>();
    slot.SetSiblingIndex(index);
    if (own) CopyRectTransform(*own, slotRect);
    element.SetParent(&slot, false);
    element.SetAsFirstSibling();
    return &slotRect;
}

void PhotoPreviewAspectUtility::ApplyToPhotoImage(Platform::UI::RawImage* image,
                                                  const std::shared_ptr<Platform::Texture2D>& texture) {
    if (!image || !texture) return;
    image->SetUvRect({0, 0, 1, 1});
    RectTransform* slot = EnsurePhotoSlot(*image);
    RectTransform* rect = image->sceneObject().GetComponent<RectTransform>();
    if (!rect) return;
    image->sceneObject().SetLocalScale({1, 1, 1});
    image->sceneObject().SetLocalEulerAngles({0, 0, 0});
    // With no UI parent the slot is the image's own rectangle, which keeps its anchors and size.
    if (slot != rect) {
        rect->SetAnchors({0, 0}, {1, 1});
        rect->SetPivot({0.5f, 0.5f});
        rect->SetAnchoredPosition({0, 0});
        rect->SetOffsetMin({0, 0});
        rect->SetOffsetMax({0, 0});
        slot->ApplyTree();
    }
    rect->Apply();
    image->SetVerticesDirty();
}

}  // namespace Quillmoor::HomeDesign
