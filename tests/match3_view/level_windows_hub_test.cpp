// The level-window hub with the real windows and the real puzzle controller: a level from the
// start window through the cover to the head-up display, the power-up routing, the no-energy
// path, rewarded videos, the back key, and energy in the level selector.

#include "support/match3_view/level_windows_fixture.h"

#include "core/content/asset_loader.h"
#include "core/controllers/controller.h"
#include "core/di/context.h"
#include "core/di/module_factory.h"
#include "economy/energy/energy_windows.h"
#include "match3/level/level_loader.h"
#include "match3/puzzle/puzzle_controller.h"
#include "match3/puzzle/quest_giver.h"
#include "match3/views/null_board_view.h"
#include "match3_view/level_windows_hub.h"
#include "platform/scene/scene_object.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Quillmoor::Match3::View::Testing {
namespace {

using Economy::CurrencyName;

class HubTest : public LevelWindowsTest {
protected:
    void SetUp() override {
        LevelWindowsTest::SetUp();
        auto context = std::make_shared<Core::DI::Context>(std::make_shared<Core::DI::ModuleFactory>());
        context->AddInstance(profiles);
        context->AddInstance(std::make_shared<Core::AssetStreaming::AssetLoader>(nullptr));
        Core::Controllers::Controller::Context = context;
        hub = &MakeObject("GameUiManager").AddComponent<LevelWindowsHub>();
        hub->profiles = profiles;
        wallet->SetCapacity(CurrencyName::Energy, 5);
        wallet->SetValue(CurrencyName::Energy, 3);
        controller.SetGameUi(hub);
        controller.SetBoardView(&view);
        order = std::make_shared<std::vector<std::string>>();
        auto log = order;
        auto& c = connections;
        c += hub->StartMenu()->PlayClicked.Subscribe([log] { log->push_back("PlayClicked"); });
        c += hub->StartMenu()->PlayConfirmed.Subscribe([log] { log->push_back("PlayConfirmed"); });
        c += hub->PreMatch3Started.Subscribe([log] { log->push_back("PreMatch3Started"); });
        c += hub->PreMatch3Finished.Subscribe([log] { log->push_back("PreMatch3Finished"); });
    }
    void TearDown() override {
        connections.DisconnectAll();
        Core::Controllers::Controller::ResetStatics();
        LevelWindowsTest::TearDown();
    }
    void Run(double seconds) {
        for (int i = 0, n = static_cast<int>(seconds * 60 + 0.5); i < n; ++i) {
            Step();
            controller.Tick(static_cast<float>(kStep));
        }
    }
    void EnterLevelOne() {
        auto loaded = Level::LevelLibrary::Load("1");
        ASSERT_TRUE(loaded.Ok()) << loaded.error;
        controller.Enter(std::shared_ptr<BoardData>(loaded.level.release()), &gameData, false, false);
        Run(1);
    }
    std::size_t Count(const std::string& call) const { return static_cast<std::size_t>(std::count(hub->calls.begin(), hub->calls.end(), call)); }

    LevelWindowsHub* hub = nullptr;
    PuzzleController controller;
    NullBoardView view;
    Profile::GameData gameData;
    std::shared_ptr<std::vector<std::string>> order;
    Platform::ConnectionBag connections;
};

TEST_F(HubTest, PlayRunsTheCoverThenTheDisplayAndTheFirstMoveTakesEnergy) {
    EnterLevelOne();
    auto* start = hub->StartMenu();
    ASSERT_TRUE(start->sceneObject().activeSelf());
    EXPECT_EQ(start->_levelNo->text(), "مرحله 1");
    EXPECT_EQ(hub->Stack().back().Get(), start);
    start->_playButton->Press();
    Run(1);
    EXPECT_FALSE(start->sceneObject().activeSelf());
    EXPECT_TRUE(hub->Cover()->sceneObject().activeSelf());
    Run(3);
    EXPECT_EQ(*order, (std::vector<std::string>{"PlayClicked", "PlayConfirmed", "PreMatch3Started", "PreMatch3Finished"}));
    EXPECT_EQ(controller.CurrentStateName(), "Puzzle Play");
    auto* hud = hub->Hud();
    ASSERT_TRUE(hud->sceneObject().activeSelf());
    EXPECT_EQ(hud->_levelNo->text(), "1");
    EXPECT_EQ(hud->_remainingMoves->text(), std::to_string(controller.Level()->questData.totalMoves));
    EXPECT_FALSE(hub->Cover()->sceneObject().activeSelf());
    EXPECT_EQ(Count("CoverClosed"), 1u);
    EXPECT_EQ(Count("PlayClip PreMatch3Theme"), 1u);
    EXPECT_EQ(Count("PlayClip Match3Music"), 1u);

    EXPECT_EQ(wallet->GetAmount(CurrencyName::Energy), 3u);
    QuestGiver::OnBlocksMatched().Raise(MoveData{});
    EXPECT_EQ(wallet->GetAmount(CurrencyName::Energy), 2u);
}

TEST_F(HubTest, PlayWithoutEnergyShrinksTheBodyOpensNoEnergyAndRestoresOnClose) {
    wallet->SetValue(CurrencyName::Energy, 0);
    EnterLevelOne();
    auto* start = hub->StartMenu();
    start->OnPlayClicked();
    Run(0.5);
    auto* noEnergy = hub->NoEnergyWindow();
    ASSERT_TRUE(noEnergy->sceneObject().activeSelf());
    EXPECT_NEAR(start->_mainBody->localScale().x, 0.0f, 1e-4);
    EXPECT_EQ(hub->Stack().back().Get(), noEnergy);
    hub->OnBackKey();
    Run(0.7);
    EXPECT_FALSE(noEnergy->sceneObject().activeSelf());
    EXPECT_NEAR(start->_mainBody->localScale().x, 1.0f, 1e-4);
    EXPECT_NEAR(start->_mainBody->localScale().y, 1.0f, 1e-4);
    EXPECT_EQ(hub->Stack().back().Get(), start);
    EXPECT_EQ(controller.CurrentStateName(), "Puzzle Enter");
}

TEST_F(HubTest, PowerUpWithoutStockOpensThePurchaseWindowElseSelects) {
    auto blaster = hub->StartMenu()->_powerUpButtons.front()->_data;
    std::vector<std::string> raised;
    auto s = hub->PowerUpSelected.Subscribe([&](const Profile::PowerUpData&) { raised.push_back("selected"); });
    EnterLevelOne();
    hub->StartMenu()->PowerUpSelected.Raise(blaster);
    EXPECT_TRUE(hub->Purchase()->sceneObject().activeSelf());
    EXPECT_FALSE(hub->Purchase()->InGame());
    EXPECT_TRUE(raised.empty());
    hub->OnBackKey();
    EXPECT_FALSE(hub->Purchase()->sceneObject().activeSelf());
    EXPECT_EQ(hub->Stack().back().Get(), hub->StartMenu());

    wallet->SetValue(blaster.CurrencyName, 2);
    hub->StartMenu()->PowerUpSelected.Raise(blaster);
    EXPECT_EQ(raised, std::vector<std::string>{"selected"});
    EXPECT_EQ(hub->StartMenu()->SelectedPowerUp()->CurrencyName, blaster.CurrencyName);
    EXPECT_EQ(Count("PlayClip CloseMiniWindow"), 2u);
}

TEST_F(HubTest, RewardedVideoReachesTheStartWindowAndPaysOnce) {
    profile->State->LastMatch3LevelWon = 3;
    EnterLevelOne();
    auto* start = hub->StartMenu();
    hub->videos.SetReady(EAdZone::Match3Start, true);
    ASSERT_TRUE(start->SeeAdsShown());
    int extra = 0;
    auto e = start->ExtraMovesByAdsConfirmed.Subscribe([&] { ++extra; });
    struct Row {
        RewardedVideoStandIn::Outcome outcome;
        int paid;
    };
    for (const Row& row : {Row{RewardedVideoStandIn::Outcome::Fail, 0}, Row{RewardedVideoStandIn::Outcome::Skip, 0},
                           Row{RewardedVideoStandIn::Outcome::Pay, 1}}) {
        extra = 0;
        hub->videos.SetReady(EAdZone::Match3Start, true);
        hub->videos.SetOutcome(EAdZone::Match3Start, row.outcome);
        start->_seeAdsBtn->Press();
        EXPECT_EQ(extra, row.paid);
    }
    EXPECT_FALSE(start->SeeAdsShown());  // the paid video was used up
}

TEST_F(HubTest, BackKeySkipsDisabledWindowsAndTheLastWindowStays) {
    EnterLevelOne();
    auto* start = hub->StartMenu();
    hub->OpenPowerUpPurchase(start->_powerUpButtons.front()->_data, false);
    hub->Purchase()->SetEnabled(false);
    profile->TutorialStepFinished = 20;
    hub->OnBackKey();  // the purchase window is popped on the way; the start window closes
    Run(1);
    EXPECT_FALSE(start->sceneObject().activeSelf());
    EXPECT_TRUE(hub->Stack().empty());
    hub->PushTopMostWindow(*hub->Hud());
    hub->PopTopMostWindow();
    EXPECT_EQ(hub->Stack().size(), 1u);
}

TEST(PowerUpRecords, TheSevenShippedRecordsLoad) {
    std::vector<std::string> failures;
    auto records = LoadPowerUpRecords(&failures);
    EXPECT_TRUE(failures.empty());
    ASSERT_EQ(records.size(), 7u);
    for (const auto& r : records) {
        EXPECT_GT(r.PriceByGem, 0u);
        EXPECT_GT(PowerUpTutorialLevel(r.CurrencyName), 0);
    }
}

}  // namespace
}  // namespace Quillmoor::Match3::View::Testing
