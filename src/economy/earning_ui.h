#pragma once
// The earned-items list: one row per earning (the currency's icon and the amount), which pops in
// row by row when replayed. The home screen's own animation may take its place behind the same
// two calls.

#include "economy/shop/product.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"

#include <vector>

namespace Quillmoor::Platform {
class SceneObject;
}

namespace Quillmoor::Economy {

class EarningUI : public Platform::Component {
public:
    static constexpr float RowSpacing = 96;
    static constexpr float PopSeconds = 0.25f;
    static constexpr float PopDelaySeconds = 0.12f;

    // Keeps the list and replays the animation.
    void Init(std::vector<Payment::ProductEarning> earnings);
    // Rebuilds the rows and pops them in again, when active and holding a list.
    void Replay();

    const std::vector<Payment::ProductEarning>& Earnings() const { return _earnings; }
    // The rows built by the last replay.
    int RowCount() const;

    // The icon of a currency ("art/ui/icon_gem.svg" …).
    static const char* IconOf(CurrencyName currency);

    void RemapRefs(const Platform::RefRemapper& r) override {
        Component::RemapRefs(r);
        r.Remap(rowParent);
    }

    Platform::Ref<Platform::SceneObject> rowParent;

private:
    std::vector<Payment::ProductEarning> _earnings;
    bool _hasList = false;
};

}  // namespace Quillmoor::Economy
