/*
 * Runs the daily reward calendar and the home button that counts down to it. Progress lives in the
 * player's profile as integer and time variables: the story, the day in it, the unlock time, the
 * streak and some records. Show reads these and paints the window, ReceiveReward checks them
 * again, pays, advances and saves, then calls Show once more when the effects end, and Update
 * follows the unlock time in between. The window needs its settings from Init before Show can fill
 * any day. The home button reads the same unlock time but never claims anything itself.
 */
#include "home_ui/daily_reward/daily_reward_ui.h"

#include <algorithm>
#include <cstdio>

#include "core/audio/audio_player.h"
#include "core/startup/startup_art.h"
#include "core/ui/particle_wrapper.h"
#include "economy/earning_ui.h"
#include "economy/energy/energy_module.h"
#include "economy/wallet.h"
#include "home_design/dialogue/dlg_manager.h"
#include "home_design/dialogue/dlg_views.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time.h"
#include "platform/util/diag.h"
#include "profile/player_profile.h"
#include "profile/profile_module.h"
#include "server/hub/nakama_server_time.h"
#include "server/cloud/server_data_sender.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

using namespace Platform;
using Controllers::StartupArt;
using Nakama::NakamaServerTime;
using Profile::PlayerProfileV3;

namespace {

constexpr std::string_view Category = "DailyReward";

// Returns null while there is no sender or no profile module, so callers must test the result
// before using it.
std::shared_ptr<PlayerProfileV3> SenderProfile() {
    auto* sender = Server::ServerDataSender::Instance();
    if (!sender || !sender->ProfileModule) return nullptr;
    return sender->ProfileModule->GetLatestActiveProfile();
}

// The profile's map is optional. It is created on first use, and the reference returned leads into
// the profile, so writes through it are what a later save stores.
Profile::IntVariableMap& Ints(PlayerProfileV3& p) {
    if (!p.IntVariables) p.IntVariables = Profile::IntVariableMap{};
    return *p.IntVariables;
}

Profile::TimeVariableMap& Times(PlayerProfileV3& p) {
    if (!p.TimeVariable) p.TimeVariable = Profile::TimeVariableMap{};
    return *p.TimeVariable;
}

// The value, created as `value` when absent.
std::int32_t& EnsureInt(PlayerProfileV3& p, const char* key, std::int32_t value) {
    // try_emplace leaves an existing value untouched, so the default counts only for a key that is
    // absent. The reference lets callers change the stored value directly.
    return Ints(p).try_emplace(key, value).first->second;
}

bool HasInt(PlayerProfileV3& p, const char* key) { return Ints(p).count(key) != 0; }

// Unlike EnsureTime, this adds no entry: a missing key comes back as nullopt.
std::optional<DateTime> ReadTime(PlayerProfileV3& p, const char* key) {
    auto& times = Times(p);
    auto it = times.find(key);
    if (it == times.end()) return std::nullopt;
    return NakamaServerTime::EnsureUtc(it->second);
}

// A missing time is stored as the present moment. For the unlock time this means that a player
// without one can claim at once.
DateTime EnsureTime(PlayerProfileV3& p, const char* key) {
    auto& times = Times(p);
    auto it = times.find(key);
    if (it == times.end()) it = times.emplace(key, NakamaServerTime::UtcNow()).first;
    return NakamaServerTime::EnsureUtc(it->second);
}

// Reads one prize, or nullopt if a part is missing or has the wrong type. The currency may be
// given as a name or as its number.
template <typename Json>
std::optional<Payment::ProductEarning> ReadEarning(const Json& j) {
    if (!j.is_object()) return std::nullopt;
    Payment::ProductEarning e;
    auto c = j.find("CurrencyToGet");
    if (c == j.end()) return std::nullopt;
    if (c->is_string()) {
        auto parsed = Economy::ParseCurrencyName(c->template get<std::string>());
        if (!parsed) return std::nullopt;
        e.CurrencyToGet = *parsed;
    } else if (c->is_number_integer()) {
        e.CurrencyToGet = static_cast<Economy::CurrencyName>(c->template get<std::int32_t>());
    } else {
        return std::nullopt;
    }
    auto a = j.find("AmountToGet");
    // A negative or fractional amount is not an unsigned number in the parsed JSON, so the whole
    // prize is dropped.
    if (a == j.end() || !a->is_number_unsigned()) return std::nullopt;
    // Caps large amounts instead of letting them wrap: 5000000000 becomes 4294967295.
    e.AmountToGet = static_cast<std::uint32_t>(std::min<std::uint64_t>(a->template get<std::uint64_t>(), UINT32_MAX));
    return e;
}

}  // namespace

// ---- settings ----

std::optional<DailyRewardSettings> DailyRewardSettings::Load(const std::string& path) {
    auto text = Resources::TryLoadText(path);
    if (!text) return std::nullopt;
    return FromJsonText(*text);
}

// Gives nullopt only when the text does not parse or its root is not an object. Missing or
// mistyped sections leave their list empty, and bad entries inside a section are skipped while the
// rest are kept.
std::optional<DailyRewardSettings> DailyRewardSettings::FromJsonText(const std::string& text) {
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(text);
    } catch (const std::exception& e) {
        Diag::Warn(Category, std::string("the settings do not read: ") + e.what());
        return std::nullopt;
    }
    if (!root.is_object()) return std::nullopt;
    DailyRewardSettings s;
    if (auto it = root.find("Stories"); it != root.end() && it->is_array()) {
        int n = 0;
        for (const auto& story : *it) {
            // Counted before the checks, so the number in a story's name is its place in the file
            // even when earlier entries were skipped.
            ++n;
            if (!story.is_object()) continue;
            auto loaded = DialogueSystem::SceneDialogueData::FromJsonText("DailyReward story " + std::to_string(n),
                                                                           story.dump());
            if (loaded.data) s.Stories.push_back(std::move(*loaded.data));
        }
    }
    if (auto it = root.find("DailyRewards"); it != root.end() && it->is_array()) {
        for (const auto& day : *it) {
            if (!day.is_object()) continue;
            DayReward r;
            if (auto sprite = day.find("RewardSprite"); sprite != day.end() && sprite->is_string())
                r.RewardSprite = sprite->get<std::string>();
            if (auto sprite = day.find("RewardSpriteOpened"); sprite != day.end() && sprite->is_string())
                r.RewardSpriteOpened = sprite->get<std::string>();
            if (auto earnings = day.find("Earnings"); earnings != day.end() && earnings->is_array())
                for (const auto& e : *earnings)
                    if (auto earning = ReadEarning(e)) r.Earnings.push_back(*earning);
            // An object without readable prizes still takes up a day, which keeps the days after
            // it at their index.
            s.DailyRewards.push_back(std::move(r));
        }
    }
    return s;
}

std::string FormatDailyCountdown(TimeSpan left) {
    if (left.Ticks() <= 0) return "00:00:00";
    // Room for four ints of up to 11 characters each, three colons and the terminator: 44 + 3 + 1
    // = 48.
    char buffer[48];
    // The day field appears only from a full day on: 26 hours give "1:02:00:00", while 3661
    // seconds give "01:01:01". Fractions of a second are cut off, so the last second already reads
    // "00:00:00".
    if (left.Days() >= 1)
        std::snprintf(buffer, sizeof buffer, "%d:%02d:%02d:%02d", left.Days(), left.Hours(), left.Minutes(),
                      left.Seconds());
    else
        std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", left.Hours(), left.Minutes(), left.Seconds());
    return buffer;
}

// ---- a day cell ----

void DailyRewardElementUI::Init(const DayReward* dailyReward, std::int32_t dayIndex,
                                std::function<void(std::int32_t)> selected, bool opened, bool isSelected) {
    if (!dailyReward) return;
    // The cell keeps a pointer to the day, not a copy. The day belongs to the window's settings,
    // and Show passes it in anew each time.
    _dailyReward = dailyReward;
    _selected = std::move(selected);
    _dayIndex = dayIndex;
    SetIsSelected(isSelected);
    if (auto* mark = _rewardReceivedCheckmarkImage.Get()) mark->sceneObject().SetActive(opened);
    // Indexes start at 0 but the player's days at 1.
    if (auto* text = _dayText.Get()) text->SetText("روز" + std::to_string(dayIndex + 1));
    Opened(opened);
    // Init runs again on every Show. Dropping the old subscription first keeps one click from
    // calling Select twice.
    _click.Disconnect();
    if (auto* b = _button.Get()) _click = b->onClick.Subscribe([this] { Select(); });
}

// Init uses this for past days and ReceiveReward for the day just claimed. Before the first Init
// there is no day to read, so the call does nothing.
void DailyRewardElementUI::Opened(bool opened) {
    if (!_dailyReward) return;
    if (auto* mark = _rewardReceivedCheckmarkImage.Get()) mark->sceneObject().SetActive(opened);
    if (auto* crate = _rewardCrateImage.Get()) {
        const std::string& art = opened ? _dailyReward->RewardSpriteOpened : _dailyReward->RewardSprite;
        // A day without a picture for this state keeps the crate already shown.
        if (!art.empty()) crate->SetSprite(StartupArt::Sprite(art, 100, 100));
    }
}

void DailyRewardElementUI::SetIsActiveDay(bool isActive) {
    if (auto* marker = _activeDayMarker.Get()) marker->SetActive(isActive);
}

void DailyRewardElementUI::SetIsSelected(bool isSelected) {
    if (auto* back = _backImage.Get()) back->SetSprite(isSelected ? _backSpriteSelected : _backSpriteDeSelected);
}

void DailyRewardElementUI::Select() {
    // The callback is copied before the call, so it stays alive even if it leads to an Init that
    // replaces _selected.
    if (auto selected = _selected) selected(_dayIndex);
}

bool DailyRewardElementUI::IsOpenedShown() const {
    auto* mark = _rewardReceivedCheckmarkImage.Get();
    return mark && mark->sceneObject().activeSelf();
}

bool DailyRewardElementUI::IsActiveDayShown() const {
    auto* marker = _activeDayMarker.Get();
    return marker && marker->activeSelf();
}

// No selected flag is stored; the answer comes from the sprite on show. The extra test for a
// sprite keeps a cell with neither sprite set from counting as selected.
bool DailyRewardElementUI::IsSelectedShown() const {
    auto* back = _backImage.Get();
    return back && back->sprite() && back->sprite() == _backSpriteSelected;
}

// Covers the six references that Build assigns. A new reference to a part of the cell belongs in
// this list too.
void DailyRewardElementUI::RemapRefs(const RefRemapper& r) {
    Component::RemapRefs(r);
    r.Remap(_dayText);
    r.Remap(_rewardCrateImage);
    r.Remap(_rewardReceivedCheckmarkImage);
    r.Remap(_backImage);
    r.Remap(_activeDayMarker);
    r.Remap(_button);
}

// ---- the window ----

DailyRewardUI::DailyRewardUI(const DailyRewardUI& o)
    : Window(o),
      _dailyRewardElementUis(o._dailyRewardElementUis),
      _activePrizeEarningUI(o._activePrizeEarningUI),
      _activeRewardImage(o._activeRewardImage),
      _receiveButton(o._receiveButton),
      _closeButton(o._closeButton),
      _timeLeftGO(o._timeLeftGO),
      _timeLeftToUnlockText(o._timeLeftToUnlockText),
      _giftBox(o._giftBox),
      _confetti(o._confetti) {}

DailyRewardUI::DailyRewardUI() = default;
DailyRewardUI::~DailyRewardUI() = default;

void DailyRewardUI::RemapRefs(const RefRemapper& r) {
    Window::RemapRefs(r);
    r.Remap(_dailyRewardElementUis);
    r.Remap(_activePrizeEarningUI);
    r.Remap(_activeRewardImage);
    r.Remap(_receiveButton);
    r.Remap(_closeButton);
    r.Remap(_timeLeftGO);
    r.Remap(_timeLeftToUnlockText);
    r.Remap(_giftBox);
    r.Remap(_confetti);
}

void DailyRewardUI::Init(std::shared_ptr<const DailyRewardSettings> dailyRewardSettings,
                         DialogueSystem::DlgUiController* dlgUiController, Economy::EnergyModule* energyModule,
                         Core::Modules::Audio::AudioPlayer* audioPlayer) {
    // The manager reads the story it was made for: it goes before the settings do.
    _blockStarted.Disconnect();
    _dlgManager.reset();
    // Init only stores its inputs. The cells change at the next Show, and null settings make the
    // day count 0, which leaves them as they are.
    _dailyRewardSettings = std::move(dailyRewardSettings);
    _dlgUiController = dlgUiController;
    _energyModule = energyModule;
    _audioPlayer = audioPlayer;
}

// Pairs with OnDisable, which drops both subscriptions, so the buttons act only while the window
// is enabled.
void DailyRewardUI::OnEnable() {
    Window::OnEnable();
    if (auto* b = _receiveButton.Get()) _receive = b->onClick.Subscribe([this] { ReceiveReward(); });
    if (auto* b = _closeButton.Get()) _close = b->onClick.Subscribe([this] { CloseBTNPressed(); });
}

void DailyRewardUI::OnDisable() {
    _receive.Disconnect();
    _close.Disconnect();
    Window::OnDisable();
}

// The number of days that have both a cell and a reward, at most 7. An index below it can
// therefore be used for either list.
std::int32_t DailyRewardUI::GetDayElementCount() const {
    if (!_dailyRewardSettings || _dailyRewardElementUis.empty()) return 0;
    const std::size_t n = std::min<std::size_t>({7, _dailyRewardElementUis.size(), _dailyRewardSettings->DailyRewards.size()});
    return static_cast<std::int32_t>(n);
}

bool DailyRewardUI::IsValidDayIndex(std::int32_t index) const {
    return index >= 0 && index < GetDayElementCount();
}

// Limits only the window's copy and only from above: with five rewards a stored day 6 becomes 4
// here while the profile keeps 6. A negative day passes through, because -1 has its own meaning in
// Show.
void DailyRewardUI::ClampCurrentActiveDay() {
    if (!_dailyRewardSettings || _dailyRewardSettings->DailyRewards.empty() || _currentActiveDay < 0) return;
    _currentActiveDay = std::min(_currentActiveDay, static_cast<std::int32_t>(_dailyRewardSettings->DailyRewards.size()) - 1);
}

TimeSpan DailyRewardUI::GetClampedTimeLeftUtc(DateTime unlockUtc) {
    TimeSpan left = unlockUtc - NakamaServerTime::UtcNow();
    return left.Ticks() < 0 ? TimeSpan::Zero() : left;
}

// The exact unlock instant already counts as reached, in line with the countdown showing zero
// then.
bool DailyRewardUI::IsUnlockTimeReached(DateTime unlockUtc) {
    return NakamaServerTime::UtcNow() >= unlockUtc;
}

// The start of the player's local day, expressed in UTC like the other stored times.
DateTime DailyRewardUI::GetTrustedLocalTodayUtc() {
    return NakamaServerTime::LocalToday().ToUniversalTime();
}

// The day is added before the conversion, so the result is a local midnight. In a zone 3:30 ahead
// of UTC that is 20:30 UTC.
DateTime DailyRewardUI::GetNextLocalDayStartUtc() {
    return NakamaServerTime::LocalToday().AddDays(1).ToUniversalTime();
}

void DailyRewardUI::SetTimeLeftText(TimeSpan left) {
    auto* text = _timeLeftToUnlockText.Get();
    if (!text) return;
    ++_countdownWrites;
    text->SetText(FormatDailyCountdown(left));
}

// Checked against the list of cells, not of rewards. The result is null for an index outside it
// and for a cell that no longer exists, so callers test it.
DailyRewardElementUI* DailyRewardUI::Cell(std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= _dailyRewardElementUis.size()) return nullptr;
    return _dailyRewardElementUis[static_cast<std::size_t>(index)].Get();
}

// Needs a profile: _profileV3 is dereferenced without a check, and callers make sure of it first.
DateTime DailyRewardUI::EnsureUnlockTime() {
    return EnsureTime(*_profileV3, DailyRewardKeys::CanOpenTime);
}

void DailyRewardUI::PlayClip(const char* clip) {
    auto* player = _audioPlayer.Get();
    // The player given to Init comes first; the shared instance is used only when there is none.
    if (!player) player = Core::Modules::Audio::AudioPlayer::Instance();
    if (player) player->PlayClip(clip, 0);
}

// Replaces the dialogue manager with a new one for the current story and starts the named block.
// An empty name prepares the manager without starting anything. An index outside the stories, or a
// story without blocks, leaves the old manager in place.
void DailyRewardUI::PlayStoryBlock(const std::string& blockName) {
    if (!_dailyRewardSettings) return;
    const auto& stories = _dailyRewardSettings->Stories;
    if (_currentActiveStory < 0 || static_cast<std::size_t>(_currentActiveStory) >= stories.size()) return;
    const auto& story = stories[static_cast<std::size_t>(_currentActiveStory)];
    if (story.DlgBlockDataList.empty()) return;
    auto* window = _dlgUiController.Get();
    _blockStarted.Disconnect();
    _dlgManager = std::make_unique<DialogueSystem::DlgManager>(story);
    // Subscribed before PlayBlock so that the start of the very first block is passed on as well.
    _blockStarted = _dlgManager->DialogueBlockStarted.Subscribe([this](const std::string& b) { StoryBlockStarted.Raise(b); });
    if (window) _dlgManager->Init(*window);
    if (!blockName.empty()) _dlgManager->PlayBlock(blockName);
}

void DailyRewardUI::ShowEarnings(const DayReward& reward) {
    if (auto* earnings = _activePrizeEarningUI.Get()) {
        // Selecting a past day hides the earnings, so they have to be switched on again here.
        earnings->sceneObject().SetActive(true);
        earnings->Init(reward.Earnings);
    }
}

// Loads the progress from the profile and paints the whole window from it. It runs when the window
// opens and again after a claim's effects, which is how the next day comes into view.
void DailyRewardUI::Show() {
    PlayClip("CloseMiniWindow");
    _profileV3 = SenderProfile();
    if (_profileV3) {
        PlayerProfileV3& p = *_profileV3;
        _currentActiveStory = EnsureInt(p, DailyRewardKeys::CurrentStoryActive, 0);
        std::int32_t& day = EnsureInt(p, DailyRewardKeys::CurrentStoryActiveDay, -1);
        // A day of -1 marks a story that has not begun. Writing 0 through the reference changes
        // the profile itself, so the opening block plays once per story and not at each Show.
        if (day == -1) {
            day = 0;
            PlayStoryBlock("Day 0");
        }
        _currentActiveDay = EnsureInt(p, DailyRewardKeys::CurrentStoryActiveDay, 0);
        ClampCurrentActiveDay();
        _currentSelectedDay = _currentActiveDay;
        // The active day can lack a cell, for example day 8 of nine rewards with seven cells; the
        // last usable cell, 6, is then selected. With no days at all the selection is 0.
        if (!IsValidDayIndex(_currentSelectedDay)) _currentSelectedDay = std::max(0, GetDayElementCount() - 1);
        const DateTime unlock = EnsureUnlockTime();
        _currentActiveDayCanOpen = IsUnlockTimeReached(unlock);

        const std::int32_t count = GetDayElementCount();
        for (std::int32_t i = 0; i < count; ++i) {
            DailyRewardElementUI* cell = Cell(i);
            if (!cell) continue;
            // Days before the active one appear as opened: with active day 3, cells 0 to 2 are
            // opened and cell 3 is selected.
            cell->Init(&_dailyRewardSettings->DailyRewards[static_cast<std::size_t>(i)], i,
                       [this](std::int32_t index) { DailyRewardSelected(index); }, i < _currentActiveDay,
                       i == _currentActiveDay);
            cell->SetIsActiveDay(i == _currentActiveDay);
        }
        if (IsValidDayIndex(_currentActiveDay)) {
            const DayReward& reward = _dailyRewardSettings->DailyRewards[static_cast<std::size_t>(_currentActiveDay)];
            if (auto* image = _activeRewardImage.Get())
                if (!reward.RewardSprite.empty()) image->SetSprite(StartupArt::Sprite(reward.RewardSprite, 220, 220));
            if (auto* b = _receiveButton.Get()) b->SetInteractable(_currentActiveDayCanOpen);
            if (auto* group = _timeLeftGO.Get()) group->SetActive(!_currentActiveDayCanOpen);
            SetTimeLeftText(_currentActiveDayCanOpen ? TimeSpan::Zero() : GetClampedTimeLeftUtc(unlock));
            ShowEarnings(reward);
            // Timer and last state restart together with the fresh text, so Update does not write
            // the countdown again until a second has passed or the lock changes.
            _timerUiRefreshTimer = 0;
            _lastCanOpenState = _currentActiveDayCanOpen;
        }
    }
    // Show may have created the story, day or unlock time, or begun a story, so it saves as well.
    TrySaveDailyRewardProfile();
}

void DailyRewardUI::DailyRewardSelected(std::int32_t index) {
    if (!IsValidDayIndex(index) || !_dailyRewardSettings) return;
    PlayClip("CloseMiniWindow");
    // The old cell is cleared before the new one is marked further down. Clicking the selected day
    // again therefore still ends with it selected.
    if (auto* previous = IsValidDayIndex(_currentSelectedDay) ? Cell(_currentSelectedDay) : nullptr)
        previous->SetIsSelected(false);
    _currentSelectedDay = index;
    const DayReward& reward = _dailyRewardSettings->DailyRewards[static_cast<std::size_t>(index)];
    // Past days show the opened crate and no earnings, while the active day and later ones show
    // the closed crate with its prizes.
    const bool past = index < _currentActiveDay;
    if (auto* image = _activeRewardImage.Get()) {
        const std::string& art = past ? reward.RewardSpriteOpened : reward.RewardSprite;
        if (!art.empty()) image->SetSprite(StartupArt::Sprite(art, 220, 220));
    }
    if (past) {
        if (auto* earnings = _activePrizeEarningUI.Get()) earnings->sceneObject().SetActive(false);
    } else {
        ShowEarnings(reward);
    }
    if (auto* b = _receiveButton.Get()) b->SetInteractable(index == _currentActiveDay && _currentActiveDayCanOpen);
    std::optional<DateTime> unlock;
    // Selecting a day must not create an unlock time, hence ReadTime. Without a stored time the
    // open flag keeps its last value and no countdown is written.
    if (_profileV3) unlock = ReadTime(*_profileV3, DailyRewardKeys::CanOpenTime);
    if (unlock) _currentActiveDayCanOpen = IsUnlockTimeReached(*unlock);
    const bool showCountdown = !_currentActiveDayCanOpen && index == _currentActiveDay;
    if (auto* group = _timeLeftGO.Get()) group->SetActive(showCountdown);
    if (auto* cell = Cell(index)) cell->SetIsSelected(true);
    if (showCountdown && unlock) SetTimeLeftText(GetClampedTimeLeftUtc(*unlock));
}

// Used when a claim is turned down. It works the button out from the selection and the lock
// instead of simply enabling it again.
void DailyRewardUI::RestoreReceiveButtonState() {
    if (auto* b = _receiveButton.Get())
        b->SetInteractable(_currentSelectedDay == _currentActiveDay && _currentActiveDayCanOpen);
}

// Claims the active day in a fixed order: check everything again, play the story block, update
// streak and records, pay, advance, save, then start the effects. The story block, the streak and
// the payment use the day before it advances, so these steps cannot trade places freely.
void DailyRewardUI::ReceiveReward() {
    auto* button = _receiveButton.Get();
    if (button && !button->interactable()) return;
    // Disabled at once, so a second click during the claim is stopped by the test above.
    if (button) button->SetInteractable(false);

    _profileV3 = SenderProfile();
    if (!_profileV3 || !_dailyRewardSettings) {
        RestoreReceiveButtonState();
        return;
    }
    PlayerProfileV3& p = *_profileV3;
    _currentActiveStory = EnsureInt(p, DailyRewardKeys::CurrentStoryActive, 0);
    _currentActiveDay = EnsureInt(p, DailyRewardKeys::CurrentStoryActiveDay, 0);
    ClampCurrentActiveDay();
    _currentActiveDayCanOpen = IsUnlockTimeReached(EnsureUnlockTime());
    // The last point at which the claim can be refused; up to here nothing has been paid, counted
    // or advanced. A stored day of -1 is refused as well, since Show has to begin the story first.
    if (_currentSelectedDay != _currentActiveDay || !IsValidDayIndex(_currentSelectedDay) ||
        !IsValidDayIndex(_currentActiveDay) || !_currentActiveDayCanOpen) {
        RestoreReceiveButtonState();
        return;
    }

    if (auto* cell = Cell(_currentSelectedDay)) cell->SetIsActiveDay(false);
    if (auto* cell = Cell(_currentActiveDay)) cell->Opened(true);

    // The story block after this day's claim.
    if (_currentActiveStory >= 0 && static_cast<std::size_t>(_currentActiveStory) < _dailyRewardSettings->Stories.size()) {
        const auto& story = _dailyRewardSettings->Stories[static_cast<std::size_t>(_currentActiveStory)];
        // The block at position 0 is left out here, because claims start one further on: day index
        // 0 plays the block at 1, and index 6 the one at 7. If the story has no such block, the
        // name is empty and nothing plays.
        const std::size_t position = static_cast<std::size_t>(_currentActiveDay) + 1;
        if (!story.DlgBlockDataList.empty())
            PlayStoryBlock(position < story.DlgBlockDataList.size() ? story.DlgBlockDataList[position].BlockName
                                                                    : std::string());
    }

    // The streak: consecutive local days.
    const DateTime today = GetTrustedLocalTodayUtc();
    auto& times = Times(p);
    std::int32_t streak = 1;
    if (!HasInt(p, DailyRewardKeys::DailyStreak)) {
        streak = 1;
    } else if (auto last = ReadTime(p, DailyRewardKeys::LastStreakDayTime)) {
        const TimeSpan since = NakamaServerTime::UtcNow() - *last;
        // The stored time is the local midnight that began the last claim's day, so two days reach
        // to the end of the following day. After a claim on Monday evening, Tuesday 23:00 is 47
        // hours on and extends the streak; Wednesday 01:00 is 49 hours on and resets it to 1.
        streak = since <= TimeSpan::FromDays(2) ? Ints(p)[DailyRewardKeys::DailyStreak] + 1 : 1;
    }
    Ints(p)[DailyRewardKeys::DailyStreak] = streak;
    // Written after the old value has been read above; the other way round every gap would look
    // like less than a day.
    times[DailyRewardKeys::LastStreakDayTime] = today;

    p.AddToIntVariable(DailyRewardKeys::DailyRewardsReceived, 1);
    // Holds the highest streak reached. Starting at -1 lets the first claim record its streak of
    // 1.
    std::int32_t& bestStreak = EnsureInt(p, DailyRewardKeys::FirstTimeStreak, -1);
    if (streak > bestStreak) bestStreak = streak;
    // Holds the highest day index claimed; with a start of -1 even day 0 counts as a record.
    std::int32_t& bestDay = EnsureInt(p, DailyRewardKeys::FirstTimeGain, -1);
    if (_currentActiveDay > bestDay) bestDay = _currentActiveDay;

    // Payment.
    const DayReward& reward = _dailyRewardSettings->DailyRewards[static_cast<std::size_t>(_currentSelectedDay)];
    for (const Payment::ProductEarning& earning : reward.Earnings) {
        if (earning.AmountToGet == 0) continue;
        if (earning.CurrencyToGet == Economy::CurrencyName::Energy) {
            // For energy the amount is a time in minutes: 30 grants half an hour of infinite
            // energy, not 30 units.
            if (_energyModule) _energyModule->ActiveInfiniteEnergy(TimeSpan::FromMinutes(earning.AmountToGet));
        } else if (p.Wallet) {
            p.Wallet->Earn(earning.CurrencyToGet, earning.AmountToGet, "DailyAward", -1);
        }
    }

    // Advance.
    std::int32_t& day = Ints(p)[DailyRewardKeys::CurrentStoryActiveDay];
    day += 1;
    // Day 6 is the last of a story. Claiming it raises the day to 7, so the story moves on and the
    // day returns to -1, which makes the next Show open the new story. With three stories, story 2
    // becomes 3 and wraps to 0.
    if (day > 6) {
        std::int32_t& story = Ints(p)[DailyRewardKeys::CurrentStoryActive];
        story += 1;
        day = -1;
        const auto& stories = _dailyRewardSettings->Stories;
        if (!stories.empty() && story >= static_cast<std::int32_t>(stories.size())) story = 0;
    }
    _currentActiveDay = day;
    // After the last day the active day is -1, so no marker is set until Show starts the next
    // story.
    if (IsValidDayIndex(_currentActiveDay))
        if (auto* cell = Cell(_currentActiveDay)) cell->SetIsActiveDay(true);
    _currentActiveStory = Ints(p)[DailyRewardKeys::CurrentStoryActive];

    // The lock ends at the next local midnight, not 24 hours after the claim: a claim at 23:50
    // opens the next day ten minutes later.
    times[DailyRewardKeys::CanOpenTime] = GetNextLocalDayStartUtc();
    _currentActiveDayCanOpen = IsUnlockTimeReached(times[DailyRewardKeys::CanOpenTime]);
    // Saved before the effects start, so the claim does not depend on the window staying open
    // until they end.
    TrySaveDailyRewardProfile();

    // The effects may outlast the window. The Ref lets the callback skip Show when the window is
    // gone.
    Ref<DailyRewardUI> self(this);
    ShowVfx([self] {
        if (auto* w = self.Get()) w->Show();
    });
    PlayClip("purchaseSuccess");
}

// Hands the callback to the confetti to run when it is done, or runs it directly when there is no
// confetti, so the window is refreshed either way. The gift box plays without a callback.
void DailyRewardUI::ShowVfx(std::function<void()> callBack) {
    if (auto* gift = _giftBox.Get()) gift->Play();
    if (auto* confetti = _confetti.Get()) {
        confetti->Play(std::move(callBack));
        return;
    }
    if (callBack) callBack();
}

void DailyRewardUI::CloseBTNPressed() {
    Close();
}

// A save that throws is logged and goes no further, so Show and ReceiveReward carry on with the
// values in memory.
void DailyRewardUI::TrySaveDailyRewardProfile() {
    try {
        auto* sender = Server::ServerDataSender::Instance();
        if (sender && sender->ProfileModule) sender->ProfileModule->Save(Profile::SaveReason::DailyReward);
    } catch (const std::exception& e) {
        Diag::Warn(Category, std::string("the profile was not saved: ") + e.what());
    }
}

void DailyRewardUI::Update() {
    Window::Update();
    if (!_profileV3 || !IsValidDayIndex(_currentActiveDay)) return;
    // The countdown belongs to the active day. While another day is selected it is hidden, and the
    // lock is not looked at.
    if (_currentSelectedDay != _currentActiveDay) {
        if (auto* group = _timeLeftGO.Get(); group && group->activeSelf()) group->SetActive(false);
        return;
    }
    const DateTime unlock = EnsureUnlockTime();
    _currentActiveDayCanOpen = IsUnlockTimeReached(unlock);
    _timerUiRefreshTimer += static_cast<float>(Time::deltaTime());
    // The text is written about once a second, but a change of the lock writes it at once, so the
    // zero does not lag behind the button.
    if (_timerUiRefreshTimer >= 1.0f || _currentActiveDayCanOpen != _lastCanOpenState) {
        _timerUiRefreshTimer = 0;
        SetTimeLeftText(_currentActiveDayCanOpen ? TimeSpan::Zero() : GetClampedTimeLeftUtc(unlock));
    }
    _lastCanOpenState = _currentActiveDayCanOpen;
    // Touched only on a change: a rewrite would redraw the window every frame.
    if (auto* group = _timeLeftGO.Get(); group && group->activeSelf() == _currentActiveDayCanOpen)
        group->SetActive(!_currentActiveDayCanOpen);
    // This is what enables the button when the unlock time passes while the window is open.
    if (auto* b = _receiveButton.Get(); b && b->interactable() != _currentActiveDayCanOpen)
        b->SetInteractable(_currentActiveDayCanOpen);
}

// ---- the home button ----

void DailyRewardButton::RemapRefs(const RefRemapper& r) {
    UiWidget::RemapRefs(r);
    r.Remap(_dailyRewardBtn);
    r.Remap(_timeLeftToDailyText);
}

bool DailyRewardButton::TakeProfile() {
    // A profile once taken is kept; the lookup is repeated only while there is none.
    if (!_profileV3) _profileV3 = SenderProfile();
    return _profileV3 != nullptr;
}

void DailyRewardButton::CacheUnlockTime() {
    if (!_profileV3) return;
    // Creates the unlock time if the profile has none, so the button can count even before the
    // window was first shown.
    _canOpenDailyTimeUtc = EnsureTime(*_profileV3, DailyRewardKeys::CanOpenTime);
}

void DailyRewardButton::Awake() {
    UiWidget::Awake();
    if (!_dailyRewardBtn) _dailyRewardBtn = GetComponent<UI::Button>();
    if (TakeProfile()) CacheUnlockTime();
}

void DailyRewardButton::OnEnable() {
    UiWidget::OnEnable();
    // Tried again because the profile may not have been there at Awake.
    TakeProfile();
    if (auto* b = _dailyRewardBtn.Get()) _click = b->onClick.Subscribe([this] { OnSettingBtnClicked(); });
    CacheUnlockTime();
}

void DailyRewardButton::OnDisable() {
    _click.Disconnect();
    UiWidget::OnDisable();
}

void DailyRewardButton::Update() {
    UiWidget::Update();
    // Keeps Update from creating the map or the key. It also ensures that the caching below sets
    // _canOpenDailyTimeUtc before it is dereferenced.
    if (!_profileV3 || !_profileV3->TimeVariable || !_profileV3->TimeVariable->count(DailyRewardKeys::CanOpenTime)) return;
    _timerUiRefreshTimer += static_cast<float>(Time::deltaTime());
    if (_timerUiRefreshTimer < 1.0f) return;
    _timerUiRefreshTimer = 0;
    // Read anew each second, so an unlock time that a claim writes to this profile soon appears on
    // the button.
    CacheUnlockTime();
    TimeSpan left = *_canOpenDailyTimeUtc - NakamaServerTime::UtcNow();
    if (left.Ticks() < 0) left = TimeSpan::Zero();
    // Once nothing is left, the caption returns to the claim text instead of staying at zero.
    if (auto* text = _timeLeftToDailyText.Get()) text->SetText(left.Ticks() > 0 ? FormatDailyCountdown(left) : ClaimCaption);
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
