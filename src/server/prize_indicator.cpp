/*
 * Hands the given sprite to the linked image, and does nothing without one.
 */
#include "server/prize_indicator.h"

namespace Quillmoor::Server {

void PrizeIndicator::Init(std::shared_ptr<Platform::UI::UiSprite> sprite) {
    if (auto* image = _prizeImage.Get()) image->SetSprite(std::move(sprite));
}

}  // namespace Quillmoor::Server
