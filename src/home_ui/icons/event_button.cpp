/*
 * Runs two countdowns for a challenge event, one on the home screen's button and one in the
 * pop-up, both fed by ChallengeTimeToEnd. Each widget keeps its own copy of the challenge and a
 * borrowed profile pointer, which must outlive its use here. The button redraws each second and
 * raises EventTimeFinished once when time runs out. The pop-up picks at each opening whether to
 * count to the start or to the end, redraws at a slower pace and raises no event at zero. Hiding
 * either widget drops its routine handle, and enabling it again starts a new routine from the
 * current clock.
 */
#include "home_ui/icons/event_button.h"

#include <algorithm>
#include <cctype>

#include "core/app/game_time.h"
#include "core/startup/startup_art.h"
#include "home_design/countdown_text.h"
#include "platform/tasks/frame_scheduler.h"
#include "platform/scene/scene_object.h"
#include "profile/player_profile.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

using namespace Platform;

// The result is zero or negative once the end has passed. For a challenge named Spring with
// expiryName Spring, the keys are "challenge:Spring_Exp" for the expiry and "challenge:Spring" for
// the player's start.
TimeSpan ChallengeTimeToEnd(const ChallengeEventData& challenge, const std::string& expiryName,
                            Profile::PlayerProfileV3* profile) {
    const DateTime now = Timers::GameTime::Now();
    if (profile && profile->TimeVariable) {
        auto it = profile->TimeVariable->find("challenge:" + expiryName + "_Exp");
        if (it != profile->TimeVariable->end()) return it->second - now;
    }
    if (!challenge.IsFixedEvent) return challenge.ExpirationDate() - now;
    const std::string startKey = "challenge:" + challenge.Name.value_or("");
    DateTime start = now;
    if (profile) {
        if (!profile->TimeVariable) profile->TimeVariable.emplace();
        // try_emplace leaves an existing start alone, so later calls do not restart the event.
        auto [it, added] = profile->TimeVariable->try_emplace(startKey, now);
        start = it->second;
    }
    // A fixed event with calendar dates 1 to 4 May lasts 3 days; a player who first sees it on 2
    // May at noon has until 5 May at noon. With no profile, start equals now and the full length
    // comes back.
    return start + (challenge.ExpirationDate() - challenge.InitiateDate()) - now;
}

// ---- the button ----

void EventButton::Awake() {
    if (auto* b = _eventsBtn.Get()) _btnImage = b->GetComponent<UI::Image>();
}

void EventButton::OnEnable() {
    auto tap = [this] { OnLevelsBtnClicked(); };
    if (auto* b = _eventsBtn.Get()) _eventsClick = b->onClick.Subscribe(tap);
    if (auto* b = _careerBtn.Get()) _careerClick = b->onClick.Subscribe(tap);
    // Hidden while it ran: the countdown picks up where the clock is now.
    if (_timerStarted && !_finished && !_countdown) RunCountdown();
}

void EventButton::OnDisable() {
    _eventsClick.Disconnect();
    _careerClick.Disconnect();
    // Clearing the handle lets OnEnable start a new countdown.
    _countdown = {};
}

// One button takes the other's place; both raise the same event when tapped.
void EventButton::SetIfItsAChallengeLevel(bool isChallenge) {
    if (auto* b = _eventsBtn.Get()) b->sceneObject().SetActive(!isChallenge);
    if (auto* b = _careerBtn.Get()) b->sceneObject().SetActive(isChallenge);
}

void EventButton::SetChallengeInfo(const ChallengeEventData* challenge, Profile::PlayerProfileV3* profile) {
    // A copy: the countdown outlives whichever list handed the record over.
    _challengeCopy = challenge ? std::make_shared<ChallengeEventData>(*challenge) : nullptr;
    // Points into the copy, so the two have to be replaced together. A running countdown reads the
    // new record at its next tick.
    _challenge = _challengeCopy.get();
    _profile = profile;
    if (_timerStarted) return;
    _timerStarted = true;
    RunCountdown();
}

// The name is not used. Started before a challenge is set, the countdown idles until
// SetChallengeInfo supplies one.
void EventButton::StartTimer(const std::string&) {
    if (_timerStarted) return;
    _timerStarted = true;
    RunCountdown();
}

void EventButton::RunCountdown() {
    // Ticks at once, so the label does not wait a second for its first text. A challenge that is
    // already over raises its event right here and starts no routine.
    if (!Tick()) return;
    // While the button is hidden no routine starts; OnEnable does it later, because _timerStarted
    // is already set.
    if (sceneObject().activeInHierarchy()) _countdown = StartRoutine(Countdown());
}

Routine EventButton::Countdown() {
    while (true) {
        co_await WaitRealSeconds(1);
        // The end is told from Update: its listeners hide this button, which would end this
        // routine while it runs.
        if (!Tick(true)) {
            _countdown = {};
            co_return;
        }
    }
}

void EventButton::Update() {
    if (!_finishPending) return;
    // Cleared before raising, so a listener that leads back here does not raise the event again.
    _finishPending = false;
    EventTimeFinished.Raise();
}

bool EventButton::Tick(bool deferFinish) {
    if (_finished) return false;
    if (!_challenge) return true;
    const TimeSpan remaining = ChallengeTimeToEnd(*_challenge, _challenge->Name.value_or(""), _profile);
    if (remaining <= TimeSpan::Zero()) {
        // Set before the event goes out: a listener may hide and show the button, and OnEnable
        // must then not count again.
        _finished = true;
        if (auto* t = _challengeTimer.Get()) t->SetText("00:00:00");
        if (deferFinish)
            _finishPending = true;
        else
            EventTimeFinished.Raise();
        return false;
    }
    // Whole days go into the hours: 2 days, 5 minutes and 9 seconds read 48:5:9.
    const long long hours = remaining.Ticks() / TimeSpan::TicksPerHour;
    const std::string text =
        std::to_string(hours) + ":" + std::to_string(remaining.Minutes()) + ":" + std::to_string(remaining.Seconds());
    if (auto* t = _challengeTimer.Get(); t && t->text() != text) t->SetText(text);
    return true;
}

// ---- the pop-up ----

namespace {
bool SameIgnoringCase(const std::string& a, const std::string& b) {
    // The size check keeps std::equal from reading past b. The unsigned char parameters matter, as
    // std::tolower is undefined for negative values other than EOF.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}
}  // namespace

void EventPopUp::OnEnable() {
    Window::OnEnable();
    if (auto* b = _enterBtn.Get()) _enterClick = b->onClick.Subscribe([this] { OnOKBtnClicked(); });
    if (_kind != CountdownKind::None && !_countdown) _countdown = StartRoutine(Countdown());
}

void EventPopUp::OnDisable() {
    _enterClick.Disconnect();
    _countdown = {};
    Window::OnDisable();
}

void EventPopUp::Open(const Profile::StageData& stage, const ChallengeEventData& challenge, ChallengeState status,
                      Profile::PlayerProfileV3* profile) {
    _profile = profile;
    Data = stage;
    _stageTitle = stage.Title.value_or("");
    if (auto* photo = _stagePhoto.Get(); photo && stage.StagePhoto)
        photo->SetSprite(Controllers::StartupArt::Sprite(*stage.StagePhoto, 560, 320));
    if (auto* t = _title.Get()) t->SetText(stage.ShowTitle.value_or(""));
    if (auto* t = _description.Get()) t->SetText(stage.Description.value_or(""));
    // When the stage is not the challenge's own, the window hides itself and Window::Open is not
    // reached.
    if (!SameIgnoringCase(_stageTitle, challenge.Name.value_or(""))) {
        sceneObject().SetActive(false);
        return;
    }
    _challengeCopy = std::make_shared<ChallengeEventData>(challenge);
    _challenge = _challengeCopy.get();
    if (auto* group = _challengeTimerGroup.Get()) group->SetActive(true);
    // Picked afresh at every opening: a challenge that has started since counts to its end.
    switch (status) {
        case ChallengeState::UpComing:
            _kind = CountdownKind::ToStart;
            break;
        case ChallengeState::Announced:
        case ChallengeState::InProgress:
            _kind = CountdownKind::ToEnd;
            break;
        default:
            _kind = CountdownKind::None;
            break;
    }
    // _kind is settled before this call, because enabling the window runs OnEnable, which reads
    // it.
    Window::Open();
    if (_kind == CountdownKind::None) return;
    // Draws the first text now; the routine waits 30 seconds before its own first tick.
    Tick();
    // OnEnable may have started the routine already, and a second one would double the ticks.
    if (!_countdown && sceneObject().activeInHierarchy()) _countdown = StartRoutine(Countdown());
}

void EventPopUp::StartTimer(const std::string&) {
    if (_countdown || !sceneObject().activeInHierarchy()) return;
    _countdown = StartRoutine(Countdown());
}

// Has no end of its own: past zero it goes on refreshing the text.
Routine EventPopUp::Countdown() {
    while (true) {
        co_await WaitRealSeconds(RefreshSeconds);
        Tick();
    }
}

void EventPopUp::Tick() {
    if (!_challenge || _kind == CountdownKind::None) return;
    std::string text;
    if (_kind == CountdownKind::ToEnd)
        text = CountdownText(ChallengeTimeToEnd(*_challenge, _stageTitle, _profile)) + std::string(ToEndSuffix);
    else
        text = CountdownText(_challenge->InitiateDate() - Timers::GameTime::Now()) + std::string(ToStartSuffix);
    if (auto* t = _challengeTimer.Get(); t && t->text() != text) t->SetText(text);
}

const std::string& EventPopUp::timerText() const {
    // A static string gives the returned reference something lasting to bind to when there is no
    // label.
    static const std::string empty;
    return _challengeTimer ? _challengeTimer->text() : empty;
}

void EventPopUp::OnOKBtnClicked() {
    Close();
    EnterButtonClicked.Raise();
}

// Back leads into the challenge as well: EnterButtonClicked is raised just as for a tap on the
// button.
void EventPopUp::OnBackBtnPressed() {
    Window::OnBackBtnPressed();
    OnOKBtnClicked();
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
