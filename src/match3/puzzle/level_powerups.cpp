/*
 * Charges for boosters and extra moves around a level: the enter state collects packs and pays for
 * them before play, and the playing state pays for a booster when it is used. The helpers on top
 * read and write the profile's variables, where two markers, active and used, carry a tutorial
 * pack from purchase to payment. Wallet debits go through SafePay, and a refused gem payment opens
 * the shop instead. PayPreGamePacks has to run before HandBoostersToBoard, because it drops the
 * boosters of packs that were not paid.
 */
#include "match3/puzzle/level_powerups.h"

#include "core/logging/log.h"
#include "economy/wallet.h"
#include "match3/board/board.h"
#include "match3/puzzle/states/enter_state.h"
#include "match3/puzzle/states/playing_state.h"
#include "profile/player_profile.h"
#include "profile/profile_module.h"

#include <algorithm>
#include <stdexcept>

namespace Quillmoor::Match3 {

namespace LevelPowerUps {

// Nothing comes back in four cases alike: no profile, no map yet, no such key, or a key stored
// with a null value.
std::optional<std::string> GetString(const Profile::PlayerProfileV3* profile, const std::string& key) {
    if (!profile || !profile->StringVariables) return std::nullopt;
    auto it = profile->StringVariables->find(key);
    if (it == profile->StringVariables->end() || !it->second) return std::nullopt;
    return *it->second;
}

void SetString(Profile::PlayerProfileV3* profile, const std::string& key, const std::string& value) {
    if (!profile) return;
    // The map is itself optional and comes into being on the first write; with no profile the
    // write is dropped silently.
    if (!profile->StringVariables) profile->StringVariables.emplace();
    (*profile->StringVariables)[key] = value;
}

void RemoveString(Profile::PlayerProfileV3* profile, const std::string& key) {
    if (profile && profile->StringVariables) profile->StringVariables->erase(key);
}

// A stored 0 comes back as 0, not as nothing, so callers can tell "never set" from zero.
std::optional<std::int32_t> GetInt(const Profile::PlayerProfileV3* profile, const std::string& key) {
    if (!profile || !profile->IntVariables) return std::nullopt;
    auto it = profile->IntVariables->find(key);
    if (it == profile->IntVariables->end()) return std::nullopt;
    return it->second;
}

void SetInt(Profile::PlayerProfileV3* profile, const std::string& key, std::int32_t value) {
    if (!profile) return;
    if (!profile->IntVariables) profile->IntVariables.emplace();
    (*profile->IntVariables)[key] = value;
}

// Markers hold a currency's name as text, so the test is a string comparison; a missing marker
// matches no currency.
bool MarkerHolds(const Profile::PlayerProfileV3* profile, const char* key, Economy::CurrencyName currency) {
    auto value = GetString(profile, key);
    return value && *value == Economy::CurrencyNameText(currency);
}

// With no active marker the used one stays as it was, so a second call in a row changes nothing.
void MoveActiveTutorialMarker(Profile::PlayerProfileV3* profile) {
    auto active = GetString(profile, Keys::ActiveTutorialPowerup);
    if (!active) return;
    SetString(profile, Keys::UsedTutorialPowerup, *active);
    RemoveString(profile, Keys::ActiveTutorialPowerup);
}

std::string_view ShopSourceText(ShopSource source) {
    switch (source) {
        case ShopSource::PreBooster: return "Monetization:PreBooster:PreBoosterPurchaseSuccess";
        case ShopSource::InBooster: return "Monetization:InBooster:InBoosterPurchaseSuccess";
        case ShopSource::Energy: return "Monetization:Energy:EnergyPurchaseSuccess";
        case ShopSource::Move: return "Monetization:Move:MovePurchaseSuccess";
    }
    // Reached only by a value outside the enumerators, since each listed case returns.
    return "";
}

std::string_view ShopWindowSourceText(ShopSource source) {
    switch (source) {
        case ShopSource::PreBooster: return "Monetization:PreBooster:PreBoosterShopWindowShown";
        case ShopSource::InBooster: return "Monetization:InBooster:InBoosterShopWindowShown";
        case ShopSource::Energy: return "Monetization:Energy:EnergyShopWindowShown";
        case ShopSource::Move: return "Monetization:Move:MoveShopWindowShown";
    }
    return "";
}

// Two different texts are in play: the profile gets the purchase-success one, the window gets the
// window-shown one. The profile is written first, so it already holds the source while the shop
// opens, and it is written even when there is no UI.
void OpenShopFor(ShopSource source, Profile::PlayerProfileV3* profile, View::IGameUiManager* gameUi) {
    SetString(profile, Keys::CurrentShopSource, std::string(ShopSourceText(source)));
    if (gameUi) gameUi->OpenShopMenu(std::string(ShopWindowSourceText(source)));
}

}  // namespace LevelPowerUps

namespace {

using namespace LevelPowerUps;
using Economy::CurrencyName;
using Profile::PowerUpData;

constexpr std::string_view Channel = "Match3";

// Packs carry no identity here, so two with the same values in these fields count as one and the
// same.
bool SamePack(const PowerUpData& a, const PowerUpData& b) {
    return a.CurrencyName == b.CurrencyName && a.BoosterType == b.BoosterType && a.Situation == b.Situation &&
           a.PriceByGem == b.PriceByGem && a.NumberOfPacks == b.NumberOfPacks && a.ItemsInPack == b.ItemsInPack &&
           a.ShowName == b.ShowName;
}

// Payments whose results the flow ignores still must not take the level down.
bool SafePay(Economy::Wallet* wallet, CurrencyName currency, std::uint32_t amount, std::string_view reason,
             int level = -1) {
    // A missing wallet gives the same answer as a refusal, so purchase handlers fall through to
    // the shop.
    if (!wallet) return false;
    try {
        return wallet->Pay(currency, amount, reason, level);
    } catch (const std::exception& e) {
        Logger::Log::Error(Channel, std::string("Power-up payment failed: ") + e.what());
        return false;
    }
}

// "Tutorial" when the tutorial marker names a real currency, else the pack currency's name.
std::string PackPaymentReason(const Profile::PlayerProfileV3* profile, const PowerUpData& pack) {
    // Reads the active marker, so callers must ask for the reason before MoveActiveTutorialMarker
    // erases it.
    auto active = GetString(profile, Keys::ActiveTutorialPowerup);
    if (active && Economy::ParseCurrencyName(*active)) return Reasons::Tutorial;
    return Economy::CurrencyNameText(pack.CurrencyName);
}

// Negative counts become 0; a bare cast would turn -1 into 4294967295.
std::uint32_t PackCount(std::int32_t n) { return n > 0 ? static_cast<std::uint32_t>(n) : 0u; }

}  // namespace

// ---- enter state ----

void PuzzleController::EnterState::GameUiPowerUpSelected(const PowerUpData& pack) {
    // One entry per item: a pack with ItemsInPack 3 adds three boosters but a single registered
    // pack, which is later charged once.
    for (std::int32_t i = 0; i < pack.ItemsInPack; ++i) _boosters.push_back(pack.BoosterType);
    _registeredPowerUps.push_back(pack);
}

// Undoes the marker move: if this pack's currency is the used tutorial one, it becomes active
// again, where PackPaymentReason looks for it.
void PuzzleController::EnterState::GameUiPowerUpReleased(const PowerUpData& pack) {
    auto* profile = Agent->_profile.get();
    if (MarkerHolds(profile, Keys::UsedTutorialPowerup, pack.CurrencyName)) {
        // MarkerHolds has just matched a value under this key, so the optional is not empty here.
        SetString(profile, Keys::ActiveTutorialPowerup, *GetString(profile, Keys::UsedTutorialPowerup));
        RemoveString(profile, Keys::UsedTutorialPowerup);
    }
    std::erase(_boosters, pack.BoosterType);
    std::erase_if(_registeredPowerUps, [&](const PowerUpData& p) { return SamePack(p, pack); });
}

void PuzzleController::EnterState::OnPackPurchase(const PowerUpData& pack, bool inGame) {
    auto* profile = Agent->_profile.get();
    const std::string reason = PackPaymentReason(profile, pack);
    // The start window moves the marker whatever the payment does.
    MoveActiveTutorialMarker(profile);
    if (!SafePay(Agent->GetWallet(), CurrencyName::Gem, pack.PriceByGem, reason)) {
        OpenShopFor(inGame ? ShopSource::InBooster : ShopSource::PreBooster, profile, _gameUi);
        return;
    }
    if (_gameUi && _gameUi->powerUpPurchase) _gameUi->powerUpPurchase->Close();
    // The bought units are credited before the pack is registered, because PayPreGamePacks later
    // takes one of them. With NumberOfPacks 3, three are earned and one is spent at the start.
    if (auto* wallet = Agent->GetWallet())
        wallet->Earn(pack.CurrencyName, PackCount(pack.NumberOfPacks),
                     reason == Reasons::Tutorial ? Reasons::Tutorial : Reasons::Direct, -1);
    if (_gameUi && _gameUi->startMenu) _gameUi->startMenu->SelectPowerUp(pack);
    GameUiPowerUpSelected(pack);
}

void PuzzleController::EnterState::OnExtraMovesByAds() {
    const std::int32_t moves = Agent->_gameData ? Agent->_gameData->MovesToGetByAdsBeforeGame : 0;
    // The moves reach the board and the running total before ConfirmPlay, so whoever handles the
    // confirmation finds them already added. Without game data the amount is 0 and play is still
    // confirmed.
    if (Agent->_board) Agent->_board->OnAddMoves.Raise(moves);
    Agent->_extraMoves += moves;
    if (_gameUi) {
        _gameUi->CloseDarkBg(-1);
        if (_gameUi->startMenu) _gameUi->startMenu->ConfirmPlay();
    }
}

void PuzzleController::EnterState::OnPowerUpTutorialFinished() {
    if (Agent->_profile) Agent->_profile->TutorialStepFinished = 15;
    Agent->SaveProfile();
}

void PuzzleController::EnterState::OnNotEnoughGemsToRefill() {
    OpenShopFor(ShopSource::Energy, Agent->_profile.get(), _gameUi);
}

// Takes one unit of each registered pack's currency. The registered list is kept afterwards for
// HandBoostersToBoard to count, so a second call would charge again.
void PuzzleController::EnterState::PayPreGamePacks() {
    auto* profile = Agent->_profile.get();
    auto* wallet = Agent->GetWallet();
    std::vector<PowerUpData> paid;
    for (const auto& pack : _registeredPowerUps) {
        bool ok;
        if (MarkerHolds(profile, Keys::UsedTutorialPowerup, pack.CurrencyName)) {
            ok = SafePay(wallet, pack.CurrencyName, 1, Reasons::Tutorial);
            // Removed whether or not the payment went through, so a second pack of the same
            // currency is charged under the pre-game reason.
            RemoveString(profile, Keys::UsedTutorialPowerup);
        } else {
            ok = SafePay(wallet, pack.CurrencyName, 1, Reasons::PreGameSelect);
        }
        if (ok) paid.push_back(pack);
    }
    // A pack the wallet could not pay places nothing on the board.
    if (paid.size() != _registeredPowerUps.size()) {
        // Rebuilt from the paid packs alone. If a pack of one item is paid and a pack of three is
        // refused, four boosters shrink to one.
        _boosters.clear();
        for (const auto& pack : paid)
            for (std::int32_t i = 0; i < pack.ItemsInPack; ++i) _boosters.push_back(pack.BoosterType);
        _registeredPowerUps = std::move(paid);
    }
}

void PuzzleController::EnterState::HandBoostersToBoard() {
    if (!Agent->_board) return;
    // Counts packs, not boosters: one pack of three items adds 1 here and three entries to the
    // board's list.
    Agent->_board->NumberOFPreGameBoosterUsed = static_cast<std::int32_t>(_registeredPowerUps.size());
    Agent->SetBoardBoosters(_boosters);
}

// ---- play state ----

void PuzzleController::PlayingState::ClearRegisteredPowerUp() {
    // The display receives a reference to the stored pack, so the reset has to come after the
    // call.
    if (_registeredPowerUp && _gameUi && _gameUi->gameUi) _gameUi->gameUi->UnSelectPowerUp(*_registeredPowerUp);
    _registeredPowerUp.reset();
}

void PuzzleController::PlayingState::GameUiPowerUpSelected(const PowerUpData& pack) {
    // At most one finger booster is armed: the earlier pack is unselected and the board's booster
    // unset before the new one is stored.
    ClearRegisteredPowerUp();
    Agent->UnSetBoardFingerBooster();
    _registeredPowerUp = pack;
    Agent->SetBoardFingerBooster(pack.BoosterType);
}

// Selecting and releasing cost nothing; the unit is charged in OnFingerBoosterUsed.
void PuzzleController::PlayingState::GameUiPowerUpReleased(const PowerUpData&) {
    _registeredPowerUp.reset();
    Agent->UnSetBoardFingerBooster();
}

void PuzzleController::PlayingState::OnFingerBoosterUsed() {
    auto* profile = Agent->_profile.get();
    if (!_registeredPowerUp) return;
    const bool tutorial = MarkerHolds(profile, Keys::UsedTutorialPowerup, _registeredPowerUp->CurrencyName);
    const bool paid = SafePay(Agent->GetWallet(), _registeredPowerUp->CurrencyName, 1,
                              tutorial ? Reasons::Tutorial : Reasons::InGameUse);
    // A refused payment keeps the marker, so the next use of this currency still counts as the
    // tutorial one. The display is told and the pack dropped either way.
    if (paid && tutorial) RemoveString(profile, Keys::UsedTutorialPowerup);
    if (_gameUi && _gameUi->gameUi) _gameUi->gameUi->UsePowerUp(*_registeredPowerUp);
    _registeredPowerUp.reset();
}

void PuzzleController::PlayingState::OnPackPurchase(const PowerUpData& pack, bool inGame) {
    auto* profile = Agent->_profile.get();
    const std::string reason = PackPaymentReason(profile, pack);
    if (!SafePay(Agent->GetWallet(), CurrencyName::Gem, pack.PriceByGem, reason)) {
        OpenShopFor(inGame ? ShopSource::InBooster : ShopSource::PreBooster, profile, _gameUi);
        return;
    }
    // Moved only after the gems are paid, unlike in the enter state: a refusal leaves the marker
    // active, and a retry is still paid as a tutorial.
    MoveActiveTutorialMarker(profile);
    if (Agent->_board) Agent->_board->NumberOfInGameBoosterUsed += 1;
    if (_gameUi) {
        if (_gameUi->powerUpPurchase) _gameUi->powerUpPurchase->Close();
        _gameUi->CloseDarkBg(-1);
    }
    if (auto* wallet = Agent->GetWallet())
        wallet->Earn(pack.CurrencyName, PackCount(pack.NumberOfPacks),
                     reason == Reasons::Tutorial ? Reasons::Tutorial : Reasons::Direct, -1);
    if (_gameUi && _gameUi->gameUi) _gameUi->gameUi->SelectPowerUp(pack);
    GameUiPowerUpSelected(pack);
}

// Common part of the three ways to get moves. It informs the board and closes the out-of-moves
// window, but leaves the display's counter to the callers, which each call AddMoves.
void PuzzleController::PlayingState::GrantMoves(std::int32_t moves) {
    if (Agent->_board) Agent->_board->OnAddMoves.Raise(moves);
    if (_gameUi) {
        _gameUi->CloseDarkBg(-1);
        if (_gameUi->outOfMoves) _gameUi->outOfMoves->Close();
    }
}

void PuzzleController::PlayingState::OnBuyMovesWithGems() {
    const auto* gameData = Agent->_gameData ? &*Agent->_gameData : nullptr;
    const std::int32_t price = gameData ? gameData->ExtraMovesPriceByGem : 0;
    const std::int32_t moves = gameData ? gameData->MoveToBeAddedOnPurchaseWithGem : 0;
    const int level = Agent->_boardData ? Agent->_boardData->index : -1;
    // The clamp keeps a negative price from wrapping: -5 is charged as 0, not as 4294967291.
    // Payment comes before any grant, so a refusal adds no moves.
    if (!SafePay(Agent->GetWallet(), CurrencyName::Gem, static_cast<std::uint32_t>(std::max(price, 0)),
                 Reasons::MoreMove, level)) {
        OpenShopFor(ShopSource::Move, Agent->_profile.get(), _gameUi);
        return;
    }
    GrantMoves(moves);
    if (_gameUi) _gameUi->PopTopMostWindow();
    if (_gameUi && _gameUi->gameUi) _gameUi->gameUi->AddMoves(moves);
    // Counted here rather than in GrantMoves, so moves from the pack or from ads leave this number
    // alone.
    if (Agent->_board) Agent->_board->NumberOfTimesMovePurchased += 1;
    Agent->PlayClip("Match3Music");
}

// No wallet call is made here; the amount granted is the same as for a gem purchase.
void PuzzleController::PlayingState::OnExtraMovesFromPack() {
    const std::int32_t moves = Agent->_gameData ? Agent->_gameData->MoveToBeAddedOnPurchaseWithGem : 0;
    GrantMoves(moves);
    if (_gameUi && _gameUi->gameUi) _gameUi->gameUi->AddMoves(moves);
    Agent->PlayClip("Match3Music");
}

void PuzzleController::PlayingState::OnExtraMovesByAds() {
    const std::int32_t moves = Agent->_gameData ? Agent->_gameData->MoveToBeAddedByAds : 0;
    GrantMoves(moves);
    if (_gameUi && _gameUi->gameUi) _gameUi->gameUi->AddMoves(moves);
    Agent->PlayClip("Match3Music");
    if (_gameUi && _gameUi->outOfMoves) {
        // Falls back to 0 when there is no profile or it has no state.
        const std::int32_t lastWon = Agent->_profile && Agent->_profile->State ? Agent->_profile->State->LastMatch3LevelWon : 0;
        _gameUi->outOfMoves->VideoAvailable(false, lastWon);
    }
}

}  // namespace Quillmoor::Match3
