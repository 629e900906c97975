/*
 * Declares a card component that is used in a fixed order: Init first, then SetState for a career
 * room or SetEventInfo for a challenge, after which Update carries the work on. Results leave
 * through three events, so the card itself neither loads a room nor opens a shop. Tasks and
 * optional flags kept in the private fields link a request made in one frame with its answer in a
 * later one.
 */
#pragma once
// One card of the stage list: the room's photo, titles, decoration progress and one enter button
// that first downloads the room's remote content (keyed by its address) with a bar and a
// percentage, then enters it. A challenge card also shows its event's state and countdown and a
// button that reopens an expired event for gems. The size query, the state that waits for it and
// the download are polled each frame, so a card destroyed meanwhile leaves nothing behind.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/tasks/task.h"
#include "platform/time/time_span.h"
#include "platform/tween/tween.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "platform/util/event.h"
#include "profile/game_data.h"
#include "profile/game_state.h"

namespace Quillmoor::Core::AssetStreaming {
// Forward declarations are enough here, as the header only holds pointers and references to these
// types.
class AssetLoader;
}
namespace Quillmoor::Profile {
class PlayerProfileV3;
}
namespace Quillmoor::HomeDesign {
struct ChallengeEventData;
class ChallengeModule;
}  // namespace Quillmoor::HomeDesign

namespace Quillmoor::HomeDesign::Ui_Menus {

class StagePrizeProgressUI;
class LuxuryRating;

namespace StageWidgetTexts {
inline constexpr const char* Enter = "ورود";
inline constexpr const char* Get = "دریافت";
inline constexpr const char* Locked = "قفل";
inline constexpr const char* Loading = "در حال بارگزاری";
inline constexpr const char* Downloading = "در حال دریافت";
// Starts with a line break, so the unit stands below the number that SetSizeText puts before it.
inline constexpr const char* Megabytes = "\n مگابایت";
inline constexpr const char* UnknownSize = "—\n مگابایت";
inline constexpr const char* Completed = "چالش با موفقیت انجام شد";
inline constexpr const char* UntilStart = " تا آغاز چالش";
inline constexpr const char* UntilEnd = " تا پایان چالش";
inline constexpr const char* AlertSender = "LevelSelector";
inline constexpr const char* AlertHeader = "توجه";
extern const char* const DownloadAlert;
}  // namespace StageWidgetTexts

class StageWidget : public Platform::Component {
public:
    // Locked ignores clicks, Open offers the download, Downloading ignores clicks until an
    // outcome, and Ready enters on a click.
    enum class EStageWidgetState { Locked = 0, Open = 1, Downloading = 2, Ready = 3 };

    Platform::Event<const Profile::StageData&> EnterButtonClicked;
    // Raised after the gems are paid and the new deadline is stored.
    Platform::Event<const Profile::StageData&> ReOpenEventConfirmed;
    Platform::Event<> NotEnoughGem;
    Profile::StageData Data;

    // Build fills these, and the methods test each one before use.
    Platform::Ref<Platform::UI::Image> _stagePhoto, _enterBtnDeactive, _downloadBar;
    Platform::Ref<Platform::SceneObject> _downloadSize, _levelCompleteText, _levelExpiredText, _levelLocked;
    Platform::Ref<Platform::SceneObject> _normalPanel, _normalHeader, _challengePreload, _eventHeader;
    Platform::Ref<Platform::SceneObject> _challengeTimerGroup;
    Platform::Ref<Platform::UI::TextLabel> _title, _description, _eventTitle, _reOpenPriceText,
        _downloadSizeText;
    Platform::Ref<Platform::UI::TextLabel> _challengeTimer, _downloadPercent, _enterBtnText;
    Platform::Ref<Platform::UI::Button> _enterBtn, _reOpenChallengeBtn;
    Platform::Ref<StagePrizeProgressUI> _progressBar;
    Platform::Ref<LuxuryRating> _luxuryRating;

    // Upper limit for one whole download, compared with the summed deltaTime.
    float _downloadTimeOutDuration = 600;
    // Megabytes per unit of time assumed for the bar's movement; it paces the display and not the
    // transfer.
    float _downloadSpeed = 2.5f;

    void Init(const Profile::StageData& data, Core::AssetStreaming::AssetLoader* loader,
              const Profile::GameData* gameData);
    void SetState(const Profile::StageState* state);
    // Applied once the size query has answered.
    void SetState(bool isOpen, bool isCompleted, bool isExpired);
    // Returns false when the card was hidden, either because the event doesn't match it or because
    // the player has no part in it.
    bool SetEventInfo(Profile::PlayerProfileV3* profile, ChallengeModule* module,
                      std::shared_ptr<ChallengeEventData> event);
    void OnEnterButtonClicked();
    void EnterLevel();
    void DownloadLevel();
    // A negative fraction reports failure; the byte count isn't used.
    void OnProgress(float fraction, std::int64_t bytes);
    void DownloadFinished(bool success);
    void OnReopenClicked();
    void LevelCompleted(std::function<void()> onDone);
    void TimeToStartChallenge();
    void TimeToEndChallenge();
    static std::string TextFormatter(Platform::TimeSpan span);
    void SetProgressBar();
    void SetLuxuryRating();
    void ShowDownloadErrorAlert();

    EStageWidgetState State() const { return _stageWidgetState; }
    const std::string& LoadKey() const { return _loadKey; }
    // The target is the progress reported by the loader, while the shown value trails behind it at
    // the bar's speed.
    float DownloadProgressTarget() const { return _downloadProgressTarget; }
    float DownloadProgressShown() const { return _downloadProgressPercent; }
    float DownloadBarSpeed() const { return _downloadProgressBarSpeed; }
    float DownloadSizeAmount() const { return _downloadSizeAmount; }
    bool Shown() const;
    // Borrowed from the profile, and null until SetEventInfo has supplied one.
    const Profile::GameState* ProfileState() const;

    // A card drawn in code at width × height (the stage list's template).
    static StageWidget& Build(Platform::SceneObject& o, Platform::Vector2 size);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

private:
    enum class Countdown { None, ToStart, ToEnd };
    void StartSizeQuery();
    bool SizeQueryBroken() const;
    bool SizeQueryDone() const;
    std::int64_t SizeResult() const;
    void ApplyState();
    void SetEnterAvailable(bool on);
    void SetCaption(const char* text);
    void Show(Platform::Ref<Platform::SceneObject>& o, bool on);
    void SetSizeText(std::int64_t size);
    void StartTimer(Countdown which);
    void StopTimer();
    void HandleEnterAnswer();

    // Not owned: the card never deletes the loader, the module or the profile, so they must
    // outlive its use of them.
    Core::AssetStreaming::AssetLoader* _assetLoader = nullptr;
    std::shared_ptr<ChallengeEventData> _challenge;
    ChallengeModule* _module = nullptr;
    std::optional<Profile::GameData> _gameData;
    std::optional<Profile::StageState> _state;
    EStageWidgetState _stageWidgetState = EStageWidgetState::Locked;
    // Both run from 0 to 1, although the second one is named a percentage.
    float _downloadProgressTarget = 0, _downloadProgressPercent = 0;
    float _downloadTimeOutTimer = 0;
    Platform::Task<std::int64_t> downloadSizeAsync;
    Platform::Task<bool> _activeDownloadTask;
    // Set by whichever comes first, the task's end, a failure callback or the time limit, so one
    // attempt reports a single outcome.
    bool _downloadOutcomeHandled = false;
    std::string _loadKey;
    bool _isOpen = false;
    // The share still to fetch after the first progress report, used as the divisor for the
    // target.
    float _entireFraction = 1;
    Profile::PlayerProfileV3* _profile = nullptr;
    float _firstProgressAmount = -1;
    float _downloadSizeAmount = 2.5f;
    float _downloadProgressBarSpeed = 1;
    // Open, completed and expired, in that order, waiting for the size answer. Empty means there
    // is nothing to apply.
    std::optional<std::array<bool, 3>> _pendingFlags;
    // A click is waiting for its size answer.
    bool _enterPending = false;
    Countdown _countdown = Countdown::None;
    float _countdownElapsed = 0;
    // Holds the click subscriptions from OnEnable so they can be dropped together.
    Platform::ConnectionBag _buttons;
    Platform::Tween _completeTween;
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
