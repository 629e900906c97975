#pragma once
// The level windows as the puzzle controller and the level selector see them: the start window,
// the head-up display, the out-of-moves, purchase, no-energy and energy-deduction windows, and
// the home UI root that opens them. Every operation has a no-op default, so a presentation (or
// a test) overrides only what it shows; the windows' own events are raised by the presentation.

#include "economy/ads/ads_manager.h"
#include "economy/shop/product.h"
#include "match3/board/match_info.h"
#include "match3/level/board_data.h"
#include "platform/scene/math_types.h"
#include "platform/util/event.h"
#include "profile/game_data.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace Quillmoor::Economy {
class Wallet;
class EnergyModule;
}  // namespace Quillmoor::Economy
namespace Quillmoor::Payment {
struct ShopData;
}
namespace Quillmoor::Profile {
class PlayerProfileV3;
class ProfileModule;
}  // namespace Quillmoor::Profile

namespace Quillmoor::Match3::View {

using Profile::PowerUpData;
using WindowCompletion = std::function<void()>;

// The ad zones are the ad manager's.
using EAdZone = Ads::AdsManager::EAdZone;

class IMatch3StartMenu {
public:
    virtual ~IMatch3StartMenu() = default;
    Platform::Event<> PlayConfirmed;
    Platform::Event<> CloseBtnClicked;
    Platform::Event<> PowerUpTutorialFinished;
    Platform::Event<> ExtraMovesByAdsConfirmed;

    // Closes the window as a play confirmation.
    virtual void ConfirmPlay() { PlayConfirmed.Raise(); }
    virtual void HideBody(WindowCompletion onHidden) {
        if (onHidden) onHidden();
    }
    virtual void ShowBody() {}
    virtual void SelectPowerUp(const PowerUpData&) {}
    virtual void UnSelectPowerUp(const PowerUpData&) {}
};

class IMatch3GameUi {
public:
    virtual ~IMatch3GameUi() = default;
    Platform::Event<const PowerUpData&> PowerUpSelected;
    Platform::Event<const PowerUpData&> PowerUpReleased;

    virtual void Init(const BoardData&, Profile::PlayerProfileV3*, bool /*isRandomLevel*/, std::int32_t /*extraMoves*/) {}
    virtual void UpdateOnMatches(const MoveData&) {}
    virtual void AddMoves(std::int32_t) {}
    virtual void SelectPowerUp(const PowerUpData&) {}
    virtual void UnSelectPowerUp(const PowerUpData&) {}
    virtual void UsePowerUp(const PowerUpData&) {}
    virtual void EnableDebugPowerUps() {}

    // The goal counters' world positions by goal name, filled by the head-up display; the
    // pieces fly their collects there.
    static std::map<std::string, Platform::Vector3>*& QuestItemMap() {
        static std::map<std::string, Platform::Vector3>* map = nullptr;
        return map;
    }
    // (-4, 0) for a missing map or name.
    static Platform::Vector3 QuestItemPosition(const std::string& goalName) {
        auto* map = QuestItemMap();
        if (!map) return {-4, 0, 0};
        auto it = map->find(goalName);
        return it == map->end() ? Platform::Vector3{-4, 0, 0} : it->second;
    }
};

class IMatch3OutOfMoves {
public:
    virtual ~IMatch3OutOfMoves() = default;
    Platform::Event<> ExtraMovesByAdsConfirmed;
    Platform::Event<> ExtraMoveFromPackConfirmed;
    // The extra-move pack's buy button, with the pack's product; the shop module buys it.
    Platform::Event<const Payment::Product&> PurchaseMovePack;

    virtual void Init(const Match3Result&, const Profile::GameData*, const BoardData&, Profile::PlayerProfileV3*) {}
    // The shop's catalogue, which holds the extra-move pack the window sells.
    virtual void SetMovePackCatalogue(const Payment::ShopData&) {}
    virtual void VideoAvailable(bool /*available*/, std::int32_t /*levelNumber*/) {}
    virtual void Close() {}
};

class IPowerUpPurchase {
public:
    virtual ~IPowerUpPurchase() = default;
    // (pack, opened from the head-up display rather than the start window)
    Platform::Event<const PowerUpData&, bool> PurchaseBtnClicked;
    virtual void Close() {}
};

class INoEnergy {
public:
    virtual ~INoEnergy() = default;
    Platform::Event<> Closed;
    Platform::Event<> NotEnoughGemsToRefill;
    virtual void SetData(Economy::Wallet*, std::uint32_t /*refillPrice*/, Economy::EnergyModule*, Profile::ProfileModule*) {}
};

class IEnergyReduction {
public:
    virtual ~IEnergyReduction() = default;
    Platform::Event<> CloseBtnClicked;
    virtual void Open() {}
};

// The home UI root. The windows it holds may be absent; the controller then skips them.
class IGameUiManager {
public:
    virtual ~IGameUiManager() = default;

    IMatch3StartMenu* startMenu = nullptr;
    IMatch3GameUi* gameUi = nullptr;
    IMatch3OutOfMoves* outOfMoves = nullptr;
    IPowerUpPurchase* powerUpPurchase = nullptr;
    INoEnergy* noEnergy = nullptr;
    IEnergyReduction* energyReduction = nullptr;

    Platform::Event<> Match3StartMenuPlayBtnClicked;
    Platform::Event<const PowerUpData&> PowerUpSelected;
    Platform::Event<const PowerUpData&> PowerUpReleased;
    Platform::Event<> PreMatch3Started;
    Platform::Event<> PreMatch3Finished;
    Platform::Event<> PauseMenuExitBtnClicked;
    Platform::Event<> Match3OutOfMovesConfirmed;
    Platform::Event<> PurchaseExtraMovesByGem;
    Platform::Event<> Match3WinNextButtonClicked;

    // Home-editor canvas and home icon layer, closed while a level runs.
    virtual void CloseHomeLayers() {}
    virtual void OpenMach3StartMenu(const BoardData&, bool /*isRandomLevel*/) {}
    virtual void StartMatch3Game(const PuzzleQuestData&) {}
    virtual void OpenMatch3Game(const BoardData&, bool /*isRandomLevel*/, std::int32_t /*extraMoves*/) {}
    virtual void OpenMatch3OutOfMoves() {}
    virtual void OpenMatch3Win(std::uint32_t /*coins*/, std::uint32_t /*levelReward*/, std::uint32_t /*coupons*/,
                               bool /*isRandomLevel*/, std::uint32_t /*gemsForVideo*/, Profile::PlayerProfileV3*) {}
    virtual void OpenNoEnergy() {}
    virtual void OpenExitConfirmation() {}
    virtual void OpenShopMenu(const std::string& /*source*/) {}
    virtual void OpenSceneUiController() {}
    // The home-editor canvas again after a won level (the icon layer alone leaves the room's spots hidden).
    virtual void OpenHomeEditorCanvas() {}
    virtual void ConfirmCloseMatch3Game() {}
    virtual void EndMatch3GameplayUi(bool /*closeHud*/) {}
    virtual void OpenDarkBg(std::int32_t /*index*/) {}
    virtual void CloseDarkBg(std::int32_t /*index: -1 for all*/) {}
    virtual void PopTopMostWindow() {}
    virtual void PreloadVideoAd(EAdZone) {}
    // Closes the online mode's window, lifts the dimmed backgrounds and frees the home input.
    virtual void CloseOnlineMatch3Ui() {}

    // The presentation installs the root that the controller finds through the app context;
    // nullptr: no windows (the level runs without them).
    static void Install(IGameUiManager* root) { installed_ = root; }
    static IGameUiManager* Installed() { return installed_; }

private:
    static inline IGameUiManager* installed_ = nullptr;
};

}  // namespace Quillmoor::Match3::View
