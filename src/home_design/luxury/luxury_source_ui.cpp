/*
 * Runs the luxury challenge window: a weekly run of active days in which the player wins a series
 * of match-3 levels before failing three times. Open loads the state from the profile and starts a
 * one-second timer; each tick moves the window's clock, updates the countdown, schedules
 * notifications and detects a new run. RedrawUi picks the level set and draws the marks.
 * Match3Result books wins, failures and prizes, and the tick of a won level plays when the window
 * has next opened. State lives in memory after the first load and is written back through
 * SetState.
 */
#include "home_design/luxury/luxury_source_ui.h"

#include <algorithm>

#include "core/app/game_time.h"
#include "home_design/countdown_text.h"
#include "platform/scene/scene_object.h"
#include "platform/time/clock.h"
#include "platform/time/time.h"
#include "platform/ui/tween_shortcuts.h"
#include "profile/player_profile.h"

using namespace Quillmoor;
using namespace Quillmoor::Platform;

// ---- the window's parts ----

void FailureIndicator::SetState(bool failed) {
    if (auto* o = _failed.Get()) o->SetActive(failed);
}

// Indexes count from 0, and -1 means no level won yet. With level 1 won last, items 0 and 1 are
// ticked and items 0 to 2 are open; with -1 just item 0 is open.
void LuxuryMLevelItem::SetState(int itemIndex, int lastLevelWonIndex, std::uint32_t prizeAmount) {
    if (auto* o = _isOpen.Get()) o->SetActive(lastLevelWonIndex + 1 >= itemIndex);
    const bool won = lastLevelWonIndex >= itemIndex;
    if (auto* o = _checkMark.Get()) o->SetActive(won);
    if (auto* img = _prizeCheckMark.Get()) img->sceneObject().SetActive(won);
    if (auto* o = _reward.Get()) o->SetActive(prizeAmount > 0);
    if (auto* t = _prizeAmountText.Get()) t->SetText(std::to_string(prizeAmount));
}

// Empties the tick of a level just won, so that PlayTick can fill it visibly once the window is
// open.
void LuxuryMLevelItem::UnFillLastLevelWon() {
    auto* img = _prizeCheckMark.Get();
    if (!img) return;
    _tick.Kill();
    // The tween goes through a Ref on each step instead of the raw pointer, so it does nothing
    // when the image no longer exists.
    Ref<UI::Image> ref(img);
    _tick = Tweens::To<float>([ref] { return ref.Get() ? ref.Get()->fillAmount() : 0.f; },
                              [ref](float v) {
                                  if (auto* i = ref.Get()) i->SetFillAmount(v);
                              },
                              0.f, 0.01f);
}

void LuxuryMLevelItem::PlayTick() {
    auto* img = _prizeCheckMark.Get();
    if (!img) return;
    // A running tween, such as the one emptying the tick, would fight over the same fill amount.
    _tick.Kill();
    img->SetFillAmount(0);
    Ref<UI::Image> ref(img);
    _tick = Tweens::To<float>([ref] { return ref.Get() ? ref.Get()->fillAmount() : 0.f; },
                              [ref](float v) {
                                  if (auto* i = ref.Get()) i->SetFillAmount(v);
                              },
                              1.f, 1.f);
}

void LuxuryInfoWindow::Awake() {
    Window::Awake();
    if (auto* b = _closeBtn.Get()) _close = b->onClick.Subscribe([this] { Close(); });
}

void LuxuryTutorial::Init(Profile::PlayerProfileV3* profile) {
    _profile = profile;
    if (!profile) return;
    if (!profile->IntVariables) profile->IntVariables.emplace();
    // Never shown twice, also when it was left unfinished.
    if (profile->IntVariables->count("LuxuryTutorialStep")) return;
    (*profile->IntVariables)["LuxuryTutorialStep"] = -1;
    // Show raises the step before using it, so -1 makes the first call show step 0.
    lastStartedStep = -1;
    Show();
}

// Hides the current step and shows the next one; the dialogue's OK button calls it again. With
// three steps the fourth call hides the box and returns before the profile is written, so the
// stored step stays at 2.
void LuxuryTutorial::Show() {
    if (lastStartedStep >= 0 && lastStartedStep < static_cast<int>(_steps.size()))
        if (auto* step = _steps[static_cast<std::size_t>(lastStartedStep)].Get())
            step->sceneObject().SetActive(false);
    ++lastStartedStep;
    if (lastStartedStep >= static_cast<int>(_steps.size())) {
        if (auto* box = _dlgBox.Get()) box->sceneObject().SetActive(false);
        return;
    }
    LuxuryTutorialStep* step = _steps[static_cast<std::size_t>(lastStartedStep)].Get();
    if (auto* box = _dlgBox.Get()) {
        box->sceneObject().SetActive(true);
        // For an empty step reference the box is still shown, but keeps its place and text.
        if (step) {
            _move.Kill();
            _move = Tweens::AnchorPos(*box, step->GetPos(), 0.5f);
        }
    }
    if (step) {
        if (auto* t = _tutDlgText.Get()) t->SetText(step->GetDlg());
        step->sceneObject().SetActive(true);
    }
    if (_profile && _profile->IntVariables) (*_profile->IntVariables)["LuxuryTutorialStep"] = lastStartedStep;
}

void LuxuryTutorial::OnEnable() {
    if (auto* b = _dialogueOk.Get()) _ok = b->onClick.Subscribe([this] { Show(); });
}

namespace Quillmoor::HomeDesign::LuxuryFurniture {

const char* const LuxuryTexts::StartNotification =
    "چالش خانه‌های لوکس فعال شد! تا فردا شب فرصت دارید تا با شرکت در چالش پول لوکس به دست بیارید و ده تا "
    "آیتم "
    "لوکس داخل بازی رو تهیه کنید.";
const char* const LuxuryTexts::ExpireNotification =
    "تنها سه ساعت دیگه فرصت دارید تا چالش را تمام کنید. فرصت را از دست ندهید";

namespace {
// These keys name values in the player's saved profile, so renaming one loses what is stored under
// it. The presence of this first one also tells GetState that a saved state exists.
constexpr const char* kSetIndex = "Luxury:ActiveLevelSetIndex";
constexpr const char* kFailures = "Luxury:FailureCount";
constexpr const char* kLastWon = "Luxury:LastLevelWonIndex";
constexpr const char* kLastActive = "Luxury:LastTimeWasActive";
constexpr const char* kStarted = "NumberLuxuryStarted";
constexpr const char* kFinished = "NumberLuxuryFinished";
constexpr const char* kStartNotif = "LuxuryStartNotifID";
constexpr const char* kExpireNotif = "LuxuryExpireNotifID";

// Gives no value for a missing key, which callers must keep apart from a stored 0: several of them
// act on presence alone.
std::optional<std::int32_t> FindInt(const Profile::PlayerProfileV3* p, const char* key) {
    if (!p || !p->IntVariables) return std::nullopt;
    auto it = p->IntVariables->find(key);
    if (it == p->IntVariables->end()) return std::nullopt;
    return it->second;
}

// Midnight at the end of t's day.
TimeSpan ToMidnight(DateTime t) {
    return t.Date().AddDays(1) - t;
}
}  // namespace

std::string LuxurySourceUi::TextFormatter(TimeSpan span) {
    return CountdownText(span);
}

bool LuxurySourceUi::IsActiveDay(DateTime t) const {
    if (!_data) return false;
    const auto& days = _data->ActiveDaysOfTheWeek;
    return std::find(days.begin(), days.end(), t.DayOfWeek()) != days.end();
}

TimeSpan LuxurySourceUi::GetTimeToExpiry(DateTime t) const {
    // A week holds at most six further days: with every day active the run stops there.
    int n = 0;
    while (n < 6 && IsActiveDay(t.AddDays(n + 1))) ++n;
    // Time left in the run that t belongs to. With Thursday and Friday active, Thursday 20:00
    // gives 4 hours to midnight plus one day, 28 hours.
    return ToMidnight(t) + TimeSpan::FromDays(n);
}

// Time to the beginning of the next run. On an active day the rest of the current run is skipped
// first: with Thursday and Friday active, Thursday 20:00 looks from Saturday on, finds Thursday
// seven days ahead and gives 4 hours plus 6 days. On Wednesday 20:00 it gives 4 hours.
TimeSpan LuxurySourceUi::GetTimeToStart(DateTime t) const {
    int n = 0;
    if (IsActiveDay(t))
        while (n < 6 && IsActiveDay(t.AddDays(n + 1))) ++n;
    // The search looks one week ahead; with no active day at all it answers a week from tonight.
    for (int m = n + 1; m <= n + 7; ++m)
        if (IsActiveDay(t.AddDays(m))) return ToMidnight(t) + TimeSpan::FromDays(m - 1);
    return ToMidnight(t) + TimeSpan::FromDays(7);
}

// The stored set index is used as a position in LevelSets, so each set's LevelSetIndex must match
// its place in the list, counting from 0. A negative or too large index gives no set.
const Match3LevelSet* LuxurySourceUi::ActiveSet() const {
    if (!_data || !_state || _state->ActiveLevelSetIndex < 0) return nullptr;
    const auto index = static_cast<std::size_t>(_state->ActiveLevelSetIndex);
    return index < _data->LevelSets.size() ? &_data->LevelSets[index] : nullptr;
}

int LuxurySourceUi::LevelCount() const {
    const Match3LevelSet* set = ActiveSet();
    return set ? static_cast<int>(set->SelectedLevels.size()) : 0;
}

void LuxurySourceUi::Awake() {
    Window::Awake();
    if (auto* b = _startBtn.Get()) _buttons.Add(b->onClick.Subscribe([this] { StartBtnClicked(); }));
    if (auto* b = _refBtn.Get()) _buttons.Add(b->onClick.Subscribe([this] { RefBtnClicked(); }));
    if (auto* b = _infoBtn.Get()) _buttons.Add(b->onClick.Subscribe([this] { InfoBtnClicked(); }));
    if (auto* b = _closeBtn.Get()) _buttons.Add(b->onClick.Subscribe([this] { OnCloseBtnClicked(); }));
}

void LuxurySourceUi::OnDestroy() {
    _timerRunning = false;
    _buttons.DisconnectAll();
}

void LuxurySourceUi::Init(Profile::PlayerProfileV3* profile, Profile::ProfileModule* profileModule) {
    (void)profileModule;
    Window::Init();
    _profile = profile;
}

// The clock is read on the first opening alone; later ones go on from _openTime, which
// SetTimerText keeps moving.
void LuxurySourceUi::Open() {
    if (auto* t = _tutorial.Get()) t->Init(_profile);
    if (_isTimeInitialized) {
        DrawAndOpen(_openTime);
        return;
    }
    const IClock& clock = Clock::Current();
    // The zone offset matters for the weekday: on a device 3:30 ahead of UTC, 21:00 becomes 00:30
    // of the next day, which may be an active one.
    const TimeSpan offset = clock.LocalNow() - clock.UtcNow();
    // No server answers a time request in this game, so the window's clock is always the game
    // clock moved into the device's zone, with the local-time switch on or off.
    const DateTime base = Timers::GameTime::Now();
    _openTime = base + offset;
    _isTimeInitialized = true;
    DrawAndOpen(base);
}

void LuxurySourceUi::DrawAndOpen(DateTime time) {
    // A fresh state takes its last active time from _openTime, so Open sets that before coming
    // here.
    GetState();
    _timerRunning = true;
    _timerElapsed = 0;
    // The timer text comes before the redraw because it may begin a new run and reset the state
    // that RedrawUi draws.
    SetTimerText();
    RedrawUi(time);
    Window::Open();
}

void LuxurySourceUi::Update() {
    if (!_timerRunning) return;
    // Unscaled time keeps the countdown going while the game's time scale is 0. A long frame is
    // caught up in whole seconds: 2.5 s make two ticks and leave 0.5 s for later.
    _timerElapsed += Time::unscaledDeltaTime();
    while (_timerElapsed >= 1 && _timerRunning) {
        _timerElapsed -= 1;
        SetTimerText();
    }
}

void LuxurySourceUi::OnOpened() {
    Window::OnOpened();
    if (!_justWon || !_state) return;
    // Cleared before the tick plays, so one win is celebrated at one opening.
    _justWon = false;
    const int index = _state->LastLevelWonIndex;
    if (index >= 0 && index < static_cast<int>(_mLevelCheckMarks.size()))
        if (auto* item = _mLevelCheckMarks[static_cast<std::size_t>(index)].Get()) item->PlayTick();
}

void LuxurySourceUi::StartBtnClicked() {
    const Match3LevelSet* set = ActiveSet();
    if (!set || !_state) return;
    // The level after the last one won; -1 gives the first level. After the last level there is
    // nothing to start and the click does nothing.
    const auto next = static_cast<std::size_t>(_state->LastLevelWonIndex + 1);
    if (next >= set->SelectedLevels.size()) return;
    _currentMatch3LevelToPlay = set->SelectedLevels[next];
    OnStartBtnClicked.Raise(_currentMatch3LevelToPlay);
    Close();
}

void LuxurySourceUi::RefBtnClicked() {
    // Here the window closes, and so saves its state, before listeners run; the close button
    // raises its event first.
    Close();
    OnRefBtnClicked.Raise();
}

void LuxurySourceUi::OnCloseBtnClicked() {
    CloseBtnClicked.Raise();
    Close();
}

void LuxurySourceUi::InfoBtnClicked() {
    if (auto* w = _luxuryInfoWindow.Get()) w->Open();
}

void LuxurySourceUi::Close() {
    // Each way of closing that comes through here also writes the state to the profile.
    SetState();
    Window::Close();
}

// Writes the state into the profile's variables, creating the maps when they are missing. Without
// a profile or a loaded state it does nothing.
void LuxurySourceUi::SetState() {
    if (!_profile || !_state) return;
    if (!_profile->IntVariables) _profile->IntVariables.emplace();
    if (!_profile->TimeVariable) _profile->TimeVariable.emplace();
    (*_profile->IntVariables)[kSetIndex] = _state->ActiveLevelSetIndex;
    (*_profile->IntVariables)[kFailures] = _state->FailureCount;
    (*_profile->IntVariables)[kLastWon] = _state->LastLevelWonIndex;
    (*_profile->TimeVariable)[kLastActive] = _state->LastTimeWasActive;
}

// Loads the state once; afterwards the copy in memory counts, and changes made directly to the
// profile variables aren't picked up. Missing single values get defaults, for instance -1 for the
// last level won.
void LuxurySourceUi::GetState() {
    if (_state) return;
    LuxurySourceState s;
    s.LastTimeWasActive = _openTime;
    if (_profile && FindInt(_profile, kSetIndex)) {
        s.ActiveLevelSetIndex = *FindInt(_profile, kSetIndex);
        s.FailureCount = FindInt(_profile, kFailures).value_or(0);
        s.LastLevelWonIndex = FindInt(_profile, kLastWon).value_or(-1);
        if (_profile->TimeVariable)
            if (auto it = _profile->TimeVariable->find(kLastActive); it != _profile->TimeVariable->end())
                s.LastTimeWasActive = it->second;
        _state = s;
        return;
    }
    // Assigned before SetState, which returns early while there is no state.
    _state = s;
    SetState();
}

void LuxurySourceUi::ResetLuxuryProfile(DateTime unused) {
    (void)unused;
    LuxurySourceState s;
    // The time comes from _openTime; the argument is not used.
    s.LastTimeWasActive = _openTime;
    _state = s;
    SetState();
}

void LuxurySourceUi::RedrawUi(DateTime time) {
    GetState();
    LuxurySourceState& s = *_state;
    // An index of -1 means that no set has been chosen for this run. The upper bound is exclusive:
    // a set from 10 to 20 takes levels 10 to 19. If sets overlap, the last match wins.
    if (s.ActiveLevelSetIndex == -1 && _data) {
        const std::int32_t level = _profile && _profile->State ? _profile->State->LastMatch3LevelWon : 0;
        for (const auto& set : _data->LevelSets)
            if (set.MinLevel <= level && level < set.MaxLevel) s.ActiveLevelSetIndex = set.LevelSetIndex;
        // The started count is also the position of the current run's record, which gets the
        // chosen set's number.
        if (auto started = FindInt(_profile, kStarted);
            started && _profile->ProfileLuxeryDatas &&
            static_cast<int>(_profile->ProfileLuxeryDatas->size()) > *started)
            if (auto& record = (*_profile->ProfileLuxeryDatas)[static_cast<std::size_t>(*started)])
                record->SeriesNumber = s.ActiveLevelSetIndex;
        SetState();
    }
    const Match3LevelSet* set = ActiveSet();
    // Without a level set for the player there is nothing to draw, so the window closes and
    // reports it.
    if (s.ActiveLevelSetIndex == -1 || !set) {
        Close();
        CloseBtnClicked.Raise();
        return;
    }
    const int levels = LevelCount();
    // With five levels, a last won index of 3 still allows a start and 4 doesn't; the third
    // failure also blocks it.
    _startEnabled = IsActiveDay(time) && s.FailureCount < 3 && s.LastLevelWonIndex < levels - 1;
    if (auto* b = _startBtn.Get()) b->SetInteractable(_startEnabled);
    for (std::size_t i = 0; i < _failureIndicators.size(); ++i)
        if (auto* f = _failureIndicators[i].Get()) f->SetState(static_cast<int>(i) < s.FailureCount);
    for (std::size_t i = 0; i < _mLevelCheckMarks.size(); ++i) {
        // Stays 0 when no reward belongs to the level, which hides the item's reward.
        std::uint32_t amount = 0;
        for (const auto& reward : set->RewardsList)
            if (reward.levelIndex == static_cast<int>(i)) {
                amount = reward.prizeEarning.AmountToGet;
                break;
            }
        if (auto* item = _mLevelCheckMarks[i].Get())
            item->SetState(static_cast<int>(i), s.LastLevelWonIndex, amount);
    }
}

void LuxurySourceUi::CancelNotification(const char* variable) {
    auto id = FindInt(_profile, variable);
    if (!id) return;
    _notifications.Cancel(*id);
    // Erasing the id lets SetTimerText schedule this notification again later.
    _profile->IntVariables->erase(variable);
}

// Stores the notification's id under the variable. Callers running every second check for that id,
// so a pending notification isn't scheduled again. The time is the device's local time.
void LuxurySourceUi::Schedule(const char* variable, const char* body, TimeSpan fromNow) {
    if (!_profile) return;
    if (!_profile->IntVariables) _profile->IntVariables.emplace();
    const DateTime when = Clock::Current().LocalNow() + fromNow;
    (*_profile->IntVariables)[variable] = _notifications.Schedule(LuxuryTexts::NotificationTitle, body, when);
}

// One tick: moves the window's clock by a second and writes the countdown. On an inactive day it
// counts to the next run and stops there. On an active day it also keeps the run's record and,
// when a new run has begun, closes the old record and resets the state.
void LuxurySourceUi::SetTimerText() {
    if (!_profile) return;
    GetState();
    _openTime = _openTime.AddSeconds(1);
    LuxurySourceState& s = *_state;
    auto caption = [this](const char* header, const std::string& text) {
        if (auto* h = _timerHeader.Get()) h->SetText(header);
        if (auto* t = _timerText.Get()) t->SetText(text);
    };
    if (!IsActiveDay(_openTime)) {
        caption(LuxuryTexts::NextChallenge, TextFormatter(GetTimeToStart(_openTime)));
        // The time to start ends at midnight, so ten more hours put the notification at 10:00 on
        // the first active day.
        if (!FindInt(_profile, kStartNotif))
            Schedule(kStartNotif, LuxuryTexts::StartNotification,
                     GetTimeToStart(_openTime) + TimeSpan::FromHours(10));
        return;
    }
    // Compares the end of the run last played with the end of the current one. Within one run both
    // ends agree; a week later they lie seven days apart, well over the 12 hours of tolerance. It
    // must be worked out before LastTimeWasActive is set to the present below, which would make
    // both ends equal.
    const bool newPeriod =
        s.LastTimeWasActive + GetTimeToExpiry(s.LastTimeWasActive) + TimeSpan::FromHours(12) <
        _openTime + GetTimeToExpiry(_openTime);
    const int levels = LevelCount();
    // The run is over for the player after three failures or the last level. The test for levels
    // above 0 matters without a set: a last won index of -1 plus 1 would equal 0 levels and look
    // like a completed run.
    if (s.FailureCount > 2 || (levels > 0 && s.LastLevelWonIndex + 1 == levels)) {
        caption(LuxuryTexts::NextChallenge, TextFormatter(GetTimeToStart(_openTime)));
    } else {
        const TimeSpan remaining = GetTimeToExpiry(_openTime);
        // The reminder comes three hours before the run ends, and is scheduled once because its id
        // is then found in the profile.
        if (!FindInt(_profile, kExpireNotif))
            Schedule(kExpireNotif, LuxuryTexts::ExpireNotification, remaining - TimeSpan::FromHours(3));
        caption(LuxuryTexts::TimeLeft, TextFormatter(remaining));
        s.LastTimeWasActive = _openTime;
    }
    if (!_profile->ProfileLuxeryDatas) _profile->ProfileLuxeryDatas.emplace();
    auto& records = *_profile->ProfileLuxeryDatas;
    // The first run ever: the count begins at 0, matching the position of the first record.
    if (!FindInt(_profile, kStarted)) {
        (*_profile->IntVariables)[kStarted] = 0;
        Profile::ProfileLuxeryData r;
        r.Active = true;
        r.DayOfWeek = static_cast<std::int32_t>(_openTime.DayOfWeek());
        r.Match3Level = s.LastLevelWonIndex;
        r.SeriesNumber = s.ActiveLevelSetIndex;
        records.push_back(r);
    }
    // The run has begun, so its announcement is withdrawn; removing the id also allows one for the
    // next run.
    CancelNotification(kStartNotif);
    if (!newPeriod) return;
    // The stored id belongs to the old run, so it is dropped before the reminder for the new end
    // is scheduled.
    CancelNotification(kExpireNotif);
    Schedule(kExpireNotif, LuxuryTexts::ExpireNotification,
             GetTimeToExpiry(_openTime) - TimeSpan::FromHours(3));
    // The value exists here, because the block above creates it when missing.
    const std::int32_t started = *FindInt(_profile, kStarted);
    if (started >= 0 && started < static_cast<int>(records.size()))
        if (auto& current = records[static_cast<std::size_t>(started)]) {
            // The level count and state still describe the old run at this point; the reset has to
            // stay below the closing of its record.
            current->Active = false;
            current->Finished = current->Match3Level >= levels - 1;
            current->SeriesNumber = s.ActiveLevelSetIndex;
        }
    (*_profile->IntVariables)[kStarted] = started + 1;
    Profile::ProfileLuxeryData next;
    next.Active = true;
    next.DayOfWeek = static_cast<std::int32_t>(_openTime.DayOfWeek());
    next.NumberLuxStarted = started + 1;
    // No set is known yet. When RedrawUi chooses one, it finds this record through the count
    // raised above and fills in the number.
    next.SeriesNumber = -1;
    records.push_back(next);
    ResetLuxuryProfile(_openTime);
    RedrawUi(_openTime);
}

// Books the result of a challenge level. A win raises the last won index and pays the level's
// prize; a loss counts as a failure only if the player made a move, so leaving an untouched level
// costs nothing.
void LuxurySourceUi::Match3Result(bool moved, bool won) {
    GetState();
    LuxurySourceState& s = *_state;
    if (won) {
        // Remembered for OnOpened, which then fills the tick emptied below.
        _justWon = true;
        s.LastLevelWonIndex += 1;
        const int levels = LevelCount();
        Profile::ProfileLuxeryData* record = nullptr;
        if (auto started = FindInt(_profile, kStarted);
            started && _profile->ProfileLuxeryDatas && *started >= 0 &&
            *started < static_cast<int>(_profile->ProfileLuxeryDatas->size()))
            if (auto& r = (*_profile->ProfileLuxeryDatas)[static_cast<std::size_t>(*started)]) record = &*r;
        if (record) {
            record->Match3Level = s.LastLevelWonIndex + 1;
            if (record->Match3Level >= levels - 1) {
                record->Finished = true;
                if (_profile) _profile->AddToIntVariable(kFinished, 1);
            }
        }
        if (s.LastLevelWonIndex >= 0 && s.LastLevelWonIndex < static_cast<int>(_mLevelCheckMarks.size()))
            if (auto* item = _mLevelCheckMarks[static_cast<std::size_t>(s.LastLevelWonIndex)].Get())
                item->UnFillLastLevelWon();
        if (const Match3LevelSet* set = ActiveSet())
            for (const auto& reward : set->RewardsList) {
                // The first reward entry for the level is the one that counts; the search ends
                // there even when its amount is 0 or there is no wallet to pay into.
                if (reward.levelIndex != s.LastLevelWonIndex) continue;
                if (reward.prizeEarning.AmountToGet != 0 && _profile && _profile->Wallet) {
                    _profile->Wallet->Earn(reward.prizeEarning.CurrencyToGet, reward.prizeEarning.AmountToGet,
                                           "LuxuryMenu", -1);
                    if (record)
                        record->LuxEarned += static_cast<std::int32_t>(reward.prizeEarning.AmountToGet);
                }
                break;
            }
    } else if (moved) {
        s.FailureCount += 1;
    }
    // Saved after wins and losses alike, so the result doesn't depend on the window being closed
    // later.
    SetState();
}

}  // namespace Quillmoor::HomeDesign::LuxuryFurniture
