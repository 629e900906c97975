#pragma once
// Five stars: the first `rating` show their on-star, the rest their off-star.

#include <array>

#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene_object.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

class LuxuryRating : public Platform::Component {
public:
    std::array<Platform::Ref<Platform::SceneObject>, 5> OnStars, OffStars;

    void SetRating(int rating) {
        for (int i = 0; i < 5; ++i) {
            if (auto* on = OnStars[i].Get()) on->SetActive(i < rating);
            if (auto* off = OffStars[i].Get()) off->SetActive(i >= rating);
        }
    }
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
