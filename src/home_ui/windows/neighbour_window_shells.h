#pragma once
// The level, shop and reward windows the hub fetches that are not drawn yet, in the least form the
// hub needs: the events it listens to, the calls it makes, and the puzzle controller's view of each
// level window. The drawn start window, head-up display, power-up purchase and cover are the
// board presentation's (match3_view/windows/).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "economy/ad_receiver_window.h"
#include "economy/shop/purchase_success_screen.h"
#include "economy/shop/shop_data.h"
#include "economy/shop/shop_menu.h"  // the shop window itself
#include "home_design/ui/home_ui_neighbours.h"
#include "match3/puzzle/level_windows.h"
#include "profile/game_data.h"

namespace Quillmoor::Economy {
class EnergyModule;
}
namespace Quillmoor::Core::AssetStreaming {
class AssetLoader;
}

namespace Quillmoor::HomeDesign::Ui_Menus {

using Core::Modules::GUI::Window;
using Profile::PowerUpData;

// ---- shop and rewards ----

// The offers window until its own lands: set up once with the catalogue's offers, it counts the
// offers available now.
class ShopOffersScreen : public Window {
public:
    Platform::Event<> HideSpecialOfferButton;
    virtual void Init(const std::vector<Profile::ShopOfferData>& offers, Profile::PlayerProfileV3* profile,
                      Core::AssetStreaming::AssetLoader* loader) {
        (void)loader;
        _offers = offers;
        _profile = profile;
        _initialized = true;
    }
    using Window::Init;
    bool IsInitialized() const { return _initialized; }
    virtual std::int32_t GetActiveOffers() {
        if (!_profile) return 0;
        std::int32_t shown = 0;
        for (auto& offer : _offers)
            if (offer.IsOfferAvailable(*_profile, nullptr)) ++shown;
        return shown;
    }

private:
    std::vector<Profile::ShopOfferData> _offers;
    Profile::PlayerProfileV3* _profile = nullptr;
    bool _initialized = false;
};



}  // namespace Quillmoor::HomeDesign::Ui_Menus
