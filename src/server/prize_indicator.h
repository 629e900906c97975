#pragma once
// PrizeIndicator: the stage prize display's picture of the prize. Init shows the given sprite.

#include <memory>

#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/ui/graphic.h"

namespace Quillmoor::Server {

class PrizeIndicator : public Platform::Component {
public:
    Platform::Ref<Platform::UI::Image> _prizeImage;
    void Init(std::shared_ptr<Platform::UI::UiSprite> sprite);
    void RemapRefs(const Platform::RefRemapper& remapper) override { remapper.Remap(_prizeImage); }
};

}  // namespace Quillmoor::Server
