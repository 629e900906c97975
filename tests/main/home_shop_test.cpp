// The home screen's shop sells, headless and by injected touches: the shop icon opens the shop,
// a product's buy button goes through the desktop stand-in market, what it earns reaches the
// wallet once with the success window, and a restart on the same data folder keeps it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "economy/economy_statics.h"
#include "economy/shop/purchase_success_screen.h"
#include "economy/shop/shop_button.h"
#include "economy/shop/shop_menu.h"
#include "economy/wallet.h"
#include "home_design/home_design_statics.h"
#include "home_design/meta/meta_controller.h"
#include "home_design/dialogue/dlg_views.h"
#include "home_ui/game_ui_manager.h"
#include "home_ui/icons/scene_ui_controller.h"
#include "main/app_bootstrap.h"
#include "main/home_stage_entry.h"
#include "main/startup_wiring.h"
#include "platform/app/headless_host.h"
#include "platform/market/market_backend.h"
#include "platform/render/screen.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_renderer.h"
#include "profile/player_profile.h"
#include "profile/profile_module.h"
#include "server/connectivity_service.h"
#include "server/game_server_config.h"
#include "support/main/boot_statics.h"

namespace Quillmoor::Main {
namespace {

using namespace Platform;
using Economy::CurrencyName;
using HomeDesign::Ui_Menus::GameUiManager;

class HomeShop : public ::testing::Test {
protected:
    void SetUp() override {
        dataDir = std::filesystem::temp_directory_path() / ("glimmark-home-shop-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dataDir);
        ResetStatics();
        SetSceneOutput(&printed);
    }
    void TearDown() override {
        host.reset();
        SetSceneOutput(nullptr);
        ResetStatics();
        std::filesystem::remove_all(dataDir);
    }
    static void ResetStatics() {
        TestBoot::ResetBootStatics();
        GameUiManager::ResetStatics();
        HomeDesign::HomeDesignStatics::ResetForTests();
        DeveloperRoom::Current().reset();
        Networking::ConnectivityService::DestroyInstance();
        ::Quillmoor::Nakama::NakamaEnvironment::ResetForTests();
        MarketLibrary::ResetForTests();
        Economy::ResetStatics();
    }
    void Boot() {
        host = std::make_unique<HeadlessHost>();
        CommandLineOptions options;
        options.headless = true;
        options.dataDir = dataDir.string();
        options.developer["--auto-start"] = "1";
        options.developer["--dev-profile"] = "level=10";  // past the level that shows the shop icon
        BootGame(host->engine(), options);
    }
    static bool Shown(const Component* c) { return c && c->sceneObject().activeInHierarchy(); }
    static bool Playing() {
        auto* meta = HomeDesign::MetaController::Instance();
        return meta && meta->CurrentStateName() == HomeDesign::MetaController::PlayingName;
    }
    GameUiManager* Hub() const { return dynamic_cast<GameUiManager*>(HomeDesign::HomeUiHub::Installed()); }
    void TapAt(const Component& c) {
        const Rect r = UI::ScreenRectOf(*c.GetComponent<UI::RectTransform>());
        host->Tap({r.x + r.width / 2, static_cast<float>(Screen::height()) - (r.y + r.height / 2)});
        host->Step();
        host->Step();
    }
    std::uint32_t Amount(CurrencyName currency) const {
        auto context = Core::Controllers::Controller::Context;
        auto profiles = context ? context->Get<Profile::ProfileModule>() : nullptr;
        auto profile = profiles ? profiles->GetLatestActiveProfile() : nullptr;
        return profile && profile->Wallet ? profile->Wallet->GetAmount(currency) : 0;
    }
    // Boots to the home screen with its icons up, tapping through a first visit's dialogues.
    HomeDesign::Ui_Menus::SceneUiController* BootToIcons() {
        Boot();
        if (!host->RunUntil(Playing, 6000)) return nullptr;
        GameUiManager* hub = Hub();
        if (!hub) return nullptr;
        for (int frame = 0; frame < 4000 && !Shown(hub->SceneUiController.Get()); ++frame) {
            if (Shown(hub->DlgUiController.Get())) {
                host->Tap({360, 640});
                host->RunFrames(6);
            } else if (Shown(hub->LevelSelection.Get())) {
                host->BackKey();
                host->RunFrames(6);
            }
            host->Step();
        }
        host->RunFrames(30);
        if (auto* d = hub->DlgUiController.Get()) std::fprintf(stderr, "DBG block %s seq %d tween %d\n", d->blockData() ? d->blockData()->BlockName.c_str() : "-", d->activeSequence(), (int)d->isBlackMaskTweening());
        std::fprintf(stderr, "DBG icons %d dlg %d levelsel %d shop %d success %d\n", (int)Shown(hub->SceneUiController.Get()), (int)Shown(hub->DlgUiController.Get()), (int)Shown(hub->LevelSelection.Get()), (int)Shown(hub->ShopMenu.Get()), (int)Shown(hub->PurchaseSuccessScreen.Get()));
        return Shown(hub->SceneUiController.Get()) ? hub->SceneUiController.Get() : nullptr;
    }

    std::filesystem::path dataDir;
    std::ostringstream printed;
    std::unique_ptr<HeadlessHost> host;
};

TEST_F(HomeShop, AGemPackBoughtFromTheHomeShopPaysOnceAndHoldsAfterARestart) {
    auto* icons = BootToIcons();
    ASSERT_NE(icons, nullptr) << printed.str();
    GameUiManager* hub = Hub();
    ASSERT_TRUE(Shown(icons->_shopBtn.Get()));
    TapAt(*icons->_shopBtn);
    auto* shop = hub->ShopMenu.Get();
    ASSERT_TRUE(host->RunUntil([&] { return Shown(shop) && !shop->ShopBtns().empty(); }, 600));

    // The first product whose buy button is on the screen, as the shop opens.
    HomeDesign::Ui_Menus::ShopButton* pick = nullptr;
    for (const auto& ref : shop->ShopBtns()) {
        auto* button = ref.Get();
        if (!button || !button->Product() || !Shown(button->buyButton.Get())) continue;
        const Rect r = UI::ScreenRectOf(*button->buyButton->GetComponent<UI::RectTransform>());
        if (r.x >= 0 && r.x + r.width <= static_cast<float>(Screen::width())) {
            pick = button;
            break;
        }
    }
    ASSERT_NE(pick, nullptr) << "no product on the screen";
    const auto earnings = pick->Product()->Earnings;
    ASSERT_FALSE(earnings.empty());
    std::map<CurrencyName, std::uint32_t> expected;
    for (const auto& earning : earnings) expected[earning.CurrencyToGet] = Amount(earning.CurrencyToGet);
    for (const auto& earning : earnings) expected[earning.CurrencyToGet] += earning.AmountToGet;
    const CurrencyName first = earnings[0].CurrencyToGet;
    const std::uint32_t before = Amount(first);
    TapAt(*pick->buyButton);
    ASSERT_TRUE(host->RunUntil([&] { return Amount(first) != before; }, 3000)) << pick->Product()->Sku << printed.str();
    std::fprintf(stderr, "DBG success at pay %d\n", (int)Shown(hub->PurchaseSuccessScreen.Get()));
    host->RunFrames(120);
    for (const auto& [currency, amount] : expected) std::fprintf(stderr, "DBG cur %d now %u expect %u\n", (int)currency, Amount(currency), amount);
    for (const auto& [currency, amount] : expected) EXPECT_EQ(Amount(currency), amount) << "paid once";
    auto* success = hub->PurchaseSuccessScreen.Get();
    EXPECT_TRUE(Shown(success));

    host.reset();
    ResetStatics();
    ASSERT_NE(BootToIcons(), nullptr) << printed.str();
    for (const auto& [currency, amount] : expected) EXPECT_EQ(Amount(currency), amount);
}

}  // namespace
}  // namespace Quillmoor::Main
