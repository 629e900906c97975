// The home screen's shop sells, headless and by injected touches: the shop icon opens the shop,
// a product's buy button goes through the desktop stand-in market, what it earns reaches the
// wallet once with the success window (energy as a period of infinite energy), and a restart on
// the same data folder keeps it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "core/app/game_time.h"
#include "economy/economy_statics.h"
#include "economy/shop/purchase_success_screen.h"
#include "economy/shop/shop_button.h"
#include "economy/shop/shop_menu.h"
#include "economy/wallet.h"
#include "home_design/meta/meta_controller.h"
#include "home_ui/game_ui_manager.h"
#include "home_ui/icons/scene_ui_controller.h"
#include "match3_view/windows/match3_game_ui.h"
#include "match3_view/windows/match3_out_of_moves.h"
#include "profile/game_data.h"
#include "main/app_bootstrap.h"
#include "main/home_stage_entry.h"
#include "main/startup_wiring.h"
#include "platform/app/headless_host.h"
#include "platform/market/market_backend.h"
#include "platform/render/screen.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_renderer.h"
#include "profile/game_state.h"
#include "profile/player_profile.h"
#include "profile/profile_module.h"
#include "server/cloud/connectivity_service.h"
#include "server/hub/game_server_config.h"
#include "support/main/game_run_fixture.h"
#include "support/main/home_icons.h"
#include "support/hung_http_server.h"
#include "support/reset_statics.h"

namespace Quillmoor::Main {
namespace {

using namespace Platform;
using Economy::CurrencyName;
using HomeDesign::Ui_Menus::GameUiManager;

class HomeShop : public TestBoot::GameRunTest {
protected:
    HomeShop() : GameRunTest("glimmark-home-shop") {}
    void ResetStatics() override {
        Quillmoor::Testing::ResetAllStatics();
    }
    void Boot(const std::string& server = {}, bool devButtons = false) {
        CommandLineOptions options = NewRun();
        options.developer["--dev-profile"] = "level=10";  // past the level that shows the shop icon
        if (!server.empty()) options.server = server;
        if (devButtons) options.developer["--dev-buttons"] = "1";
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
    static std::shared_ptr<Profile::PlayerProfileV3> Profile() {
        auto context = Core::Controllers::Controller::Context;
        auto profiles = context ? context->Get<Profile::ProfileModule>() : nullptr;
        return profiles ? profiles->GetLatestActiveProfile() : nullptr;
    }
    static std::uint32_t Amount(CurrencyName currency) {
        auto profile = Profile();
        return profile && profile->Wallet ? profile->Wallet->GetAmount(currency) : 0;
    }
    // Boots to the home screen with its icons up, tapping through a visit's dialogues and closing
    // the challenge pop-up, which a running challenge opens over the dialogue on every later visit.
    HomeDesign::Ui_Menus::SceneUiController* BootToIcons(const std::string& server = {}, bool devButtons = false) {
        Boot(server, devButtons);
        if (!host->RunUntil(Playing, 6000)) return nullptr;
        GameUiManager* hub = Hub();
        if (!hub) return nullptr;
        return TestBoot::StepToHomeIcons(*host, *hub, 30) ? hub->SceneUiController.Get() : nullptr;
    }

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
    // Every earning but Energy adds to its currency; Energy is minutes of infinite energy, which
    // fills the energy and locks it, never energy points.
    std::map<CurrencyName, std::uint32_t> expected;
    std::int64_t energyMinutes = 0;
    for (const auto& earning : pick->Product()->Earnings) {
        if (earning.CurrencyToGet == CurrencyName::Energy) {
            energyMinutes += earning.AmountToGet;
            continue;
        }
        expected.try_emplace(earning.CurrencyToGet, Amount(earning.CurrencyToGet));
        expected[earning.CurrencyToGet] += earning.AmountToGet;
    }
    ASSERT_FALSE(expected.empty());
    const auto [first, paid] = *expected.begin();
    const std::string sku = pick->Product()->Sku;
    TapAt(*pick->buyButton);
    auto* success = hub->PurchaseSuccessScreen.Get();
    ASSERT_TRUE(host->RunUntil([&] { return Amount(first) == paid && Shown(success); }, 3000)) << sku << printed.str();
    EXPECT_EQ(success->title->text(), "خرید موفق");
    host->RunFrames(120);
    for (const auto& [currency, amount] : expected) EXPECT_EQ(Amount(currency), amount) << "paid once";
    const Platform::DateTime energyEnd = Profile()->State->InfiniteEnergyEndTime;
    auto expectInfiniteEnergy = [&] {
        if (energyMinutes == 0) return;
        auto& wallet = *Profile()->Wallet;
        EXPECT_EQ(wallet.GetAmount(CurrencyName::Energy), wallet.GetCapacity(CurrencyName::Energy));
        EXPECT_TRUE(wallet.IsCurrencyLocked(CurrencyName::Energy));
        const double left = (Profile()->State->InfiniteEnergyEndTime - Timers::GameTime::Now()).TotalMinutes();
        EXPECT_GT(left, energyMinutes - 1.0);
        EXPECT_LE(left, static_cast<double>(energyMinutes));
    };
    expectInfiniteEnergy();

    host.reset();
    ResetStatics();
    ASSERT_NE(BootToIcons(), nullptr) << printed.str();
    for (const auto& [currency, amount] : expected) EXPECT_EQ(Amount(currency), amount);
    EXPECT_EQ(Profile()->State->InfiniteEnergyEndTime, energyEnd);
    expectInfiniteEnergy();
}

class HomeShopHungServer : public HomeShop, public ::testing::WithParamInterface<Testing::HungHttpServer::Mode> {};

TEST_P(HomeShopHungServer, AServerThatNeverServesDoesNotHoldTheShop) {
    Testing::HungHttpServer hung(GetParam());
    auto* icons = BootToIcons(hung.Url());
    ASSERT_NE(icons, nullptr) << printed.str();
    ASSERT_TRUE(Shown(icons->_shopBtn.Get()));
    TapAt(*icons->_shopBtn);
    // Up within 2 s of frames: without a session the catalogue's load gives up at once.
    auto* shop = Hub()->ShopMenu.Get();
    EXPECT_TRUE(host->RunUntil([&] { return Shown(shop) && !shop->ShopBtns().empty(); }, 120));
    EXPECT_GT(hung.Accepted(), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, HomeShopHungServer,
                         ::testing::Values(Testing::HungHttpServer::Mode::Silent, Testing::HungHttpServer::Mode::Error500,
                                           Testing::HungHttpServer::Mode::Drip));

TEST_F(HomeShop, TheMovePackOfTheOutOfMovesWindowIsBoughtThroughTheCatalogueAndPaysOnce) {
    ASSERT_NE(BootToIcons(), nullptr) << printed.str();
    GameUiManager* hub = Hub();
    auto* lost = dynamic_cast<Match3::View::Drawn::Match3OutOfMoves*>(hub->FindWindow("Match3OutOfMoves"));
    ASSERT_NE(lost, nullptr);
    auto* pack = lost->_movePackMenu.Get();
    ASSERT_NE(pack, nullptr);
    // The window sells the catalogue's pack, which the purchase run knows.
    EXPECT_EQ(pack->_product.Sku, "move_pack");
    ASSERT_FALSE(pack->_product.Earnings.empty());
    const std::uint32_t granted = pack->_product.Earnings.front().AmountToGet;

    // A showing of the window, as a level that ran out of moves opens it, and the pack's buy button.
    const Profile::GameData gameData = Profile::GameData::Load();
    Match3::BoardData level;
    level.index = 11;
    lost->Init(Match3::Match3Result{}, &gameData, level, Profile().get());
    const std::uint32_t before = Amount(CurrencyName::ExtraMovePack);
    lost->Open();
    pack->Open();
    host->RunFrames(30);
    ASSERT_TRUE(Shown(pack->_purchaseBtn.Get()));
    TapAt(*pack->_purchaseBtn);
    auto* success = hub->PurchaseSuccessScreen.Get();
    ASSERT_TRUE(host->RunUntil([&] { return Amount(CurrencyName::ExtraMovePack) == before + granted && Shown(success); }, 3000))
        << printed.str();
    host->RunFrames(120);
    EXPECT_EQ(Amount(CurrencyName::ExtraMovePack), before + granted) << "paid once";
    EXPECT_EQ(printed.str().find("unknown product"), std::string::npos);

    // The bought pack gives its moves: the window's use-pack button pays it and confirms.
    int confirmed = 0;
    Platform::ScopedConnection c = lost->ExtraMoveFromPackConfirmed.Subscribe([&] { ++confirmed; });
    EXPECT_TRUE(lost->_purchaseMovePackBtn->sceneObject().activeSelf());
    lost->UseExtraMovePack();
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(Amount(CurrencyName::ExtraMovePack), before + granted - 1);
}

TEST_F(HomeShop, TheBoardsCheatButtonsShowOnlyWithTheDeveloperFlag) {
    for (bool flag : {false, true}) {
        SCOPED_TRACE(flag);
        ASSERT_NE(BootToIcons({}, flag), nullptr) << printed.str();
        auto* hud = Hub()->Match3GameUi.Get();
        ASSERT_NE(hud, nullptr);
        EXPECT_EQ(hud->DeveloperButtonsShown(), flag);
        host.reset();
        ResetStatics();
    }
}

}  // namespace
}  // namespace Quillmoor::Main
