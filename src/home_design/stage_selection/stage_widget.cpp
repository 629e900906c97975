/*
 * Drives a room card through four states: locked, open for download, downloading and ready to
 * enter. Init stores the room's data and asks for its download size; SetState or SetEventInfo then
 * supply flags, which ApplyState turns into a state once that size query has answered. Update does
 * the waiting: it polls the size task, the download task and the countdown, then sets the button
 * and the bar from the current state. A click on an open card asks for the size again, and the
 * answer decides between entering, downloading and an alert. Build creates the scene objects the
 * methods act on.
 */
#include "home_design/stage_selection/stage_widget.h"

#include <algorithm>
#include <cmath>

#include "core/app/game_time.h"
#include "core/content/asset_loader.h"
#include "core/startup/startup_art.h"
#include "core/ui/layout_node.h"
#include "core/util/text.h"
#include "home_design/challenge_module.h"
#include "home_design/countdown_text.h"
#include "home_design/luxury/luxury_rating.h"
#include "home_design/stage_selection/stage_prize_progress_ui.h"
#include "home_design/ui/home_ui_hub.h"
#include "platform/device/device.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time.h"
#include "platform/tween/shortcuts.h"
#include "profile/player_profile.h"
#include "core/ui/palette.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

using namespace Platform;
using namespace Platform::UI;
using Controllers::StartupArt;
namespace T = StageWidgetTexts;

// Tells the player that the stage must be downloaded once and can then be played offline. The
// adjacent literals join into one string, so each piece but the last has to end in a space.
const char* const StageWidgetTexts::DownloadAlert =
    "این مرحله هنوز روی دستگاه شما نیست. فقط یکبار آن را دانلود کنید؛ بعد از آن مانند "
    "ویدیو‌های "
    "ذخیره‌شده، هر زمان "
    "حتی بدون اینترنت هم می‌توانید بازی کنید.";

namespace {
// The amount of summed deltaTime between two rewrites of the countdown text.
constexpr float kCountdownPeriod = 30;
// Tolerance for treating a float as zero: a download size in DownloadLevel, the fraction left to
// fetch in OnProgress.
constexpr float kEpsilon = 1e-6f;
}  // namespace

// ---- small helpers ----

void StageWidget::Show(Ref<SceneObject>& o, bool on) {
    // Parts of a card are optional. A Ref that yields null is skipped here and in the other
    // setters, so a template may leave parts out.
    if (auto* obj = o.Get()) obj->SetActive(on);
}

void StageWidget::SetEnterAvailable(bool on) {
    if (auto* b = _enterBtn.Get()) b->SetInteractable(on);
}

void StageWidget::SetCaption(const char* text) {
    if (auto* t = _enterBtnText.Get()) t->SetText(text);
}

// Takes bytes and keeps two forms: 12,345,678 shows as "12" because the integer division drops the
// rest, while _downloadSizeAmount becomes about 12.35 for the bar's speed. A negative size means
// unknown; it shows the dash text and stores 0, which DownloadLevel answers with a fixed speed.
void StageWidget::SetSizeText(std::int64_t size) {
    std::string text = size < 0 ? T::UnknownSize : std::to_string(size / 1000000) + T::Megabytes;
    if (auto* t = _downloadSizeText.Get()) t->SetText(text);
    _downloadSizeAmount = size < 0 ? 0.f : static_cast<float>(static_cast<double>(size) / 1000000.0);
}

bool StageWidget::Shown() const {
    // Reads the card's own switch, whereas LevelCompleted asks activeInHierarchy, which also
    // depends on the parents.
    return sceneObject().activeSelf();
}

std::string StageWidget::TextFormatter(TimeSpan span) {
    return CountdownText(span);
}

// ---- the size query ----

void StageWidget::StartSizeQuery() {
    if (!_assetLoader || _loadKey.empty()) return;
    // The new task replaces the former one, so the polling methods only ever see the latest query.
    downloadSizeAsync = _assetLoader->GetDownloadSize(_loadKey);
}

// True when there is no usable answer to wait for, which is the cue for SetState and Update to ask
// again.
bool StageWidget::SizeQueryBroken() const {
    return !downloadSizeAsync.IsValid() || downloadSizeAsync.IsFaulted() || downloadSizeAsync.IsCanceled();
}

bool StageWidget::SizeQueryDone() const {
    // Without a loader or a key no query can run: it counts as answered with a failure.
    return !downloadSizeAsync.IsValid() || downloadSizeAsync.IsCompleted();
}

// Folds every kind of failure into -1, so callers need just three cases: negative for unknown, 0
// for nothing left to download, positive for the bytes to fetch.
std::int64_t StageWidget::SizeResult() const {
    if (!downloadSizeAsync.IsCompletedSuccessfully()) return -1;
    return downloadSizeAsync.Result();
}

// ---- set-up ----

void StageWidget::Init(const Profile::StageData& data, Core::AssetStreaming::AssetLoader* loader,
                       const Profile::GameData* gameData) {
    // The game data is copied, so OnReopenClicked later charges the same price that is written on
    // the button here.
    if (gameData) {
        _gameData = *gameData;
        if (auto* t = _reOpenPriceText.Get()) t->SetText(std::to_string(gameData->EventReOpenPrice));
    } else {
        _gameData.reset();
    }
    // The card stays locked until a SetState call brings its flags, whatever the size query says
    // before then.
    _stageWidgetState = EStageWidgetState::Locked;
    _assetLoader = loader;
    Data = data;
    if (data.StagePhoto && !data.StagePhoto->empty()) {
        // One sprite serves both the photo and the bar lying over it, so the fill lines up with
        // the picture. With no photo path both keep the sprite they have.
        auto photo = StartupArt::Sprite(*data.StagePhoto, 480, 320);
        if (auto* img = _stagePhoto.Get()) img->SetSprite(photo);
        if (auto* img = _downloadBar.Get()) img->SetSprite(photo);
    }
    if (auto* t = _title.Get()) t->SetText(data.ShowTitle.value_or(""));
    if (auto* t = _description.Get()) t->SetText(data.Description.value_or(""));
    // A room without an address gets an empty key, and StartSizeQuery then starts nothing. The key
    // has to be set before that call.
    _loadKey = data.Address.value_or("");
    StartSizeQuery();
    if (auto* bar = _downloadBar.Get()) bar->SetFillAmount(1);
}

// A null state means nothing is known about the room, and all three flags become false, which
// leads to a locked card.
void StageWidget::SetState(const Profile::StageState* state) {
    if (state)
        _state = *state;
    else
        _state.reset();
    SetLuxuryRating();
    SetState(state && state->IsLevelOpen, state && state->IsLevelCompleted, state && state->IsLevelExpired);
}

// Shows the marks at once but leaves the card's state to ApplyState, because open and ready can't
// be told apart before the size is known.
void StageWidget::SetState(bool isOpen, bool isCompleted, bool isExpired) {
    _isOpen = isOpen;
    const bool hasAddress = !_loadKey.empty();
    SetEnterAvailable(isOpen && hasAddress);
    Show(_levelLocked, !isOpen);
    Show(_levelCompleteText, isCompleted);
    Show(_levelExpiredText, isExpired);
    if (auto* img = _enterBtnDeactive.Get()) img->sceneObject().SetActive(!isOpen || !hasAddress);
    // A failed or never started query is retried here, before the flags are stored, so that
    // ApplyState works from the new answer where there is one.
    if (SizeQueryBroken()) StartSizeQuery();
    // Update looks for these flags each frame. A second SetState before the answer arrives
    // overwrites them, so the latest call wins.
    _pendingFlags = std::array<bool, 3>{isOpen, isCompleted, isExpired};
    if (SizeQueryDone()) ApplyState();
}

// Consumes the stored flags and picks the state. Open flags with 25,000,000 bytes give Open, the
// download caption and the size badge; with 0 bytes they give Ready and the enter caption. A
// closed or expired room is Locked whatever its size. The completed flag plays no part, so a
// finished room can be entered again.
void StageWidget::ApplyState() {
    if (!_pendingFlags) return;
    const auto [isOpen, isCompleted, isExpired] = *_pendingFlags;
    (void)isCompleted;
    _pendingFlags.reset();
    const std::int64_t size = SizeResult();
    SetSizeText(size);
    auto* bar = _downloadBar.Get();
    if (!isExpired && isOpen) {
        // An unknown size of -1 also lands here, so a failed query still offers the download and
        // the click asks again.
        if (size != 0) {
            _stageWidgetState = EStageWidgetState::Open;
            SetCaption(T::Get);
            Show(_downloadSize, true);
        } else {
            _stageWidgetState = EStageWidgetState::Ready;
            SetCaption(T::Enter);
            Show(_downloadSize, false);
        }
        if (bar) bar->sceneObject().SetActive(true);
        SetEnterAvailable(true);
        if (auto* img = _enterBtnDeactive.Get()) img->sceneObject().SetActive(false);
    } else {
        _stageWidgetState = EStageWidgetState::Locked;
        if (bar) bar->sceneObject().SetActive(false);
        SetCaption(T::Locked);
        Show(_downloadSize, false);
        SetEnterAvailable(false);
        if (auto* img = _enterBtnDeactive.Get()) img->sceneObject().SetActive(true);
    }
}

// ---- challenge cards ----

bool StageWidget::SetEventInfo(Profile::PlayerProfileV3* profile, ChallengeModule* module,
                               std::shared_ptr<ChallengeEventData> event) {
    // Data must already be filled by Init, since the event is matched to the card by title below,
    // ignoring case. The result tells the caller whether the card is on show.
    _profile = profile;
    _module = module;
    if (!event || !module ||
        !Core::Util::EqualsIgnoreCase(Data.Title.value_or(""), event->Name.value_or(""))) {
        sceneObject().SetActive(false);
        return false;
    }
    _challenge = event;
    sceneObject().SetActive(true);
    Show(_normalHeader, false);
    Show(_eventHeader, true);
    if (auto* t = _eventTitle.Get()) t->SetText(Data.ShowTitle.value_or(""));
    bool shown = true;
    // Each case picks the flags for SetState, the countdown and whether the timer group shows. An
    // upcoming event is locked but counts down to its start; a running one is open and counts down
    // to its end.
    switch (module->GetStatus(*event, profile)) {
        case ChallengeState::NotEligible:
        // The player has no part in this event, so the card is hidden and its countdown stopped.
        case ChallengeState::NotAttended:
            sceneObject().SetActive(false);
            StopTimer();
            shown = false;
            break;
        case ChallengeState::UpComing:
            SetState(false, false, false);
            Show(_challengeTimerGroup, true);
            StartTimer(Countdown::ToStart);
            break;
        case ChallengeState::Announced:
        case ChallengeState::Available:
        case ChallengeState::InProgress:
            SetState(true, false, false);
            Show(_challengeTimerGroup, true);
            StartTimer(Countdown::ToEnd);
            break;
        case ChallengeState::Expired:
            SetState(false, false, true);
            StopTimer();
            Show(_challengeTimerGroup, false);
            // Has to follow SetState, which turned the lock on because the room isn't open.
            // ApplyState doesn't touch the lock, so it stays hidden even when the size answer
            // comes later.
            Show(_levelLocked, false);
            break;
        case ChallengeState::Completed:
            SetState(true, true, false);
            // The countdown stops, so nothing writes over the completion text.
            StopTimer();
            Show(_challengeTimerGroup, true);
            if (auto* t = _challengeTimer.Get()) t->SetText(T::Completed);
            break;
    }
    if (!shown) return false;
    // Reopening is offered only while the module reports no active event.
    if (auto* b = _reOpenChallengeBtn.Get()) b->SetInteractable(!module->IsEventActive());
    SetProgressBar();
    return true;
}

// Writes the first text at once instead of after a full period. A repeated call for the same
// countdown returns early and leaves the elapsed time alone, so frequent calls can't hold back the
// next refresh.
void StageWidget::StartTimer(Countdown which) {
    // A card re-picks its countdown when its event's state changes.
    if (_countdown == which) return;
    _countdown = which;
    _countdownElapsed = 0;
    if (which == Countdown::ToStart) TimeToStartChallenge();
    if (which == Countdown::ToEnd) TimeToEndChallenge();
}

void StageWidget::StopTimer() {
    _countdown = Countdown::None;
}

// The event's start minus the game's clock, formatted and followed by the "until start" words.
// GameTime is used here and for the end, so both countdowns follow one clock.
void StageWidget::TimeToStartChallenge() {
    if (!_challenge) return;
    const std::string text =
        TextFormatter(_challenge->InitiateDate() - Timers::GameTime::Now()) + T::UntilStart;
    if (auto* t = _challengeTimer.Get()) t->SetText(text);
}

// Picks the deadline by priority: a reopened event's own entry in the profile, then a fixed
// event's personal period, then the event's shared expiration date. Without a profile only the
// last applies.
void StageWidget::TimeToEndChallenge() {
    if (!_challenge) return;
    const DateTime now = Timers::GameTime::Now();
    TimeSpan remaining = _challenge->ExpirationDate() - now;
    if (_profile) {
        // The map is created on demand, because a fixed event may need to write its start time
        // into it.
        if (!_profile->TimeVariable) _profile->TimeVariable.emplace();
        auto& times = *_profile->TimeVariable;
        if (auto it = times.find(ChallengeKeys::ReopenKey(Data.Title.value_or(""))); it != times.end()) {
            remaining = it->second - now;
        } else if (_challenge->IsFixedEvent) {
            // A fixed event's own period starts the first time its countdown shows.
            const std::string key = ChallengeKeys::Key(_challenge->Name.value_or(""));
            // try_emplace keeps an existing entry, so the start is recorded once and later
            // refreshes count from it. An event dated from day 1 to day 4 lasts three days; first
            // shown at noon on day 10, it runs until noon on day 13.
            auto entry = times.try_emplace(key, now).first->second;
            remaining = entry + (_challenge->ExpirationDate() - _challenge->InitiateDate()) - now;
        }
    }
    const std::string text = TextFormatter(remaining) + T::UntilEnd;
    if (auto* t = _challengeTimer.Get()) t->SetText(text);
}

void StageWidget::OnReopenClicked() {
    // Everything needed is checked before paying, so gems aren't taken when the reopening couldn't
    // be recorded.
    if (!_challenge || !_gameData || !_profile || !_profile->Wallet) return;
    const std::uint32_t price = _gameData->EventReOpenPrice;
    // A refused payment raises NotEnoughGem and returns before the counter or the deadline is
    // touched.
    if (!_profile->Wallet->Pay(Economy::CurrencyName::Gem, price, "Event_Resume:" + _loadKey, -1)) {
        NotEnoughGem.Raise();
        return;
    }
    _profile->AddToIntVariable("TotalGemsUsedOnEventsReopen", static_cast<std::int32_t>(price));
    // The new deadline is ten hours from now, stored under the key that TimeToEndChallenge looks
    // up first. It is written before the event is raised, so listeners already find it in the
    // profile.
    if (!_profile->TimeVariable) _profile->TimeVariable.emplace();
    (*_profile->TimeVariable)[ChallengeKeys::ReopenKey(Data.Title.value_or(""))] =
        Timers::GameTime::Now() + TimeSpan::FromHours(10);
    ReOpenEventConfirmed.Raise(Data);
}

// Counts purchased actions against all actions of the room. With five entries of which three are
// purchased, the bar gets 3 of 5; an entry without a value counts in the total but not as done.
void StageWidget::SetProgressBar() {
    auto* bar = _progressBar.Get();
    if (!bar) return;
    const Profile::GameState* state = ProfileState();
    const Profile::StageState* stage = nullptr;
    // The room's state is found by title. A missing map, a missing entry and an entry without a
    // value all leave stage null, and the bar is hidden.
    if (state && state->StageStates)
        if (auto it = state->StageStates->find(Data.Title.value_or(""));
            it != state->StageStates->end() && it->second)
            stage = &*it->second;
    if (!stage) {
        bar->sceneObject().SetActive(false);
        return;
    }
    bar->sceneObject().SetActive(true);
    int done = 0, total = 0;
    // A known room without any action states still shows its bar, at 0 of 0.
    if (stage->ActionStates)
        for (const auto& [name, action] : *stage->ActionStates) {
            ++total;
            if (action && action->IsPurchased) ++done;
        }
    bar->Init(done, total,
              Data.StageProgressPrizeDatas.value_or(std::vector<Profile::StageProgressPrizeData>{}), true);
}

const Profile::GameState* StageWidget::ProfileState() const {
    return _profile ? _profile->State.get() : nullptr;
}

void StageWidget::SetLuxuryRating() {
    if (auto* r = _luxuryRating.Get()) r->sceneObject().SetActive(false);
}

// ---- entering and downloading ----

void StageWidget::OnEnterButtonClicked() {
    switch (_stageWidgetState) {
        case EStageWidgetState::Locked:
        case EStageWidgetState::Downloading:
            return;
        case EStageWidgetState::Ready:
            EnterButtonClicked.Raise(Data);
            SetEnterAvailable(true);
            return;
        case EStageWidgetState::Open:
            StartSizeQuery();
            // Set before the check below, because HandleEnterAnswer clears it. If the query is
            // still running, Update finds the flag and finishes the click later.
            _enterPending = true;
            if (SizeQueryDone()) HandleEnterAnswer();
            return;
    }
}

// Turns the size into an action: unknown gives the alert, 0 enters, and a positive size downloads
// if there is a network, otherwise it gives the alert too. The flag is cleared first so that one
// click is answered once.
void StageWidget::HandleEnterAnswer() {
    _enterPending = false;
    const std::int64_t size = SizeResult();
    if (size < 0) {
        ShowDownloadErrorAlert();
        SetEnterAvailable(true);
    } else if (size == 0) {
        EnterLevel();
    } else if (Device::Current().Reachability() != NetworkReachability::NotReachable) {
        DownloadLevel();
    } else {
        ShowDownloadErrorAlert();
        SetEnterAvailable(true);
    }
}

void StageWidget::EnterLevel() {
    SetEnterAvailable(false);
    if (auto* img = _enterBtnDeactive.Get()) img->sceneObject().SetActive(true);
    SetCaption(T::Loading);
    if (auto* bar = _downloadBar.Get()) {
        bar->SetFillAmount(1);
        bar->sceneObject().SetActive(true);
    }
    if (auto* t = _downloadPercent.Get()) t->sceneObject().SetActive(false);
    // The state is set before the event goes out, so a listener that calls State() already reads
    // Ready.
    _stageWidgetState = EStageWidgetState::Ready;
    EnterButtonClicked.Raise(Data);
}

// Resets everything left from an earlier attempt before asking the loader, so progress that
// arrives early is measured from a clean start.
void StageWidget::DownloadLevel() {
    SetCaption(T::Downloading);
    _stageWidgetState = EStageWidgetState::Downloading;
    if (auto* bar = _downloadBar.Get()) {
        bar->SetFillAmount(0);
        bar->sceneObject().SetActive(true);
    }
    if (auto* t = _downloadPercent.Get()) {
        t->SetText("0%");
        t->sceneObject().SetActive(true);
    }
    if (auto* img = _enterBtnDeactive.Get()) img->sceneObject().SetActive(true);
    Show(_downloadSize, false);
    SetEnterAvailable(false);
    // -1 marks that no progress has been reported yet. It can't be confused with a real first
    // value, as OnProgress handles negative fractions separately.
    _firstProgressAmount = -1;
    _downloadProgressTarget = _downloadProgressPercent = 0;
    _downloadOutcomeHandled = false;
    // The bar's speed falls as the size grows: with _downloadSpeed at 2.5 and 50 megabytes it
    // moves 0.05 per unit of time and needs 20 for the full width. An unknown size is stored as 0,
    // and the fixed 0.25 avoids dividing by it.
    _downloadProgressBarSpeed =
        std::fabs(_downloadSizeAmount) < kEpsilon ? 0.25f : _downloadSpeed / _downloadSizeAmount;
    _downloadTimeOutTimer = 0;
    // Without a loader the attempt fails at once through the usual ending, so the card returns to
    // Open with the alert.
    if (!_assetLoader) {
        _downloadOutcomeHandled = true;
        DownloadFinished(false);
        return;
    }
    // The callback holds a Ref instead of this, so progress reported after the card is gone finds
    // null and does nothing.
    Ref<StageWidget> self(this);
    _activeDownloadTask = _assetLoader->DownloadAssets(
        _loadKey,
        [self](float fraction, std::int64_t bytes) {
            if (auto* w = self.Get()) w->OnProgress(fraction, bytes);
        },
        3, 800);
}

void StageWidget::OnProgress(float fraction, std::int64_t bytes) {
    (void)bytes;
    // A negative fraction is the loader's sign of failure. It ends the download only if the card
    // is still downloading and no outcome has been taken yet.
    if (fraction < 0) {
        if (_stageWidgetState == EStageWidgetState::Downloading && !_downloadOutcomeHandled) {
            _downloadOutcomeHandled = true;
            if (auto* bar = _downloadBar.Get()) bar->SetFillAmount(1);
            _downloadProgressPercent = 0;
            DownloadFinished(false);
        }
        return;
    }
    // The first report sets the starting point, so content that is already partly present doesn't
    // make the bar jump. If it is 0.2, then 0.8 remains, and a later 0.6 gives (0.6 - 0.2) / 0.8 =
    // 0.5.
    if (_firstProgressAmount == -1) {
        _firstProgressAmount = fraction;
        _entireFraction = 1 - fraction;
    }
    // When the first report is already complete, nothing remains to divide by, so the target is
    // simply full.
    if (std::fabs(_firstProgressAmount - 1) < kEpsilon || _entireFraction <= kEpsilon)
        _downloadProgressTarget = 1;
    else
        _downloadProgressTarget =
            std::clamp(fraction - _firstProgressAmount, 0.f, _entireFraction) / _entireFraction;
}

// Common ending for every outcome. Success leads to Ready; failure goes back to Open with the size
// badge and the alert, so another press can retry. Either way the bar is refilled and the
// percentage hidden.
void StageWidget::DownloadFinished(bool success) {
    if (success) {
        _stageWidgetState = EStageWidgetState::Ready;
        SetCaption(T::Enter);
        Show(_downloadSize, false);
    } else {
        _stageWidgetState = EStageWidgetState::Open;
        SetCaption(T::Get);
        Show(_downloadSize, true);
        ShowDownloadErrorAlert();
    }
    if (auto* bar = _downloadBar.Get()) {
        bar->SetFillAmount(1);
        bar->sceneObject().SetActive(true);
    }
    SetEnterAvailable(true);
    if (auto* img = _enterBtnDeactive.Get()) img->sceneObject().SetActive(false);
    if (auto* t = _downloadPercent.Get()) t->sceneObject().SetActive(false);
    _downloadTimeOutTimer = 0;
}

// One message covers a failed size query, a missing network and a failed download. Without a hub
// or an alert box nothing is shown.
void StageWidget::ShowDownloadErrorAlert() {
    HomeUiHub* hub = HomeUiHub::Installed();
    if (!hub) return;
    auto* box = hub->GetAlertBox();
    if (!box) return;
    box->SetText(T::DownloadAlert, Controllers::AlertType::Warning, T::AlertSender, T::AlertHeader, false);
    hub->OpenAlertBox(0);
}

// Grows the completion mark from nothing to full size, then calls onDone. With no mark, onDone
// runs immediately, before this method returns. If the card is destroyed or inactive when the
// tween ends, onDone isn't called, so callers can't count on it.
void StageWidget::LevelCompleted(std::function<void()> onDone) {
    auto* mark = _levelCompleteText.Get();
    if (!mark) {
        if (onDone) onDone();
        return;
    }
    mark->SetActive(true);
    mark->SetLocalScale({0, 0, 0});
    Ref<StageWidget> self(this);
    _completeTween = Tweens::Scale(*mark, 1.f, 0.5f).OnComplete([self, onDone] {
        auto* w = self.Get();
        if (w && w->sceneObject().activeInHierarchy() && onDone) onDone();
    });
}

// ---- frames ----

void StageWidget::OnEnable() {
    // These handlers capture this directly, so they must be disconnected in OnDisable. That also
    // keeps a card that is enabled again from handling each click twice.
    if (auto* b = _enterBtn.Get()) _buttons.Add(b->onClick.Subscribe([this] { OnEnterButtonClicked(); }));
    if (auto* b = _reOpenChallengeBtn.Get())
        _buttons.Add(b->onClick.Subscribe([this] { OnReopenClicked(); }));
    // Asks again on every enable, as the size may have changed while the card was off.
    StartSizeQuery();
}

void StageWidget::OnDisable() {
    _buttons.DisconnectAll();
}

void StageWidget::OnDestroy() {
    _buttons.DisconnectAll();
    // The tween works on an object of this card, so it is stopped along with it.
    _completeTween.Kill();
}

void StageWidget::Update() {
    // Flags go before a waiting click. In the other order, ApplyState could put a card that has
    // just begun downloading back to Open.
    if (_pendingFlags && SizeQueryDone()) ApplyState();
    if (_enterPending && SizeQueryDone()) HandleEnterAnswer();
    if (_countdown != Countdown::None) {
        _countdownElapsed += Time::deltaTime();
        if (_countdownElapsed >= kCountdownPeriod) {
            _countdownElapsed = 0;
            if (_countdown == Countdown::ToStart)
                TimeToStartChallenge();
            else
                TimeToEndChallenge();
        }
    }
    auto* bar = _downloadBar.Get();
    // The state decides the button and the bar every frame, so a value set elsewhere lasts only
    // until the next pass. A new state needs its own case here.
    switch (_stageWidgetState) {
        case EStageWidgetState::Locked:
            if (bar) bar->SetFillAmount(0);
            SetEnterAvailable(false);
            break;
        case EStageWidgetState::Open:
            if (bar) bar->SetFillAmount(1);
            // A query started after ApplyState, by OnEnable or the retry below, can reveal that
            // nothing is left to fetch; the card then becomes Ready without a click.
            if (downloadSizeAsync.IsCompletedSuccessfully() && !_enterPending && !_pendingFlags) {
                const std::int64_t size = downloadSizeAsync.Result();
                if (size == 0) {
                    _stageWidgetState = EStageWidgetState::Ready;
                    SetCaption(T::Enter);
                    Show(_downloadSize, false);
                } else if (size < 0) {
                    if (auto* t = _downloadSizeText.Get()) t->SetText(T::UnknownSize);
                }
            } else if (SizeQueryBroken()) {
                StartSizeQuery();
            }
            SetEnterAvailable(true);
            break;
        case EStageWidgetState::Downloading: {
            SetEnterAvailable(false);
            const float dt = Time::deltaTime();
            // The shown value moves towards the target by at most one step a frame. At speed 0.05
            // and dt 0.02 the step is 0.001, so 0.2 becomes 0.201; once the gap is no larger than
            // a step it lands on the target instead of swinging around it.
            const float step = _downloadProgressBarSpeed * dt;
            const float gap = _downloadProgressTarget - _downloadProgressPercent;
            _downloadProgressPercent = std::fabs(gap) <= step
                                           ? _downloadProgressTarget
                                           : _downloadProgressPercent + (gap > 0 ? step : -step);
            if (bar) {
                bar->SetFillAmount(_downloadProgressPercent);
                bar->sceneObject().SetActive(true);
            }
            // The cast cuts the decimals off, so 0.999 still reads 99% and 100% appears only at
            // the full value.
            if (auto* t = _downloadPercent.Get())
                t->SetText(std::to_string(static_cast<int>(_downloadProgressPercent * 100)) + "%");
            if (auto* img = _enterBtnDeactive.Get()) img->sceneObject().SetActive(true);
            _downloadTimeOutTimer += dt;
            // The task, not the bar, decides when the download is over. Completing isn't enough:
            // the task must also have succeeded and returned true, and Result is read only after
            // that success is known.
            if (_activeDownloadTask.IsCompleted() && !_downloadOutcomeHandled) {
                _downloadOutcomeHandled = true;
                const bool ok = _activeDownloadTask.IsCompletedSuccessfully() && _activeDownloadTask.Result();
                if (ok) {
                    _downloadProgressTarget = _downloadProgressPercent = 1;
                    if (bar) bar->SetFillAmount(1);
                }
                DownloadFinished(ok);
            } else if (_downloadTimeOutTimer >= _downloadTimeOutDuration && !_downloadOutcomeHandled) {
                _downloadOutcomeHandled = true;
                DownloadFinished(false);
            }
            break;
        }
        case EStageWidgetState::Ready:
            SetEnterAvailable(true);
            if (bar) bar->SetFillAmount(1);
            break;
    }
}

// ---- the card drawn in code ----

namespace {

using Core::Modules::GUI::Palette::Ink;
using Core::Modules::GUI::Palette::Cream;
using Core::Modules::GUI::Palette::Gold;
using Core::Modules::GUI::Palette::Teal;
using Core::Modules::GUI::Palette::Rose;

using Core::Modules::GUI::Node;

// Wraps an empty label in a node of its own, so size and position belong to the node and the text
// is filled in later.
TextLabel& Caption(SceneObject& parent, const char* name, Vector2 size, Vector2 pos, float font,
                   Color color) {
    RectTransform& rt = Node(parent, name, {0.5f, 0.5f}, size, pos);
    return StartupArt::Label(rt.sceneObject(), "Text", "", font, color);
}

// Returns the button and hands its label back through text, which is set before the return. The
// picture takes the pointer hits and is also the button's target graphic.
Button& CardButton(SceneObject& parent, const char* name, Color color, Vector2 size, Vector2 pos,
                   TextLabel*& text) {
    RectTransform& rt = Node(parent, name, {0.5f, 0.5f}, size, pos);
    UI::Image& img = StartupArt::Picture(rt, "art/ui/button.svg", 160, 72, {32, 32, 28, 28});
    img.raycastTarget = true;
    img.SetColor(color);
    auto& b = rt.sceneObject().AddComponent<Button>();
    b.SetTargetGraphic(&img);
    text = &StartupArt::Label(rt.sceneObject(), "Text", "", 34, Color::White());
    text->SetBold(true);
    return b;
}

}  // namespace

// The widget sits on the given object and all visuals hang under an inner card 40 smaller each
// way. Centre offsets are shares of the card's height: for h = 1040, ch is 1000 and the
// description, progress, countdown and enter button get -50, -140, -230 and -360. Their heights
// are fixed, so a shorter card pushes them closer together.
StageWidget& StageWidget::Build(SceneObject& o, Vector2 size) {
    RectTransform& root = EnsureRectTransform(o);
    root.SetSizeDelta(size);
    const float w = size.x, h = size.y;
    RectTransform& card = Node(o, "Card", {0.5f, 0.5f}, {w - 40, h - 40}, {0, 0});
    StartupArt::Picture(card, "art/ui/panel.svg", 96, 96, {28, 28, 28, 28}).SetColor(Cream);
    SceneObject& c = card.sceneObject();
    const float cw = w - 40, ch = h - 40;
    auto& widget = o.AddComponent<StageWidget>();

    // Top to bottom without overlapping: the header, the photo, the description, the progress, the
    // challenge's countdown, the enter button.
    RectTransform& photo = Node(c, "Photo", {0.5f, 1}, {cw - 60, 280}, {0, -235});
    UI::Image& photoImg = photo.sceneObject().AddComponent<UI::Image>();
    photoImg.raycastTarget = false;
    widget._stagePhoto = &photoImg;
    RectTransform& barRt =
        Node(photo.sceneObject(), "DownloadBar", {0.5f, 0.5f}, {cw - 60, 280}, {0, 0});
    UI::Image& bar = barRt.sceneObject().AddComponent<UI::Image>();
    // SetFillAmount relies on this filled type; the horizontal method makes the bar grow sideways
    // over the photo.
    bar.SetType(UI::Image::Type::Filled);
    bar.SetFillMethod(UI::Image::FillMethod::Horizontal);
    bar.SetColor({1, 1, 1, 1});
    bar.raycastTarget = false;
    widget._downloadBar = &bar;
    widget._downloadPercent = &Caption(photo.sceneObject(), "Percent", {200, 70}, {0, 0}, 44, Color::White());
    widget._downloadPercent.Get()->sceneObject().SetActive(false);

    // Career and challenge headers over the photo.
    RectTransform& normalHeader = Node(c, "NormalHeader", {0.5f, 1}, {cw - 60, 80}, {0, -50});
    widget._normalHeader = &normalHeader.sceneObject();
    widget._title = &StartupArt::Label(normalHeader.sceneObject(), "Title", "", 40, Ink);
    widget._title.Get()->SetBold(true);
    // Shares its place and size with the normal header, so only one may show at a time.
    // SetEventInfo swaps them.
    RectTransform& eventHeader = Node(c, "EventHeader", {0.5f, 1}, {cw - 60, 80}, {0, -50});
    StartupArt::Picture(eventHeader, "art/ui/button.svg", 160, 72, {32, 32, 28, 28}).SetColor(Rose);
    widget._eventHeader = &eventHeader.sceneObject();
    widget._eventTitle = &StartupArt::Label(eventHeader.sceneObject(), "Title", "", 38, Color::White());
    eventHeader.sceneObject().SetActive(false);
    widget._normalPanel = &normalHeader.sceneObject();

    widget._description = &Caption(c, "Description", {cw - 80, 124}, {0, -ch * 0.05f}, 28, Ink);

    RectTransform& progress = Node(c, "Progress", {0.5f, 0.5f}, {cw - 120, 40}, {0, -ch * 0.14f});
    widget._progressBar = &StagePrizeProgressUI::Build(progress.sceneObject(), {cw - 120, 40});
    progress.sceneObject().SetActive(false);

    RectTransform& badge = Node(c, "DownloadSize", {1, 1}, {130, 110}, {-90, -ch * 0.36f});
    StartupArt::Picture(badge, "art/ui/button.svg", 160, 72, {32, 32, 28, 28}).SetColor(Teal);
    widget._downloadSize = &badge.sceneObject();
    widget._downloadSizeText =
        &StartupArt::Label(badge.sceneObject(), "Text", T::UnknownSize, 26, Color::White());
    badge.sceneObject().SetActive(false);

    RectTransform& timer = Node(c, "ChallengeTimer", {0.5f, 0.5f}, {cw - 60, 70}, {0, -ch * 0.23f});
    widget._challengeTimerGroup = &timer.sceneObject();
    widget._challengeTimer = &StartupArt::Label(timer.sceneObject(), "Text", "", 30, Rose);
    // Keeps the countdown on one line: wrapping is off and the font may shrink from 30 to 18 for
    // longer text.
    widget._challengeTimer.Get()->SetWrap(false);
    widget._challengeTimer.Get()->SetAutoSize(true);
    widget._challengeTimer.Get()->SetAutoSizeRange(18, 30);
    timer.sceneObject().SetActive(false);

    TextLabel* enterText = nullptr;
    Button& enter = CardButton(c, "EnterButton", Gold, {300, 96}, {0, -ch * 0.36f}, enterText);
    widget._enterBtn = &enter;
    widget._enterBtnText = enterText;
    // The grey shade covers the whole button when entering isn't possible. It ignores the pointer,
    // so it only changes the look; the button's interactable flag does the blocking.
    RectTransform& deactive = Node(enter.sceneObject(), "Deactive", {0.5f, 0.5f}, {300, 96}, {0, 0});
    UI::Image& shade = deactive.sceneObject().AddComponent<UI::Image>();
    shade.SetColor({0.2f, 0.2f, 0.2f, 0.45f});
    shade.raycastTarget = false;
    widget._enterBtnDeactive = &shade;

    TextLabel* reopenText = nullptr;
    Button& reopen = CardButton(c, "ReOpenButton", Teal, {220, 80}, {0, -ch * 0.23f}, reopenText);
    reopenText->SetText("");
    widget._reOpenChallengeBtn = &reopen;
    widget._reOpenPriceText = reopenText;
    // The expired mark is the reopen button itself, so SetState's expired flag is what makes it
    // appear. It takes the countdown's position, which is why an expired event hides the timer
    // group.
    widget._levelExpiredText = &reopen.sceneObject();
    reopen.sceneObject().SetActive(false);

    RectTransform& locked = Node(c, "Locked", {0.5f, 1}, {120, 120}, {0, -ch * 0.25f});
    StartupArt::Picture(locked, "art/ui/button.svg", 160, 72, {32, 32, 28, 28}).SetColor(Ink);
    StartupArt::Label(locked.sceneObject(), "Text", T::Locked, 34, Color::White());
    widget._levelLocked = &locked.sceneObject();
    RectTransform& done = Node(c, "Completed", {0.5f, 1}, {cw - 120, 90}, {0, -ch * 0.25f});
    StartupArt::Picture(done, "art/ui/button.svg", 160, 72, {32, 32, 28, 28}).SetColor(Teal);
    StartupArt::Label(done.sceneObject(), "Text", "✓", 44, Color::White());
    // SetState switches this mark on and off, and LevelCompleted animates its scale.
    widget._levelCompleteText = &done.sceneObject();
    done.sceneObject().SetActive(false);
    RectTransform& preload = Node(c, "ChallengePreload", {0.5f, 0.5f}, {10, 10}, {0, 0});
    widget._challengePreload = &preload.sceneObject();
    preload.sceneObject().SetActive(false);
    return widget;
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
