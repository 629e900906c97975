#pragma once
// The room-photo popup as the photo sequence sees it. The home screen's PhotoContainer fills it;
// the sequence finds it on its photo container object and hands it the photo.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/render/render_texture.h"
#include "platform/scene/component.h"

namespace Quillmoor::HomeDesign {

class PhotoPopup : public Platform::Component {
public:
    // Takes the texture and the file over; calls onCompleted once when the photo step ends.
    virtual void Initialize(std::shared_ptr<Platform::Texture2D> previewTexture, std::optional<std::string> screenshotPath,
                            std::int32_t stageId, std::int32_t roomId, std::function<void()> onCompleted) = 0;
};

}  // namespace Quillmoor::HomeDesign
