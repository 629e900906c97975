// Power-ups and purchases of a level: pre-game packs, the tutorial markers, gem purchases of
// packs and moves, and the shop sources when gems are missing.

#include "puzzle_fixture.h"

#include "match3/puzzle/level_powerups.h"

namespace Quillmoor::Match3 {
namespace {

using namespace Testing;
using namespace LevelPowerUps;
using Cells::Modules::BoosterType;
using Economy::CurrencyName;

// Raises the events that the start, purchase and out-of-moves windows would raise, then checks the
// wallet, the profile markers and the board. A pack chosen before the game is registered, paid for
// when the level starts, and placed only if it was paid; an in-game pack arms the board's finger
// booster and is paid on use. A gem purchase adds stock and then selects the pack. Pack builds the
// offers used throughout: 50 gems buy 3 packs, each with the given number of boosters.
Profile::PowerUpData Pack(CurrencyName currency, BoosterType type, std::int32_t items = 1) {
    Profile::PowerUpData p;
    p.CurrencyName = currency;
    p.BoosterType = type;
    p.PriceByGem = 50;
    p.NumberOfPacks = 3;
    p.ItemsInPack = items;
    return p;
}

class PowerUps : public PuzzleTest {
protected:
    // A missing key gives an empty optional, so tests can tell a removed marker from a stored one.
    std::optional<std::string> Marker(const char* key) { return GetString(profile.get(), key); }
    // Two items per pack: one blaster puts two Cross boosters in the list.
    const Profile::PowerUpData blaster = Pack(CurrencyName::PreGameBlasterPowerUp, BoosterType::Cross, 2);
    const Profile::PowerUpData rainbow = Pack(CurrencyName::PreGameRainbowPowerUp, BoosterType::Rainbow);
    const Profile::PowerUpData hammer = Pack(CurrencyName::HammerPowerUp, BoosterType::Hammer);
};

TEST_F(PowerUps, PacksAddAndReleaseTheirBoosters) {
    EnterLevel();
    ui.PowerUpSelected.Raise(blaster);
    ui.PowerUpSelected.Raise(rainbow);
    auto& enter = controller.EnterStateRef();
    EXPECT_EQ(enter.Boosters(), (std::vector<BoosterType>{BoosterType::Cross, BoosterType::Cross, BoosterType::Rainbow}));
    // Releasing takes out both Cross entries and the registration, and leaves the rainbow alone.
    ui.PowerUpReleased.Raise(blaster);
    EXPECT_EQ(enter.Boosters(), (std::vector<BoosterType>{BoosterType::Rainbow}));
    ASSERT_EQ(enter.RegisteredPowerUps().size(), 1u);
    EXPECT_EQ(enter.RegisteredPowerUps()[0].CurrencyName, CurrencyName::PreGameRainbowPowerUp);

    // Closing the start window releases every chosen pack and pays nothing.
    wallet().SetValue(CurrencyName::PreGameRainbowPowerUp, 1);
    ui.start.CloseBtnClicked.Raise();
    EXPECT_EQ(CountOf(ui.log, "Start.UnSelectPowerUp"), 1u);
    EXPECT_TRUE(enter.Boosters().empty());
    EXPECT_EQ(Amount(CurrencyName::PreGameRainbowPowerUp), 1u);
}

TEST_F(PowerUps, OnlyPaidPacksPlaceBoosters) {
    wallet().SetValue(CurrencyName::PreGameBlasterPowerUp, 1);
    wallet().SetValue(CurrencyName::PreGameRainbowPowerUp, 0);  // selected but not in stock
    EnterLevel();
    ui.PowerUpSelected.Raise(blaster);
    ui.PowerUpSelected.Raise(rainbow);
    ui.Match3StartMenuPlayBtnClicked.Raise();
    ui.PreMatch3Started.Raise();
    EXPECT_EQ(Amount(CurrencyName::PreGameBlasterPowerUp), 0u);
    // The rainbow drops out because its stock is 0. The board counts used packs and not boosters,
    // hence 1 for two Cross entries.
    EXPECT_EQ(controller.EnterStateRef().Boosters(), (std::vector<BoosterType>{BoosterType::Cross, BoosterType::Cross}));
    EXPECT_EQ(controller.CurrentBoard()->NumberOFPreGameBoosterUsed, 1);
}

TEST_F(PowerUps, TutorialPackIsBoughtAndUsedUnderTheTutorial) {
    wallet().SetValue(CurrencyName::Gem, 60);
    SetString(profile.get(), Keys::ActiveTutorialPowerup, "PreGameBlasterPowerUp");
    EnterLevel();
    // 60 gems minus 50 leaves 10 and adds 3 packs. The purchase also moves the marker from active
    // to used, closes the window and selects the pack.
    ui.purchase.PurchaseBtnClicked.Raise(blaster, false);
    EXPECT_EQ(Amount(CurrencyName::Gem), 10u);
    EXPECT_EQ(Amount(CurrencyName::PreGameBlasterPowerUp), 3u);
    EXPECT_FALSE(Marker(Keys::ActiveTutorialPowerup));
    EXPECT_EQ(Marker(Keys::UsedTutorialPowerup), "PreGameBlasterPowerUp");
    EXPECT_EQ(CountOf(ui.log, "Purchase.Close"), 1u);
    EXPECT_EQ(CountOf(ui.log, "Start.SelectPowerUp"), 1u);
    EXPECT_EQ(controller.EnterStateRef().Boosters().size(), 2u);

    // Starting the level spends one pack, 3 to 2, and removes the used marker.
    Play();
    EXPECT_EQ(Amount(CurrencyName::PreGameBlasterPowerUp), 2u);
    EXPECT_FALSE(Marker(Keys::UsedTutorialPowerup));
}

TEST_F(PowerUps, ReleasingTheTutorialPackHandsTheMarkerBack) {
    SetString(profile.get(), Keys::UsedTutorialPowerup, "PreGameBlasterPowerUp");
    EnterLevel();
    ui.PowerUpSelected.Raise(rainbow);
    // The marker names the blaster, so releasing another pack must not touch it; releasing the
    // blaster moves it from used back to active.
    ui.PowerUpReleased.Raise(rainbow);
    EXPECT_EQ(Marker(Keys::UsedTutorialPowerup), "PreGameBlasterPowerUp");
    ui.PowerUpSelected.Raise(blaster);
    ui.PowerUpReleased.Raise(blaster);
    EXPECT_EQ(Marker(Keys::ActiveTutorialPowerup), "PreGameBlasterPowerUp");
    EXPECT_FALSE(Marker(Keys::UsedTutorialPowerup));
}

TEST_F(PowerUps, FailedGemPurchaseOpensTheShop) {
    struct Case {
        bool inPlay, inGame;
        const char* current;
        const char* shop;
    } cases[] = {
        {false, false, "Monetization:PreBooster:PreBoosterPurchaseSuccess", "Monetization:PreBooster:PreBoosterShopWindowShown"},
        {true, true, "Monetization:InBooster:InBoosterPurchaseSuccess", "Monetization:InBooster:InBoosterShopWindowShown"},
    };
    for (const auto& c : cases) {
        // 10 gems cannot pay 50. The loop runs on one fixture, so the wallet, markers and log are
        // put back by hand for each case.
        wallet().SetValue(CurrencyName::Gem, 10);
        SetString(profile.get(), Keys::ActiveTutorialPowerup, "HammerPowerUp");
        RemoveString(profile.get(), Keys::UsedTutorialPowerup);
        ui.log.clear();
        EnterLevel();
        if (c.inPlay) Play();
        ui.purchase.PurchaseBtnClicked.Raise(hammer, c.inGame);
        // Each case has two names: the success name is stored in the profile, and the shown name
        // goes out with the shop call.
        EXPECT_EQ(Marker(Keys::CurrentShopSource), c.current);
        EXPECT_EQ(ui.log.back(), std::string("OpenShop ") + c.shop);
        EXPECT_EQ(Amount(CurrencyName::Gem), 10u);
        EXPECT_EQ(Amount(CurrencyName::HammerPowerUp), 0u);
        EXPECT_EQ(CountOf(ui.log, "Purchase.Close"), 0u);
        // The start window moves the tutorial marker whatever the payment did; play does not.
        EXPECT_EQ(Marker(Keys::UsedTutorialPowerup).has_value(), !c.inPlay);
        EXPECT_EQ(Marker(Keys::ActiveTutorialPowerup).has_value(), c.inPlay);
    }
}

TEST_F(PowerUps, NotEnoughGemsForEnergyOpensTheEnergyShop) {
    EnterLevel();
    // The window itself reports the shortage, so no wallet value has to be set up.
    ui.noEnergyWindow.NotEnoughGemsToRefill.Raise();
    EXPECT_EQ(Marker(Keys::CurrentShopSource), "Monetization:Energy:EnergyPurchaseSuccess");
    EXPECT_EQ(ui.log.back(), "OpenShop Monetization:Energy:EnergyShopWindowShown");
}

TEST_F(PowerUps, InGamePackIsArmedPaidOnUseAndCounted) {
    // Exactly the price, which shows that gems equal to the price are enough.
    wallet().SetValue(CurrencyName::Gem, 50);
    SetString(profile.get(), Keys::ActiveTutorialPowerup, "HammerPowerUp");
    EnterLevel();
    Play();
    ui.purchase.PurchaseBtnClicked.Raise(hammer, true);
    Board* board = controller.CurrentBoard();
    EXPECT_EQ(Amount(CurrencyName::Gem), 0u);
    EXPECT_EQ(Amount(CurrencyName::HammerPowerUp), 3u);
    // Counted as soon as the pack is bought and armed, before it is used.
    EXPECT_EQ(board->NumberOfInGameBoosterUsed, 1);
    EXPECT_EQ(board->fingerBooster, BoosterType::Hammer);
    EXPECT_EQ(Marker(Keys::UsedTutorialPowerup), "HammerPowerUp");

    // Use is what takes one pack from stock, 3 to 2, and drops the registration and the used
    // marker.
    board->OnFingerBoosterUsed.Raise();
    EXPECT_EQ(Amount(CurrencyName::HammerPowerUp), 2u);
    EXPECT_FALSE(Marker(Keys::UsedTutorialPowerup));
    EXPECT_EQ(CountOf(ui.log, "Hud.UsePowerUp"), 1u);
    EXPECT_FALSE(controller.PlayingStateRef().RegisteredPowerUp());

    // Selecting in stock arms it; releasing disarms.
    ui.PowerUpSelected.Raise(hammer);
    EXPECT_EQ(board->fingerBooster, BoosterType::Hammer);
    ui.PowerUpReleased.Raise(hammer);
    EXPECT_EQ(board->fingerBooster, BoosterType::None);
}

TEST_F(PowerUps, ExtraMoves) {
    gameData.ExtraMovesPriceByGem = 90;
    gameData.MoveToBeAddedOnPurchaseWithGem = 5;
    gameData.MoveToBeAddedByAds = 4;
    EnterLevel();
    Play();
    Finish(WinStatus::Lose, 0);

    // One gem short of 90: no moves are added and the shop opens.
    wallet().SetValue(CurrencyName::Gem, 89);
    ui.PurchaseExtraMovesByGem.Raise();
    EXPECT_EQ(QuestGiver::CurrentMoves(), 20);
    EXPECT_EQ(ui.log.back(), "OpenShop Monetization:Move:MoveShopWindowShown");
    EXPECT_EQ(Marker(Keys::CurrentShopSource), "Monetization:Move:MovePurchaseSuccess");

    wallet().SetValue(CurrencyName::Gem, 100);
    ui.PurchaseExtraMovesByGem.Raise();
    EXPECT_EQ(Amount(CurrencyName::Gem), 10u);
    EXPECT_EQ(QuestGiver::CurrentMoves(), 25);
    EXPECT_EQ(controller.CurrentBoard()->NumberOfTimesMovePurchased, 1);
    EXPECT_EQ(CountOf(ui.log, "AddMoves 5"), 1u);
    EXPECT_EQ(CountOf(ui.log, "OutOfMoves.Close"), 1u);

    // The video brings 25 moves to 29 and leaves the purchase count at 1 from the gem purchase.
    ui.outOfMovesWindow.ExtraMovesByAdsConfirmed.Raise();
    EXPECT_EQ(QuestGiver::CurrentMoves(), 29);
    EXPECT_EQ(ui.log.back(), "VideoAvailable 0");
    EXPECT_EQ(controller.CurrentBoard()->NumberOfTimesMovePurchased, 1);
    // The loss was never accepted, so the level goes on in the same state.
    EXPECT_EQ(State(), "Puzzle Play");
}

TEST_F(PowerUps, StartWindowVideoGrantsMovesAndPlays) {
    gameData.MovesToGetByAdsBeforeGame = 2;
    EnterLevel();
    // Confirming the video adds 2 to the 20 moves and starts the game by itself, without a click
    // on play.
    ui.start.ExtraMovesByAdsConfirmed.Raise();
    EXPECT_EQ(QuestGiver::CurrentMoves(), 22);
    EXPECT_EQ(CountOf(ui.log, "ConfirmPlay"), 1u);
    EXPECT_EQ(CountOf(ui.log, "StartMatch3Game"), 1u);
    ui.PreMatch3Finished.Raise();
    controller.Tick(0.016f);
    EXPECT_EQ(ui.hudExtraMoves, (std::vector<std::int32_t>{2}));
}

}  // namespace
}  // namespace Quillmoor::Match3
