#pragma once
// Match3GameUi: the head-up display over the board: level number, moves left, one icon per goal
// (updated a second after each move, one update a frame), coupons, the in-game power-ups with
// their tutorial, and pause. Pause is usable only while the board waits for a swap and no
// tutorial runs; the back key asks for pause whatever the button's state. The goal icons' world
// positions are what QuestItemPosition answers, so collected pieces fly to them.

#include "core/ui/particle_wrapper.h"
#include "core/ui/window.h"
#include "match3/puzzle/i_level_windows.h"
#include "match3_view/windows/power_up_widgets.h"
#include "match3_view/windows/quest_view_generator.h"
#include "platform/render/camera.h"
#include "platform/ui/graphic.h"

#include <deque>
#include <map>
#include <vector>

namespace Quillmoor::Economy {
class Wallet;
}

namespace Quillmoor::Match3::View::Drawn {

class BoardView;

class Match3GameUi : public Core::Modules::GUI::Window, public View::IMatch3GameUi {
public:
    static constexpr const char* kCouponKey = "coupon";
    static constexpr float GoalLagSeconds = 1.0f;

    Platform::Event<> PauseBtnClicked;
    Platform::Event<std::int32_t> WinBtnClicked;
    Platform::Event<std::int32_t> LoseBtnClicked;

    Platform::Ref<Platform::SceneObject> _questTemplate;
    Platform::Ref<Platform::SceneObject> _questParent;
    Platform::Ref<Platform::SceneObject> _powerUpsParent;
    Platform::Ref<Platform::SceneObject> _powerUpParentHeader;
    std::vector<Platform::Ref<PowerUpButton>> _powerUpButtons;
    Platform::Ref<Platform::SceneObject> _coupons;
    Platform::Ref<Platform::UI::Image> _header;
    std::shared_ptr<Platform::UI::UiSprite> _normalLevelHeader, _hardLevelHeader;
    Platform::Ref<Platform::UI::Image> _Bg;
    std::shared_ptr<Platform::UI::UiSprite> _normalLevelBg, _hardLevelBg;
    Platform::Ref<Platform::UI::Button> _pauseButton, _winGame, _loseGame;
    Platform::Ref<Platform::UI::TextLabel> _remainingMoves, _totalCoupons, _levelNo;
    Platform::Ref<Utilities::ParticleWrapper> _addMovesEffect;
    std::vector<Platform::Ref<PowerUpTutorialGroup>> _powerUpTutorialGroups;

    // The camera tagged "match3_camera", found by Init.
    static Platform::Ref<Platform::Camera>& match3Camera();
    // The goal icons by name, with the coupon counter under "coupon"; shared by all instances.
    static QuestIconMap& QuestItems();

    static Match3GameUi& Build(Platform::SceneObject& parent, const std::vector<Profile::PowerUpData>& inGamePowerUps,
                               const std::vector<std::pair<Profile::PowerUpData, std::int32_t>>& tutorials);

    using Core::Modules::GUI::Window::Init;
    void Init(const BoardData& boardData, Profile::PlayerProfileV3* profile, bool randomLevel, std::int32_t extraMoves) override;
    void UpdateOnMatches(const MoveData& data) override;
    void AddMoves(std::int32_t extraMoves) override;
    void SelectPowerUp(const Profile::PowerUpData& data) override;
    void UnSelectPowerUp(const Profile::PowerUpData& data) override;
    void UsePowerUp(const Profile::PowerUpData& data) override;
    void EnableDebugPowerUps() override;
    void SetChallengeState(bool isChallengeAvailable);
    void Close() override;
    void OnBackBtnPressed() override;
    // The developer Win and Lose buttons are hidden unless a developer scene or flag asks for them;
    // `DeveloperButtonsForAll` is what a newly built display starts with.
    static bool& DeveloperButtonsForAll();
    void ShowDeveloperButtons(bool shown);
    bool DeveloperButtonsShown() const;
    void WinGame() { WinBtnClicked.Raise(700); }
    void LoseGame() { LoseBtnClicked.Raise(1); }

    // Tutorial sources report here: (started, step).
    void OnTutorialStateChanged(bool started, std::int32_t step);
    bool PauseInteractable() const;
    std::size_t PendingGoalUpdates() const { return _remainingTimes.size(); }
    // Recomputes the world positions the pieces fly to (each frame while open).
    void RefreshQuestPositions();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void RebindTutorialSources();
    void DropTutorialSources();
    void ApplyPauseRule();
    void SetUpPowerUpButtons(const BoardData& boardData);
    PowerUpButton* ButtonOf(const Profile::PowerUpData& data) const;

    Economy::Wallet* _wallet = nullptr;
    PuzzleQuestData _data;
    QuestViewGenerator _viewGenerator;
    bool _swapStateAllowsPause = false;
    bool _tutorialBlockingPause = false;
    std::int32_t _activeTutorialBlockCount = 0;
    Platform::Ref<BoardView> _subscribedBoardView;
    std::deque<float> _remainingTimes;
    std::deque<MoveData> _remainingMoveDatas;
    std::map<std::string, Platform::Vector3> _positions;
    Platform::ConnectionBag _tutorialSources;
    Platform::ConnectionBag _swapState;
    Platform::ConnectionBag _powerUpConnections;
    Platform::ScopedConnection _pause;
    Platform::ConnectionBag _devButtons;
};

}  // namespace Quillmoor::Match3::View::Drawn
