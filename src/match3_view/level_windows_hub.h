#pragma once
// LevelWindowsHub: the level windows' hub where levels run without the home screen (the level
// selector, the level editor's test play, --enter-level and the board debug scene). It holds the
// real level windows (start window, cover, head-up display, out-of-moves, win, power-up purchase,
// the two energy windows) under its own canvas, keeps the stack of top-most windows that the back
// key walks, and routes the windows' events to the puzzle controller's (IGameUiManager).
// Rewarded videos come from RewardedVideoStandIn: ready or not per zone, and a view that pays,
// is skipped or fails as told.

#include "core/ui/window.h"
#include "core/ui/window_stack.h"
#include "economy/shop/shop_menu.h"
#include "economy/ads/ads_manager.h"
#include "match3/puzzle/i_level_windows.h"
#include "match3_view/energy_window_bindings.h"
#include "match3_view/standin_move_pack_shop.h"
#include "match3_view/windows/match3_game_ui.h"
#include "match3_view/windows/match3_out_of_moves.h"
#include "match3_view/windows/match3_start_menu.h"
#include "match3_view/windows/match3_win.h"
#include "match3_view/windows/online_match3_menu.h"
#include "match3_view/windows/pause_menu.h"
#include "match3_view/windows/power_up_widgets.h"
#include "match3_view/windows/pre_match3_animated_view.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/ui/canvas.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Quillmoor::Core::Modules::Audio {
class AudioPlayer;
}
namespace Quillmoor::Economy {
class AdReceiverWindow;
class EnergyModule;
}  // namespace Quillmoor::Economy

namespace Quillmoor::Match3::View {

class RewardedVideoStandIn {
public:
    enum class Outcome { Pay, Skip, Fail };
    // (zone, ready)
    Platform::Event<EAdZone, bool> VideoReadyToPlay;
    // A view ended: (zone, paid).
    Platform::Event<EAdZone, bool> ViewEnded;

    void SetReady(EAdZone zone, bool ready);
    bool IsReady(EAdZone zone) const;
    void SetOutcome(EAdZone zone, Outcome outcome) { _outcomes[zone] = outcome; }
    // Plays the zone's video when one is ready; a paid or skipped view uses it up.
    void Show(EAdZone zone);
    std::vector<EAdZone> preloads;

private:
    std::map<EAdZone, bool> _ready;
    std::map<EAdZone, Outcome> _outcomes;
};

// The power-up records ("PowerUps/<currency>"): those that load, in currency order; a record
// that fails is reported by name and left out, so its button does not exist.
std::vector<Profile::PowerUpData> LoadPowerUpRecords(std::vector<std::string>* failures = nullptr);
// The level each power-up's tutorial runs on.
std::int32_t PowerUpTutorialLevel(Economy::CurrencyName currency);

class LevelWindowsHub : public Platform::Component, public IGameUiManager, public Drawn::CoverHost {
public:
    LevelWindowsHub();
    ~LevelWindowsHub() override;

    // The profile's module (none in the developer scene) and the energy module.
    std::shared_ptr<Profile::ProfileModule> profiles;
    Economy::EnergyModule* energy = nullptr;
    Core::Modules::Audio::AudioPlayer* audioPlayer = nullptr;
    RewardedVideoStandIn videos;
    // Every routed step, in order ("OpenMach3StartMenu", "PlayClip CloseMiniWindow" …).
    std::vector<std::string> calls;
    // The stand-in market the extra-move pack is bought through, and the shop that buys it.
    ScriptedMovePackMarket market;
    MovePackShopStandIn shop;
    // The stage-complete window was confirmed and its gems paid.
    Platform::Event<> CurrentLevelCompleted;
    // Off in the level selector, which takes the display's power-up presses itself (free ones).
    bool routeHudPowerUps = true;
    // The developer scenes show the head-up display's cheat buttons, now or once it is built.
    void SetDeveloperButtons(bool shown);

    Drawn::Match3StartMenu* StartMenu() const { return _start.Get(); }
    Drawn::PreMatch3AnimatedView* Cover() const { return _cover.Get(); }
    Drawn::Match3GameUi* Hud() const { return _hud.Get(); }
    Drawn::PowerUpPurchase* Purchase() const { return _purchase.Get(); }
    Drawn::Match3Win* Win() const { return _win.Get(); }
    Drawn::Match3OutOfMoves* OutOfMoves() const { return _outOfMoves.Get(); }
    Drawn::PauseMenu* Pause() const { return _pause.Get(); }
    Drawn::ExitConfirmAfterMove* ExitConfirm() const { return _exitConfirm.Get(); }
    Drawn::HomeLevelWinning* StageComplete() const { return _stageComplete.Get(); }
    Drawn::OnlineMatch3Menu* OnlineMenu() const { return _onlineMenu.Get(); }
    Economy::NoEnergy* NoEnergyWindow() const { return _noEnergyBinding ? _noEnergyBinding->Window() : nullptr; }
    Economy::EnergyReduction* EnergyReductionWindow() const {
        return _reductionBinding ? _reductionBinding->Window() : nullptr;
    }
    Platform::UI::Canvas* CanvasRoot() const { return _canvas.Get(); }
    const std::vector<Platform::Ref<Core::Modules::GUI::Window>>& Stack() const { return _stack.windows(); }
    Profile::PlayerProfileV3* ActiveProfile() const;

    void PushTopMostWindow(Core::Modules::GUI::Window& window);
    void PopTopMostWindow() override;
    void OnBackKey();

    // ---- IGameUiManager ----
    void CloseHomeLayers() override { calls.push_back("CloseHomeLayers"); }
    void OpenMach3StartMenu(const BoardData& level, bool isRandomLevel) override;
    void StartMatch3Game(const PuzzleQuestData& goals) override;
    void OpenMatch3Game(const BoardData& level, bool isRandomLevel, std::int32_t extraMoves) override;
    void OpenMatch3OutOfMoves() override;
    void OpenMatch3Win(std::uint32_t, std::uint32_t, std::uint32_t, bool, std::uint32_t, Profile::PlayerProfileV3*) override;
    void OpenNoEnergy() override;
    void OpenExitConfirmation() override;
    void OpenPauseMenu();
    void TryOpenOnlineMatch3Ui(Platform::Component* matchController);
    void CloseOnlineMatch3Ui() override;
    // Opens the shop window (built on first use) for a player short of gems.
    void OpenShopMenu(const std::string& source) override;
    HomeDesign::Ui_Menus::ShopMenu* Shop() const { return _shop.Get(); }
    void OpenSceneUiController() override { calls.push_back("OpenSceneUiController"); }
    void ConfirmCloseMatch3Game() override;
    void EndMatch3GameplayUi(bool closeHud) override;
    void OpenDarkBg(std::int32_t index) override;
    void CloseDarkBg(std::int32_t index) override;
    void PreloadVideoAd(EAdZone zone) override;
    void OpenPowerUpPurchase(const Profile::PowerUpData& data, bool inGame);
    void OpenEnergyReduction();
    void SetState(bool isChallengeAvailable);

    // ---- CoverHost ----
    std::shared_ptr<Platform::UI::UiSprite> CaptureGameplayBackgroundForTransition() override;
    std::shared_ptr<Platform::UI::UiSprite> ApplyRandomBackgroundSprite() override;
    // The hub's background layer (none by default).
    std::vector<std::shared_ptr<Platform::UI::UiSprite>> backgrounds;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void BuildWindows();
    void Wire();
    void PlayClip(const std::string& clip);
    void OnStartPowerUpSelected(const Profile::PowerUpData& data);
    void OnHudPowerUpSelected(const Profile::PowerUpData& data);
    void OnSeeAds(Economy::AdReceiverWindow& window);
    void OnVideoReady(EAdZone zone, bool ready);
    void OnVideoEnded(EAdZone zone, bool paid);
    void OnUiRenderPass();
    void OnWinNext();
    void OnOutOfMovesGivenUp();
    void OnPauseSettings();
    void OnPauseExit();
    void OnConfirmExit();
    void OnResume();
    void OnStageCompleteOk();
    void TellVideoState(EAdZone zone);
    bool InfiniteEnergyEnded() const;
    void CanvasToCamera(bool onCamera);
    void Later(std::function<void()> answer) { _answers.push_back(std::move(answer)); }
    void Remove(Core::Modules::GUI::Window& window);
    std::uint32_t Stock(const Profile::PowerUpData& data) const;

    Platform::Ref<Platform::UI::Canvas> _canvas;
    Platform::Ref<HomeDesign::Ui_Menus::ShopMenu> _shop;
    Platform::Ref<Platform::SceneObject> _darkBg;
    Platform::Ref<Drawn::Match3StartMenu> _start;
    Platform::Ref<Drawn::PreMatch3AnimatedView> _cover;
    Platform::Ref<Drawn::Match3GameUi> _hud;
    Platform::Ref<Drawn::PowerUpPurchase> _purchase;
    std::unique_ptr<NoEnergyBinding> _noEnergyBinding;
    std::unique_ptr<EnergyReductionBinding> _reductionBinding;
    Platform::Ref<Drawn::Match3Win> _win;
    Platform::Ref<Drawn::Match3OutOfMoves> _outOfMoves;
    Platform::Ref<Drawn::PauseMenu> _pause;
    Platform::Ref<Drawn::ExitConfirmAfterMove> _exitConfirm;
    Platform::Ref<Drawn::HomeLevelWinning> _stageComplete;
    Platform::Ref<Drawn::OnlineMatch3Menu> _onlineMenu;
    Platform::Tween _startMenuClip;
    Core::Modules::GUI::WindowStack _stack;
    Platform::Ref<Economy::AdReceiverWindow> _adReceiver;
    std::deque<std::function<void()>> _answers;
    int _coverPasses = -1;  // UI passes seen since the display opened over the cover; -1: not waiting
    Platform::ScopedConnection _renderPass;
    Platform::ConnectionBag _wiring;
    bool _developerButtons = false;
};

}  // namespace Quillmoor::Match3::View
