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
#include "economy/shop/shop_offers_screen.h"
#include "home_design/ui/standin_home_ui_records.h"
#include "match3/puzzle/i_level_windows.h"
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




}  // namespace Quillmoor::HomeDesign::Ui_Menus
