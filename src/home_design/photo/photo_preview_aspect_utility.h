#pragma once
// Lays a photo into a preview element: the whole texture, stretched over a masking "PhotoSlot"
// parent (made when the element has none), so the photo always fills the slot exactly.

#include <memory>
#include <string_view>

#include "platform/render/render_texture.h"
#include "platform/ui/raw_image.h"

namespace Quillmoor::HomeDesign {

class PhotoPreviewAspectUtility {
public:
    static constexpr std::string_view PhotoSlotName = "PhotoSlot";

    static void ApplyToPhotoImage(Platform::UI::RawImage* image, const std::shared_ptr<Platform::Texture2D>& texture);
    static void ApplyToRawImage(Platform::UI::RawImage* image, const std::shared_ptr<Platform::Texture2D>& texture) {
        ApplyToPhotoImage(image, texture);
    }
    // The slot of the element (made when missing); the element's own rectangle when it has no UI parent.
    static Platform::UI::RectTransform* EnsurePhotoSlot(Platform::UI::RawImage& image);
};

}  // namespace Quillmoor::HomeDesign
