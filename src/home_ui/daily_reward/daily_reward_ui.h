#pragma once
// The daily reward: a calendar of seven day cells tied to a short dialogue story. Once per local
// day by the server-synced clock the player claims the current day: the claim plays the story's
// next block, pays the day's earnings (an Energy earning gives that many minutes of infinite
// energy), moves one day on and locks until the next local midnight. After the seventh claim the
// next story starts at its first day. Missing days never reset the calendar; a separate streak
// counts consecutive days. All state lives in the profile's integer and time variables.
//   DailyRewardSettings  - the built-in asset "DailyRewardSettings/DailyRewardSetting"
//   DailyRewardUI        - the calendar window of the home UI hub
//   DailyRewardElementUI - one day cell
//   DailyRewardButton    - the home screen's button with the countdown

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ui/window.h"
#include "economy/shop/product.h"
#include "home_design/dialogue/dialogue_data.h"
#include "platform/scene/ref.h"
#include "platform/time/date_time.h"
#include "platform/time/time_span.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "platform/util/event.h"

namespace Quillmoor::Economy {
class EarningUI;
class EnergyModule;
}  // namespace Quillmoor::Economy
namespace Quillmoor::Core::Modules::Audio {
class AudioPlayer;
}
namespace Quillmoor::DialogueSystem {
class DlgManager;
class DlgUiController;
}  // namespace Quillmoor::DialogueSystem
namespace Quillmoor::Utilities {
class ParticleWrapper;
}
namespace Quillmoor::Profile {
class PlayerProfileV3;
}

namespace Quillmoor::HomeDesign::Ui_Menus {

using Core::Modules::GUI::Window;

struct DayReward {
    std::string RewardSprite;        // crate of a day not claimed yet (art path)
    std::string RewardSpriteOpened;  // crate of a claimed day
    std::vector<Payment::ProductEarning> Earnings;
};

struct DailyRewardSettings {
    static constexpr const char* RecordPath = "DailyRewardSettings/DailyRewardSetting";

    std::vector<DialogueSystem::SceneDialogueData> Stories;
    std::vector<DayReward> DailyRewards;

    // Nothing when the record is missing or not an object; stories, blocks, rewards and earnings
    // that do not read are left out.
    static std::optional<DailyRewardSettings> Load(const std::string& path = RecordPath);
    static std::optional<DailyRewardSettings> FromJsonText(const std::string& text);
};

// The profile keys of the calendar.
struct DailyRewardKeys {
    static constexpr const char* CurrentStoryActive = "CurrentStoryActive";
    static constexpr const char* CurrentStoryActiveDay = "CurrentStoryActiveDay";
    static constexpr const char* CanOpenTime = "CurrentStoryActiveDayCanOpenTime";
    static constexpr const char* DailyStreak = "DailyStreak";
    static constexpr const char* LastStreakDayTime = "LastStreakDayTime";
    static constexpr const char* DailyRewardsReceived = "DailyRewardsReceived";
    static constexpr const char* FirstTimeStreak = "DailyAwardFirstTimeStreak";
    static constexpr const char* FirstTimeGain = "DailyAwardFirstTimeGain";
};

// "1:03:04:05" with a day or more left, else "03:04:05"; "00:00:00" at zero or below.
std::string FormatDailyCountdown(Platform::TimeSpan left);

class DailyRewardElementUI : public Platform::Component {
public:
    DailyRewardElementUI() = default;
    DailyRewardElementUI(const DailyRewardElementUI& o)
        : Component(o),
          _dayText(o._dayText),
          _rewardCrateImage(o._rewardCrateImage),
          _rewardReceivedCheckmarkImage(o._rewardReceivedCheckmarkImage),
          _backImage(o._backImage),
          _activeDayMarker(o._activeDayMarker),
          _backSpriteSelected(o._backSpriteSelected),
          _backSpriteDeSelected(o._backSpriteDeSelected),
          _button(o._button) {}

    Platform::Ref<Platform::UI::TextLabel> _dayText;
    Platform::Ref<Platform::UI::Image> _rewardCrateImage;
    Platform::Ref<Platform::UI::Image> _rewardReceivedCheckmarkImage;
    Platform::Ref<Platform::UI::Image> _backImage;
    Platform::Ref<Platform::SceneObject> _activeDayMarker;
    std::shared_ptr<Platform::UI::UiSprite> _backSpriteSelected, _backSpriteDeSelected;
    Platform::Ref<Platform::UI::Button> _button;

    void Init(const DayReward* dailyReward, std::int32_t dayIndex, std::function<void(std::int32_t)> selected,
              bool opened, bool isSelected);
    void Opened(bool opened);
    void SetIsActiveDay(bool isActive);
    void SetIsSelected(bool isSelected);
    void Select();

    std::int32_t dayIndex() const { return _dayIndex; }
    bool IsOpenedShown() const;
    bool IsActiveDayShown() const;
    bool IsSelectedShown() const;

    void RemapRefs(const Platform::RefRemapper& r) override;

protected:
    void OnDestroy() override { _click.Disconnect(); }

private:
    const DayReward* _dailyReward = nullptr;
    std::function<void(std::int32_t)> _selected;
    std::int32_t _dayIndex = 0;
    Platform::ScopedConnection _click;
};

class DailyRewardUI : public Window {
public:
    DailyRewardUI();
    DailyRewardUI(const DailyRewardUI& o);
    ~DailyRewardUI() override;

    // A story block the calendar started, by name.
    Platform::Event<const std::string&> StoryBlockStarted;

    std::vector<Platform::Ref<DailyRewardElementUI>> _dailyRewardElementUis;
    Platform::Ref<Economy::EarningUI> _activePrizeEarningUI;
    Platform::Ref<Platform::UI::Image> _activeRewardImage;
    Platform::Ref<Platform::UI::Button> _receiveButton;
    Platform::Ref<Platform::UI::Button> _closeButton;
    Platform::Ref<Platform::SceneObject> _timeLeftGO;
    Platform::Ref<Platform::UI::TextLabel> _timeLeftToUnlockText;
    Platform::Ref<Utilities::ParticleWrapper> _giftBox;
    Platform::Ref<Utilities::ParticleWrapper> _confetti;

    void Init(std::shared_ptr<const DailyRewardSettings> dailyRewardSettings,
              DialogueSystem::DlgUiController* dlgUiController, Economy::EnergyModule* energyModule,
              Core::Modules::Audio::AudioPlayer* audioPlayer);
    using Window::Init;
    void Show();
    void DailyRewardSelected(std::int32_t index);
    void ReceiveReward();
    void CloseBTNPressed();
    void ShowVfx(std::function<void()> callBack);

    std::int32_t currentActiveStory() const { return _currentActiveStory; }
    std::int32_t currentActiveDay() const { return _currentActiveDay; }
    std::int32_t currentSelectedDay() const { return _currentSelectedDay; }
    bool currentActiveDayCanOpen() const { return _currentActiveDayCanOpen; }
    const DailyRewardSettings* settings() const { return _dailyRewardSettings.get(); }
    // How many times the countdown text was written (the once-a-second rule).
    int countdownWrites() const { return _countdownWrites; }

    static DailyRewardUI& Build(Platform::SceneObject& root);

    void RemapRefs(const Platform::RefRemapper& r) override;

protected:
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool IsValidDayIndex(std::int32_t index) const;
    void ClampCurrentActiveDay();
    std::int32_t GetDayElementCount() const;
    static Platform::TimeSpan GetClampedTimeLeftUtc(Platform::DateTime unlockUtc);
    static bool IsUnlockTimeReached(Platform::DateTime unlockUtc);
    static Platform::DateTime GetNextLocalDayStartUtc();
    static Platform::DateTime GetTrustedLocalTodayUtc();
    void SetTimeLeftText(Platform::TimeSpan left);
    void RestoreReceiveButtonState();
    static void TrySaveDailyRewardProfile();
    void PlayStoryBlock(const std::string& blockName);
    void PlayClip(const char* clip);
    void ShowEarnings(const DayReward& reward);
    DailyRewardElementUI* Cell(std::int32_t index) const;
    Platform::DateTime EnsureUnlockTime();

    std::int32_t _currentActiveStory = 0;
    std::int32_t _currentSelectedDay = 0;
    std::int32_t _currentActiveDay = 0;
    bool _currentActiveDayCanOpen = false;

    std::shared_ptr<const DailyRewardSettings> _dailyRewardSettings;
    Platform::Ref<DialogueSystem::DlgUiController> _dlgUiController;
    std::shared_ptr<Profile::PlayerProfileV3> _profileV3;
    Economy::EnergyModule* _energyModule = nullptr;
    Platform::Ref<Core::Modules::Audio::AudioPlayer> _audioPlayer;
    std::unique_ptr<DialogueSystem::DlgManager> _dlgManager;
    Platform::ScopedConnection _blockStarted;

    float _timerUiRefreshTimer = 0;
    bool _lastCanOpenState = false;
    int _countdownWrites = 0;
    Platform::ScopedConnection _receive, _close;
};

class DailyRewardButton : public Core::Modules::GUI::UiWidget {
public:
    static constexpr const char* ClaimCaption = "جایزه  روزانه";

    DailyRewardButton() = default;
    DailyRewardButton(const DailyRewardButton& o)
        : UiWidget(o), _dailyRewardBtn(o._dailyRewardBtn), _timeLeftToDailyText(o._timeLeftToDailyText) {}

    Platform::Event<> DailyRewardBtnClicked;
    Platform::Ref<Platform::UI::Button> _dailyRewardBtn;
    Platform::Ref<Platform::UI::TextLabel> _timeLeftToDailyText;

    virtual void OnSettingBtnClicked() { DailyRewardBtnClicked.Raise(); }

    // The button with its countdown under parent (a child named "DailyRewardBtn").
    static DailyRewardButton& Build(Platform::SceneObject& parent);

    void RemapRefs(const Platform::RefRemapper& r) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    bool TakeProfile();
    void CacheUnlockTime();

    std::shared_ptr<Profile::PlayerProfileV3> _profileV3;
    std::optional<Platform::DateTime> _canOpenDailyTimeUtc;
    float _timerUiRefreshTimer = 0;
    Platform::ScopedConnection _click;
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
