/*
 * Declares the series' plain data, its small scene components and the window that ties them
 * together. LuxurySourceData describes the level sets and active days, while LuxurySourceState
 * holds a player's progress, so one description can serve with many states. The window is the
 * centre: it holds the data by shared pointer, refers to the row items, failure marks, tutorial
 * and info window, and offers events for its start, refresh and close actions. Its private state
 * begins empty, so it has to be filled before State() is read.
 */
#pragma once
// The luxury challenge: a weekly series of match-3 levels on set days. A level set chosen by the
// player's progress offers its levels in order, a won level may pay a prize, three lost attempts
// close the series for the period, and a countdown shows the time left in the active days or the
// time to the next. Notifications announce a period and warn three hours before its end. The
// window holds all the rules and its progress lives in the profile's variables; no screen of the
// game opens it yet or reports level results to it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ui/window.h"
#include "home_design/ui/standin_home_ui_records.h"
#include "platform/device/local_notifications.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/time/date_time.h"
#include "platform/tween/tween.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "platform/util/event.h"

namespace Quillmoor::Match3 {
// A declaration is enough because boards appear here only behind shared_ptr. Code that reads a
// board's fields needs the full type.
struct BoardData;
}
namespace Quillmoor::Profile {
class PlayerProfileV3;
class ProfileModule;
}  // namespace Quillmoor::Profile

namespace Quillmoor::HomeDesign::LuxuryFurniture {

struct LuxurySourceReward {
    std::int32_t levelIndex = 0;
    ProductEarning prizeEarning;
};

struct Match3LevelSet {
    std::int32_t LevelSetIndex = 0;
    // The range is half open: with MinLevel 10 and MaxLevel 20 the set covers 10 to 19, so the
    // next set can start at 20 with neither gap nor overlap.
    std::int32_t MinLevel = 0;  // inclusive
    std::int32_t MaxLevel = 0;  // exclusive
    // Copying a set copies the pointers, not the boards, so a change to a board shows in each copy
    // of the set.
    std::vector<std::shared_ptr<Match3::BoardData>> SelectedLevels;
    std::vector<LuxurySourceReward> RewardsList;
};

struct LuxurySourceData {
    std::vector<Match3LevelSet> LevelSets;
    std::vector<Platform::DayOfWeek> ActiveDaysOfTheWeek;
};

struct LuxurySourceState {
    // Index 0 is a valid position, so -1 marks that there is no set yet. LastLevelWonIndex starts
    // at -1 for the same reason: a fresh state must differ from one where level 0 was won.
    std::int32_t ActiveLevelSetIndex = -1;
    std::int32_t FailureCount = 0;
    std::int32_t LastLevelWonIndex = -1;
    Platform::DateTime LastTimeWasActive;
};

}  // namespace Quillmoor::HomeDesign::LuxuryFurniture

// The window's parts have no namespace.
class FailureIndicator : public Quillmoor::Platform::Component {
public:
    Quillmoor::Platform::Ref<Quillmoor::Platform::SceneObject> _failed;
    void SetState(bool failed);
};

class LuxuryMLevelItem : public Quillmoor::Platform::Component {
public:
    Quillmoor::Platform::Ref<Quillmoor::Platform::SceneObject> _isOpen, _reward, _checkMark;
    Quillmoor::Platform::Ref<Quillmoor::Platform::UI::TextLabel> _prizeAmountText;
    Quillmoor::Platform::Ref<Quillmoor::Platform::UI::Image> _prizeCheckMark;
    // The amount is unsigned, so a negative argument would wrap: -1 would arrive as 4294967295.
    void SetState(int itemIndex, int lastLevelWonIndex, std::uint32_t prizeAmount);
    void UnFillLastLevelWon();
    void PlayTick();

protected:
    // Stops the tick with its item, so the tween isn't left running for a destroyed component.
    void OnDestroy() override { _tick.Kill(); }

private:
    Quillmoor::Platform::Tween _tick;
};

class LuxuryInfoWindow : public Quillmoor::Core::Modules::GUI::Window {
public:
    Quillmoor::Platform::Ref<Quillmoor::Platform::UI::Button> _closeBtn;

protected:
    void Awake() override;
    void OnDestroy() override { _close.Disconnect(); }

private:
    Quillmoor::Platform::Connection _close;
};

class LuxuryTutorialStep : public Quillmoor::Platform::Component {
public:
    Quillmoor::Platform::Vector2 _dlgPos{};
    std::string _tutDialogue;
    // Returns a reference into the step, valid only while the step lives. Copy the text to keep it
    // longer.
    const std::string& GetDlg() const { return _tutDialogue; }
    Quillmoor::Platform::Vector2 GetPos() const { return _dlgPos; }
};

class LuxuryTutorial : public Quillmoor::Platform::Component {
public:
    std::vector<Quillmoor::Platform::Ref<LuxuryTutorialStep>> _steps;
    Quillmoor::Platform::Ref<Quillmoor::Platform::UI::Button> _dialogueOk;
    Quillmoor::Platform::Ref<Quillmoor::Platform::UI::RectTransform> _dlgBox;
    Quillmoor::Platform::Ref<Quillmoor::Platform::UI::TextLabel> _tutDlgText;
    // Starts one before the first index of _steps, so it can't be taken for step 0.
    int lastStartedStep = -1;

    void Init(Quillmoor::Profile::PlayerProfileV3* profile);
    void Show();

protected:
    void OnEnable() override;
    // Disabling drops the OK click only. A box movement in progress is left alone until OnDestroy
    // kills it.
    void OnDisable() override { _ok.Disconnect(); }
    void OnDestroy() override { _move.Kill(); }

private:
    // A plain pointer that owns nothing: the profile has to outlive its use here.
    Quillmoor::Profile::PlayerProfileV3* _profile = nullptr;
    Quillmoor::Platform::Connection _ok;
    Quillmoor::Platform::Tween _move;
};

namespace Quillmoor::HomeDesign::LuxuryFurniture {

namespace LuxuryTexts {
inline constexpr const char* NextChallenge = " زمان تا شروع چالش بعدی:";
inline constexpr const char* TimeLeft = "زمان باقی‌مانده:";
inline constexpr const char* NotificationTitle = "چالش خانه‌های لوکس";
// These two are only declared here and need one definition in a source file, unlike the inline
// constants above, whose values the header itself supplies.
extern const char* const StartNotification;
extern const char* const ExpireNotification;
}  // namespace LuxuryTexts

class LuxurySourceUi : public Core::Modules::GUI::Window {
public:
    // Subscribers receive shared ownership of the board, so one that stores the pointer can keep
    // the board after the window is gone.
    Platform::Event<std::shared_ptr<Match3::BoardData>> OnStartBtnClicked;
    Platform::Event<> OnRefBtnClicked;
    Platform::Event<> CloseBtnClicked;

    Platform::Ref<Platform::UI::Button> _startBtn, _refBtn, _infoBtn, _closeBtn;
    std::vector<Platform::Ref<FailureIndicator>> _failureIndicators;
    std::vector<Platform::Ref<LuxuryMLevelItem>> _mLevelCheckMarks;
    std::shared_ptr<LuxurySourceData> _data;
    Platform::Ref<Platform::UI::TextLabel> _timerText, _timerHeader;
    Platform::Ref<LuxuryTutorial> _tutorial;
    Platform::Ref<LuxuryInfoWindow> _luxuryInfoWindow;

    using Window::Init;
    // Declaring this overload would hide the base class's Init from name lookup. The
    // using-declaration above keeps both callable.
    void Init(Profile::PlayerProfileV3* profile, Profile::ProfileModule* profileModule);
    void Open() override;
    void Close() override;
    void StartBtnClicked();
    void RefBtnClicked();
    void OnCloseBtnClicked();
    void InfoBtnClicked();
    void SetState();
    void GetState();
    void Match3Result(bool moved, bool won);
    void ResetLuxuryProfile(Platform::DateTime unused);
    void RedrawUi(Platform::DateTime time);
    void SetTimerText();
    Platform::TimeSpan GetTimeToExpiry(Platform::DateTime t) const;
    Platform::TimeSpan GetTimeToStart(Platform::DateTime t) const;
    static std::string TextFormatter(Platform::TimeSpan span);

    // Requires _state to hold a value, since dereferencing an empty optional is undefined
    // behaviour.
    const LuxurySourceState& State() const { return *_state; }
    bool StartEnabled() const { return _startEnabled; }
    Platform::DateTime OpenTime() const { return _openTime; }
    // Sets the time and its flag together: a time stored without the flag would still count as not
    // initialised.
    void SetOpenTimeForTests(Platform::DateTime t) {
        _openTime = t;
        _isTimeInitialized = true;
    }

protected:
    void Awake() override;
    void OnOpened() override;
    void Update() override;
    void OnDestroy() override;

private:
    bool IsActiveDay(Platform::DateTime t) const;
    const Match3LevelSet* ActiveSet() const;
    int LevelCount() const;
    void DrawAndOpen(Platform::DateTime time);
    void CancelNotification(const char* variable);
    void Schedule(const char* variable, const char* body, Platform::TimeSpan fromNow);

    // An empty optional means that no state exists yet, which differs from a default state with no
    // failures and no wins.
    std::optional<LuxurySourceState> _state;
    // Shares ownership, so the chosen board stays alive even if the level set that supplied it is
    // replaced.
    std::shared_ptr<Match3::BoardData> _currentMatch3LevelToPlay;
    Profile::PlayerProfileV3* _profile = nullptr;
    Platform::DateTime _openTime;
    bool _isTimeInitialized = false;
    bool _justWon = false;
    bool _startEnabled = false;
    bool _timerRunning = false;
    double _timerElapsed = 0;
    Notifications::NotificationManager _notifications;
    Platform::ConnectionBag _buttons;
};

}  // namespace Quillmoor::HomeDesign::LuxuryFurniture
