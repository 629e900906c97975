#pragma once
// GameUiManager: the root window of the home scene and the one place every home window is reached
// through. Set-up fetches each modal window once (HubWindows) and hands the wiring to one router
// per subsystem (home_ui/routers/: shop, level, meta, social, dialogue, online, chat), each with
// its own handlers, state and subscriptions. The hub keeps the back-key window stack, routes the
// message box by its tag, dims the screen behind windows (the shared cover with the loading icon)
// and answers the home game, the stage and the puzzle controller by passing each call to the
// router of its subsystem.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/startup/startup_scene_parts.h"
#include "core/ui/window.h"
#include "core/ui/window_stack.h"
#include "economy/ad_receiver_window.h"
#include "economy/energy/energy_windows.h"
#include "home_design/challenge_module.h"
#include "home_design/dialogue/dlg_manager.h"
#include "home_design/ui/home_ui_hub.h"
#include "home_design/ui/standin_home_ui_records.h"
#include "home_design/ui/home_windows.h"
#include "home_ui/standin_chat_application_service.h"
#include "home_ui/hub_windows.h"
#include "home_ui/standin_online_overlay_host.h"
#include "home_ui/routers/hub_router.h"
#include "home_ui/windows/blueprint_controller.h"
#include "home_ui/windows/coins_animator.h"
#include "home_ui/windows/exit_game.h"
#include "home_ui/windows/game_ui_background.h"
#include "home_ui/windows/standin_home_windows.h"
#include "home_ui/windows/standin_level_shop_windows.h"
#include "match3/puzzle/i_level_windows.h"
#include "match3_view/energy_window_bindings.h"
#include "match3_view/windows/match3_game_ui.h"
#include "match3_view/windows/match3_out_of_moves.h"
#include "match3_view/windows/match3_start_menu.h"
#include "match3_view/windows/match3_win.h"
#include "match3_view/windows/online_match3_menu.h"
#include "match3_view/windows/pause_menu.h"
#include "match3_view/windows/power_up_widgets.h"
#include "match3_view/windows/pre_match3_animated_view.h"
#include "platform/scene/ref.h"
#include "platform/tasks/routine.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text_label.h"
#include "platform/util/event.h"

namespace Quillmoor::Profile {
class PlayerProfileV3;
}

namespace Quillmoor::HomeDesign::Ui_Menus {

using Core::Modules::GUI::UiWidget;
using Core::Modules::GUI::Window;

class ShopRouter;
class LevelRouter;
class MetaRouter;
class SocialRouter;
class DialogueRouter;
class OnlineRouter;
class ChatRouter;

// What the owners handed the hub and the state its routers share.
struct HubState {
    const Profile::GameData* _gameData = nullptr;
    std::vector<Profile::StageData> _stageDataList;
    Platform::Ref<Core::Modules::Audio::AudioPlayer> _audioPlayer;
    Core::AssetStreaming::AssetLoader* _assetLoader = nullptr;
    Profile::PlayerProfileV3* _profile = nullptr;
    Economy::Wallet* _wallet = nullptr;
    Economy::EnergyModule* _energyModule = nullptr;
    ChallengeModule* _challengeModule = nullptr;
    // The room's own tutorial: it goes with the room's scene at a stage change.
    Platform::Ref<TutorialSegment> _tutorialSegment;

    bool _isMatch3Open = false;
    bool _onlineMatch3UiActive = false;
    bool _suppressSceneUiIconReplay = false;
    std::optional<SocialActionData> _instagramConfig;
    std::shared_ptr<ChallengeEventData> _activeChallengeEvent;
};

class GameUiManager : public Window,
                      public HubWindows,
                      private HubState,
                      public HomeUiHub,
                      public Match3::View::IGameUiManager,
                      public Match3::View::Drawn::CoverHost {
public:
    static constexpr std::string_view PrototypeName = "GameUiManager";
    static constexpr float DarkBgAlpha = 0.55f;
    static constexpr float DarkBgFadeSeconds = 0.2f;
    static constexpr std::string_view NullProfileError =
        "❌ ارور خطرناک: پروفایلی که از طرف کنترلر به GameUiManager.SetProfile فرستاده شده کاملاً خالی (null) "
        "است! "
        "مشکل در لود دیتای بازیکن است.";
    static constexpr std::string_view ProfileSetText = "✅ پروفایل با موفقیت به GameUiManager داده شد.";

    GameUiManager();
    GameUiManager(const GameUiManager& o);
    ~GameUiManager() override;

    // ---- set in the scene ----
    std::vector<Platform::Ref<Platform::UI::Image>> _darkBackground;
    Platform::Ref<Platform::SceneObject> _loadingIcon;
    Platform::Ref<Platform::SceneObject> _onlineMatch3RootPrefab;

    // ---- the routers, one per subsystem ----
    // The router of type R (each is registered in AddRouters).
    template <typename R>
    R& Router() const {
        for (const auto& router : _routers)
            if (auto* found = dynamic_cast<R*>(router.get())) return *found;
        throw std::logic_error("GameUiManager: no such router");
    }

    // Same value as the hub's own flag, for the icon layer.
    static bool IsSceneUiIconReplaySuppressed() { return SuppressedFlag(); }
    bool eventPopUpShown = false;

    // ---- the window framework ----
    void Init() override;

    // ---- from the owners ----
    void SetData(const Profile::GameData* gameData, const std::vector<Profile::StageData>& stageDataList,
                 Core::Modules::Audio::AudioPlayer* audioPlayer,
                 Core::AssetStreaming::AssetLoader* loader) override;
    void SetProfile(Profile::PlayerProfileV3* profile) override;
    void SetState(Profile::PlayerProfileV3* profile, ChallengeModule* challengeModule,
                  Economy::EnergyModule* energyModule, TutorialSegment* tutorialSegment,
                  const std::vector<SocialActionData>* socialData, bool randomMatch3Level) override;
    void SetSoundSetting(bool music, bool sfx);
    void SetBlueprintImage(std::shared_ptr<Platform::UI::UiSprite> sprite) override;
    void BindGameplayCamera(Platform::Camera* camera) override;

    // ---- home return and the shared cover ----
    void OpenSceneUiController() override;
    void OpenHomeEditorCanvas() override;
    void OpenDarkBg(std::int32_t index) override;
    void CloseDarkBg(std::int32_t index) override;
    void SuppressSceneUiIconReplay() override;
    void SetLoadingIconShown(bool shown);
    void PlayClip(std::string_view clip, float delay = 0);

    // ---- back key, window stack and message box ----
    void PushTopMostWindow(Window& window);
    void PopTopMostWindow() override;
    void CloseTopMostWindow();
    void OpenAlertBox(std::int32_t index) override;
    void ResetAlertBoxSortingOrder();
    void AlertBox_Closed(const std::string& tag);
    void AlertBox_OKBtnClicked(const std::string& tag);
    void ExitGame_ResumeGame();
    std::size_t openWindowCount() const { return _openWindows.size(); }
    Window* TopMostWindow() const { return _openWindows.Top(); }

    // ---- HomeUiHub ----
    Controllers::AlertBox* GetAlertBox() const override { return AlertBox.Get(); }
    HomeDesign::DlgUiController* GetDlgUiController() const override { return DlgUiController.Get(); }
    LevelSelectionCanvas* GetLevelSelection() const override { return LevelSelection.Get(); }
    HomeDesign::HomeEditorCanvas* GetHomeEditorCanvas() const override { return HomeEditorCanvas.Get(); }
    Window* FindWindow(std::string_view propertyName) const override;

    // ---- the puzzle controller's view (the level router answers) ----
    void CloseHomeLayers() override;
    void OpenMach3StartMenu(const Match3::BoardData& board, bool isRandomLevel) override;
    void StartMatch3Game(const Match3::PuzzleQuestData& quest) override;
    void OpenMatch3Game(const Match3::BoardData& board, bool isRandomLevel, std::int32_t extraMoves) override;
    void OpenMatch3OutOfMoves() override;
    void OpenMatch3Win(std::uint32_t coins, std::uint32_t levelReward, std::uint32_t coupons,
                       bool isRandomLevel, std::uint32_t gemsForVideo,
                       Profile::PlayerProfileV3* profile) override;
    void OpenNoEnergy() override;
    void OpenExitConfirmation() override;
    void OpenShopMenu(const std::string& source) override;
    void ConfirmCloseMatch3Game() override;
    void EndMatch3GameplayUi(bool closeHud) override;
    void PreloadVideoAd(Match3::View::EAdZone zone) override;
    void OpenLevelSelection(const std::string& menuOption) override;
    void HomeLevelCompleted(const std::string& option, const std::string& stageTitle) override;
    void ShowCollectedCoins(std::uint32_t coinsWon, std::uint32_t couponsWon, std::function<void()> onDone) override;
    std::shared_ptr<Platform::UI::UiSprite> CaptureGameplayBackgroundForTransition() override;
    std::shared_ptr<Platform::UI::UiSprite> ApplyRandomBackgroundSprite() override;

    // ---- the owners' data and the state the routers share ----
    bool isMatch3Open() const { return _isMatch3Open; }
    void SetMatch3Open(bool open) { _isMatch3Open = open; }
    bool isOnlineMatch3UiActive() const { return _onlineMatch3UiActive; }
    void SetOnlineMatch3UiActive(bool active) { _onlineMatch3UiActive = active; }
    const ChallengeEventData* activeChallengeEvent() const { return _activeChallengeEvent.get(); }
    const SocialActionData* instagramConfig() const {
        return _instagramConfig ? &*_instagramConfig : nullptr;
    }
    Profile::PlayerProfileV3* profile() const { return _profile; }
    // The hub's subscriptions and every router's.
    std::size_t subscriptionCount() const;
    // Property names in the order Init fetched them.
    const std::vector<std::string>& fetchOrder() const { return _fetchOrder; }

    // ---- shop, rewarded videos and coins (the shop router answers) ----
    void AdRewardReceived(std::int32_t sessionId) override;
    void ClearActiveAdReceiver() override;
    void ShowVideoAdUnavailable(const std::string& message) override;
    void ShowInsufficientCoins() override;
    void ShowPurchaseFailed(const std::string& message) override;

    // ---- the playing stage's calls (the meta, social and online routers answer) ----
    void CloseSceneUiController() override;
    void StartRandomLevelTutorial() override;
    void RefreshConnectivityGatedButtons() override;
    void SetIfItsAChallengeLevel(bool isChallenge) override;
    void CloseCoinsAnimator() override;
    bool HasMyProfileMenu() const override { return MyProfileMenu.Get() != nullptr; }
    void MyProfileSaveFailed(const std::string& message) override;
    void MyProfileSaveSucceeded(Profile::PlayerProfileV3* profile) override;
    void OpenRateUsMenu() override;
    void CloseOnlineMatch3Ui() override;

    // Reset point of the hub's statics (tests).
    static void ResetStatics() { SuppressedFlag() = false; }

    // The hub with its backdrops and every modal window (inactive) under `root`; `skip` names
    // property names left out (tests of missing windows).
    static void BuildPrototype(Platform::SceneObject& root);
    static void BuildPrototypeWithout(Platform::SceneObject& root, const std::vector<std::string>& skip);

    void RemapRefs(const Platform::RefRemapper& r) override;

protected:
    void Update() override;
    void OnDestroy() override;

private:
    friend class ShopRouter;
    friend class LevelRouter;
    friend class MetaRouter;
    friend class SocialRouter;
    friend class DialogueRouter;
    friend class OnlineRouter;
    friend class ChatRouter;

    static bool& SuppressedFlag() {
        static bool suppressed = false;
        return suppressed;
    }
    template <typename T>
    void Fetch(Platform::Ref<T>& slot, std::string_view name);
    template <typename T>
    void FetchOptional(Platform::Ref<T>& slot);
    template <typename... Args, typename F>
    void Listen(Platform::Event<Args...>& event, F handler);
    template <typename R>
    void AddRouter() {
        _routers.push_back(std::make_unique<R>(*this));
    }
    void AddRouters();

    Core::Modules::GUI::WindowStack _openWindows;
    std::vector<std::unique_ptr<HubRouter>> _routers;

    std::unique_ptr<Match3::View::NoEnergyBinding> _noEnergyBinding;
    std::unique_ptr<Match3::View::EnergyReductionBinding> _energyReductionBinding;

    // Goes false when the hub leaves, for work that outlives a call (the pre-level cover).
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);

    // The hub's own subscriptions: the message box and the quit window.
    Platform::ConnectionBag _subscriptions;
    std::vector<std::string> _fetchOrder;
    bool _initialized = false;
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
