#pragma once
// A variant model of a decoration spot: ItemData (its index, thumbnail and bounce factor) and
// Item (its press on the model's clickable collider, and its reveal bounces).
//   Index 1..3: the player's choices; 0: the spot's previous model; 4: the luxury variant.

#include <memory>
#include <string>

#include "core/ui/clickable_object.h"
#include "platform/render/sprite.h"
#include "platform/scene/component.h"
#include "platform/tween/tween.h"
#include "platform/util/event.h"

namespace Quillmoor::HomeDesign {

class ItemData : public Platform::Component {
public:
    int Index = 0;
    std::shared_ptr<Platform::Sprite> Thumbnail;
    std::string ThumbnailFile;  // as the scene file names it
    float bounceFactor = 1;
};

class Item : public Platform::Component {
public:
    Item() = default;
    Item(const Item& other) : Component(other) {}

    // Raised with the item when its model is pressed (only while the model is shown).
    Platform::Event<Item*> OnModelPressed;

    ItemData* Data() const;

    // Scale 0.95, shown, then a widen, a stretch, a pause and an elastic settle (scaled by bounceFactor).
    void FullBounce();
    // Scale 0.95, shown, then an elastic settle to 1 over 0.8 s.
    void HalfBounce();
    void ScaleTween(bool fullBounce) { fullBounce ? FullBounce() : HalfBounce(); }
    // The running bounce, if any.
    const Platform::Tween& CurrentTween() const { return _tween; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void StartOver();
    Platform::Connection _pressed;
    Platform::Tween _tween;
};

}  // namespace Quillmoor::HomeDesign
