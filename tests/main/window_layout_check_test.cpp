// Every window and pop-up of the home game and the level, opened headless in the states a player
// meets it, looked over as drawn (tests/support/main/layout_audit.h): no text larger than its box,
// nothing outside its card, every text readable against what is under it (3:1). The offenders
// are printed with their window's name.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/app/game_time.h"
#include "core/controllers/controller.h"
#include "core/ui/window.h"
#include "economy/economy_statics.h"
#include "economy/energy/energy_module.h"
#include "economy/energy/energy_windows.h"
#include "economy/shop/purchase_success_screen.h"
#include "economy/shop/shop_catalog.h"
#include "economy/shop/shop_menu.h"
#include "economy/shop/shop_offers_screen.h"
#include "home_design/challenge_module.h"
#include "home_design/meta/meta_controller.h"
#include "home_design/stage_records.h"
#include "home_design/tutorial/tutorial_segment.h"
#include "home_ui/windows/exit_game.h"
#include "home_design/editor/home_editor_canvas.h"
#include "home_design/editor/set_ui_element.h"
#include "home_design/editor/set_view.h"
#include "home_ui/game_ui_manager.h"
#include "home_ui/icons/event_button.h"
#include "home_ui/icons/scene_ui_controller.h"
#include "main/app_bootstrap.h"
#include "main/home_scene.h"
#include "main/startup_wiring.h"
#include "match3_view/board/puzzle_camera.h"
#include "match3/board/match_info.h"
#include "match3/level/level_loader.h"
#include "match3_view/level_windows_hub.h"
#include "match3_view/windows/match3_out_of_moves.h"
#include "match3_view/windows/match3_start_menu.h"
#include "match3_view/windows/pause_menu.h"
#include "match3_view/windows/power_up_widgets.h"
#include "platform/market/market_backend.h"
#include "platform/scene/scene_object.h"
#include "profile/game_data.h"
#include "profile/game_state.h"
#include "profile/player_profile.h"
#include "profile/profile_module.h"
#include "support/main/game_run_fixture.h"
#include "support/main/home_icons.h"
#include "support/main/home_player.h"
#include "support/main/layout_audit.h"
#include "support/reset_statics.h"

namespace Quillmoor::Main {
namespace {

using namespace Platform;
using HomeDesign::Ui_Menus::GameUiManager;

class WindowLayout : public TestBoot::GameRunTest {
protected:
    WindowLayout() : GameRunTest("glimmark-window-layout") {}
    void ResetStatics() override {
        Quillmoor::Testing::ResetAllStatics();
    }
    static bool Shown(const Component* c) { return c && c->sceneObject().activeInHierarchy(); }
    static bool Playing() {
        auto* meta = HomeDesign::MetaController::Instance();
        return meta && meta->CurrentStateName() == HomeDesign::MetaController::PlayingName;
    }
    static GameUiManager* Hub() { return dynamic_cast<GameUiManager*>(HomeDesign::HomeUiHub::Installed()); }

    // Boots a player past level `level` to the home screen with its icons up; `tutorialDone`: a
    // player who finished the home tutorial.
    GameUiManager* BootToIcons(int level, bool tutorialDone = false) {
        CommandLineOptions options = NewRun();
        options.developer["--dev-profile"] = "level=" + std::to_string(level);
        BootGame(host->engine(), options);
        Match3::View::Drawn::InstallDrawnBoardView();
        player.host = host.get();
        if (tutorialDone) {
            auto profile = [] {
                auto context = Core::Controllers::Controller::Context;
                auto profiles = context ? context->Get<Profile::ProfileModule>() : nullptr;
                return profiles ? profiles->GetLatestActiveProfile() : nullptr;
            };
            if (!host->RunUntil([&] { return profile() != nullptr; }, 6000)) return nullptr;
            profile()->TutorialStepStarted = profile()->TutorialStepFinished = 14;
        }
        if (!host->RunUntil(Playing, 6000)) return nullptr;
        GameUiManager* hub = Hub();
        if (!hub) return nullptr;
        return TestBoot::StepToHomeIcons(*host, *hub, 60) ? hub : nullptr;
    }
    void AuditWindow(TestBoot::LayoutAudit& audit, GameUiManager& hub, const std::string& name, std::string shown = "") {
        Core::Modules::GUI::Window* window = hub.FindWindow(name);
        ASSERT_NE(window, nullptr) << name;
        if (!Shown(window)) {
            ASSERT_TRUE(OpenHubWindowByType(name)) << name;
            // A video ready, as the ad service reports it (the test boot has no ad library).
            if (auto* shop = dynamic_cast<HomeDesign::Ui_Menus::ShopMenu*>(window)) shop->VideoAvailable(true, 10);
        }
        host->RunFrames(90);  // the opening tween plays out
        audit.Audit(shown.empty() ? name : shown, window->sceneObject());
        window->Close();
        host->RunFrames(60);
    }

    TestBoot::HomePlayer player;
};

// Puts each offer on sale now, whatever the day, through its own availability rule.
class EveryOfferOnSale final : public HomeDesign::Ui_Menus::IShopOffersProfile {
public:
    EveryOfferOnSale() { _stage.Name = "Stage_1"; }
    Profile::ShopOfferData OnSaleNow(Profile::ShopOfferData offer) const {
        const DateTime now = Timers::GameTime::Now();
        switch (offer.OfferType) {
            case Profile::ShopOfferType::Fixed: offer.HomeLevelName = _stage.Name; break;
            case Profile::ShopOfferType::TimeBased: {
                const DateTime start = now.AddHours(-1);
                offer.StartYear = start.Year();
                offer.StartMonth = start.Month();
                offer.StartDay = start.Day();
                offer.StartHour = start.Hour();
                offer.StartMin = start.Minute();
                break;
            }
            case Profile::ShopOfferType::Weekend:
                if (!offer.ActiveDaysOfTheWeek) offer.ActiveDaysOfTheWeek.emplace();
                offer.ActiveDaysOfTheWeek->push_back(now.DayOfWeek());
                break;
        }
        return offer;
    }
    bool IsOfferAvailable(Profile::ShopOfferData& offer) override { return offer.IsOfferAvailable(_scratch, &_stage); }
    std::optional<std::int32_t> FindIntVariable(const std::string&) const override { return std::nullopt; }
    void SetIntVariable(const std::string&, std::int32_t) override {}
    void AddToIntVariable(const std::string&, std::int32_t) override {}
    void SetStringVariable(const std::string&, const std::string&) override {}
    void SaveOfferRecords() override {}

private:
    Profile::PlayerProfileV3 _scratch;
    Profile::StageState _stage;
};

TEST_F(WindowLayout, EveryHomeWindowFitsItsCardsAndReads) {
    GameUiManager* hub = BootToIcons(10);
    ASSERT_NE(hub, nullptr) << printed.str();
    TestBoot::LayoutAudit audit(*host);
    hub->SceneUiController->VideoAvailable(true, 10);  // its watch-video icon shown
    host->RunFrames(30);
    audit.Audit("home screen", hub->SceneUiController->sceneObject());
    for (const char* name : {"SettingMenu", "ShopMenu", "LevelSelection", "ExitGame", "AlertBox", "SocialMenu",
                             "RateUsMenu", "DailyReward", "Match3StartMenu", "ExitConfirmAfterMove",
                             "PublicProfileMenu", "BlueprintController"})
        AuditWindow(audit, *hub, name);
    // The windows the game fills before it opens them, filled as it does.
    Profile::PlayerProfileV3* profile = hub->profile();
    ASSERT_NE(profile, nullptr);
    auto profiles = Core::Controllers::Controller::Context->Get<Profile::ProfileModule>();
    auto energy = Core::Controllers::Controller::Context->Get<Economy::EnergyModule>();
    hub->NoEnergy->SetData(profile->Wallet.get(), Profile::GameData::Load().EnergyRefillPrice, energy.get(),
                           profiles.get());
    AuditWindow(audit, *hub, "NoEnergy", "NoEnergy with its price and countdown");
    using Economy::CurrencyName;
    hub->PurchaseSuccessScreen->Init(
        {{CurrencyName::Gem, 1500}, {CurrencyName::Energy, 60}, {CurrencyName::HammerPowerUp, 2}}, "خرید موفق");
    AuditWindow(audit, *hub, "PurchaseSuccessScreen", "PurchaseSuccessScreen after a bundle");
    // A lost level's window: the goals it left, the prices of more moves and the gems.
    const auto lostLevel = Match3::Level::LevelLibrary::Load(Match3::Level::LevelLibrary::Ids().front());
    ASSERT_TRUE(lostLevel.Ok()) << lostLevel.error;
    Match3::Match3Result lost;
    lost.winStatus = Match3::WinStatus::Lose;
    lost.RemainingQuests = std::make_shared<std::vector<Match3::View::QuestData>>();
    for (const auto& quest : lostLevel.level->questData.questDatas)
        if (quest) lost.RemainingQuests->push_back({quest->QuestName(), std::max(1, quest->count / 2)});
    ASSERT_FALSE(lost.RemainingQuests->empty());
    const Profile::GameData gameData = Profile::GameData::Load();
    hub->Match3OutOfMoves->Init(lost, &gameData, *lostLevel.level, profile);
    hub->Match3OutOfMoves->VideoAvailable(true, 10);
    AuditWindow(audit, *hub, "Match3OutOfMoves", "Match3OutOfMoves after a lost level");
    // Each power-up's purchase window, as choosing one the player has none of opens it.
    const auto powerUps = Match3::View::LoadPowerUpRecords();
    ASSERT_FALSE(powerUps.empty());
    for (const Profile::PowerUpData& powerUp : powerUps) {
        hub->PowerUpPurchase->Open(powerUp, profile->Wallet.get(),
                                   powerUp.Situation == Profile::PowerUpSituation::InGame);
        AuditWindow(audit, *hub, "PowerUpPurchase", "PowerUpPurchase of " + powerUp.ShowName.value_or("?"));
    }
    const auto challenges = HomeDesign::ChallengeEventData::LoadBuiltIn();
    ASSERT_FALSE(challenges.empty());
    for (const auto& challenge : challenges) {
        const auto stage = HomeDesign::StageRecords::Find(challenge->Name.value_or(""));
        ASSERT_TRUE(stage) << challenge->Name.value_or("?");
        hub->EventPopUp->Open(*stage, *challenge, HomeDesign::ChallengeState::InProgress, profile);
        AuditWindow(audit, *hub, "EventPopUp", "EventPopUp of " + challenge->Name.value_or("?"));
    }
    // The offers' pages differ in their earnings and which is on sale depends on the day: each
    // built-in offer is looked at alone.
    auto offers = dynamic_cast<HomeDesign::Ui_Menus::ShopOffersScreen*>(hub->FindWindow("ShopOffersScreen"));
    ASSERT_NE(offers, nullptr);
    auto catalogue = Payment::ShopCatalog::LoadDefault();
    ASSERT_TRUE(catalogue && !catalogue->ShopOfferDatas.empty());
    for (const auto& offer : catalogue->ShopOfferDatas) {
        auto onSale = std::make_shared<EveryOfferOnSale>();
        offers->Init({onSale->OnSaleNow(offer)}, onSale, nullptr);
        const std::string name = "ShopOffersScreen " + offer.UniqueName.value_or("?");
        ASSERT_TRUE(OpenHubWindowByType("ShopOffersScreen"));
        host->RunFrames(90);
        const SceneObject* page = offers->sceneObject().FindChild("Viewport/Pages/PageTemplate(Clone)");
        ASSERT_TRUE(page && page->activeInHierarchy()) << name << ": its page is not shown";
        audit.Audit(name, offers->sceneObject());
        offers->Close();
        host->RunFrames(60);
    }
    // Last: opening it starts the stage prize's infinite energy.
    AuditWindow(audit, *hub, "HomeLevelWinning");
    EXPECT_TRUE(audit.offences.empty()) << audit.offences.size() << " offenders:\n" << audit.Report();
}

// A new player's first visit: the daily reward opened during the opening dialogue, the tutorial's
// bubble, and the quit window the back key opens over the tutorial.
TEST_F(WindowLayout, WindowsOverTheOpeningDialogueAndTheTutorialRead) {
    CommandLineOptions options = NewRun();
    BootGame(host->engine(), options);
    player.host = host.get();
    ASSERT_TRUE(host->RunUntil(Playing, 6000)) << printed.str();
    GameUiManager* hub = Hub();
    ASSERT_NE(hub, nullptr);
    ASSERT_TRUE(host->RunUntil([&] { return Shown(hub->DlgUiController.Get()); }, 3000));
    host->RunFrames(60);
    TestBoot::LayoutAudit audit(*host);
    AuditWindow(audit, *hub, "DailyReward", "DailyReward during a dialogue");

    auto* tutorial = HomeDesign::MetaController::Instance()->_tutorialSegment.Get();
    ASSERT_NE(tutorial, nullptr);
    SceneObject* sofaArrow = tutorial->sceneObject().FindChild("Canvas/ArrowSofa");
    ASSERT_NE(sofaArrow, nullptr);
    for (int frame = 0; frame < 6000 && !(sofaArrow->activeInHierarchy() && !Shown(hub->DlgUiController.Get())); ++frame) {
        if (Shown(hub->DlgUiController.Get())) {
            host->Tap({360, 640});
            host->RunFrames(6);
        }
        host->Step();
    }
    ASSERT_TRUE(sofaArrow->activeInHierarchy());
    host->RunFrames(90);
    audit.Audit("home tutorial", tutorial->sceneObject());
    host->BackKey();
    host->RunFrames(60);
    ASSERT_TRUE(Shown(hub->ExitGame.Get()));
    audit.Audit("ExitGame during the tutorial", hub->ExitGame->sceneObject());
    player.TapAt(*hub->ExitGame->_resumeBtn, 30);

    // The sofa's marker, then its variant strip.
    auto* editor = hub->HomeEditorCanvas.Get();
    ASSERT_NE(editor, nullptr);
    HomeDesign::SetView* strip = nullptr;
    for (int frame = 0; frame < 3000 && !strip; ++frame) {
        if (auto* view = editor->ActiveSetView(); view && Shown(view) && !view->HighlightPending()) {
            strip = view;
            break;
        }
        for (auto& marker : editor->UiElements()) {
            auto* m = marker.Get();
            if (m && m->_selector && Shown(m->_selector.Get()) && m->Data() && m->Data()->Info == "Sofa" &&
                m->_selector->sceneObject().localScale().x > 0.99f) {
                player.TapAt(*m->_selector, 3);
                break;
            }
        }
        host->Step();
    }
    ASSERT_NE(strip, nullptr);
    host->RunFrames(60);
    audit.Audit("sofa variant strip", strip->sceneObject());
    EXPECT_TRUE(audit.offences.empty()) << audit.offences.size() << " offenders:\n" << audit.Report();
}

// A player past level 3: level 4's start window with its video button, the board, the pause
// window, then the level played to its win window.
TEST_F(WindowLayout, EveryLevelWindowFitsItsCardsAndReads) {
    GameUiManager* hub = BootToIcons(3, true);
    ASSERT_NE(hub, nullptr) << printed.str();
    TestBoot::LayoutAudit audit(*host);
    auto* icons = hub->SceneUiController.Get();
    player.TapAt(*icons->_mach3Btn->button(), 10);
    auto* start = hub->Match3StartMenu.Get();
    // The level loads on threads: a loaded machine gets real time for them.
    for (int frame = 0; frame < 6000 && !(Shown(start) && player.Tappable(start->_playButton.Get())); ++frame) {
        host->Step();
        if (frame > 600) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(Shown(start) && player.Tappable(start->_playButton.Get())) << printed.str().substr(0, 4000);
    // A video ready, as the ad service reports it to the window (the test boot has no ad library).
    start->VideoAvailable(true, 3);
    host->RunFrames(90);
    EXPECT_TRUE(start->SeeAdsShown()) << "level 4 offers moves for a video";
    audit.Audit("Match3StartMenu", start->sceneObject());

    int tries = 0;
    bool paused = false;
    ASSERT_TRUE(player.PlayLevelToWin(*hub, tries, [&] {
        audit.Audit("Match3GameUi", hub->Match3GameUi->sceneObject());
        auto* hud = hub->Match3GameUi.Get();
        if (!player.Tappable(hud->_pauseButton.Get())) return;
        player.TapAt(*hud->_pauseButton, 60);
        paused = Shown(hub->PauseMenu.Get());
        if (!paused) return;
        audit.Audit("PauseMenu", hub->PauseMenu->sceneObject());
        player.TapAt(*hub->PauseMenu->_resumeButton, 60);
    }, [&] { audit.Audit("Match3Win", hub->Match3Win->sceneObject()); }));
    EXPECT_TRUE(paused);
    EXPECT_TRUE(audit.offences.empty()) << audit.offences.size() << " offenders:\n" << audit.Report();
}

}  // namespace
}  // namespace Quillmoor::Main
