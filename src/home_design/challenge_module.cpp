/*
 * Turns challenge records and the player's saved variables into a state for an event, computed
 * afresh from the game clock at each query. GetStatus asks GetChallengeState about the other
 * events first and then about the event itself; that leads to Fixed or NonFixed, while ReopenRule
 * and TriggerEventExpired settle reopened and lapsed runs. These steps write state texts back into
 * the profile, so one answer feeds the next query. Fixed also sets a flag that NonFixed reads,
 * which makes the order of queries matter. FillEventList merges built-in and saved events into the
 * list that these queries walk.
 */
#include "home_design/challenge_module.h"

#include <algorithm>

#include "core/app/game_time.h"
#include "core/content/asset_loader.h"
#include "core/di/context.h"
#include "home_design/home_log.h"
#include "platform/resources/resources.h"
#include "profile/player_profile.h"

namespace Quillmoor::HomeDesign {

using Platform::DateTime;
using Platform::DateTimeKind;
using Platform::TimeSpan;
using Profile::PlayerProfileV3;

namespace {

// Gives nullopt instead of building an impossible date. The month has to be checked before
// DaysInMonth is asked about it. For 29 February 2023 the month passes, but 29 is more than the 28
// days, so the result is nullopt.
std::optional<DateTime> MakeDate(int year, int month, int day, int hour, int minute) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return std::nullopt;
    if (year < 1 || year > 9999 || month < 1 || month > 12) return std::nullopt;
    if (day < 1 || day > DateTime::DaysInMonth(year, month)) return std::nullopt;
    return DateTime(year, month, day, hour, minute, 0, DateTimeKind::Utc);
}

// These texts are stored in the saved profile, so changing one would make existing saves read
// differently. The code here writes only Expired and InProgress; the other three are only compared
// against.
const char* kExpired = "Expired";
const char* kInProgress = "InProgress";
const char* kAnnounced = "Announced";
const char* kCompleted = "Completed";
const char* kUpComing = "UpComing";

std::string NameOf(const ChallengeEventData& e) {
    return e.Name.value_or("");
}

// A missing map, a missing key and a stored null all give nullopt, which the state rules read as
// an event with no history. An empty stored text is still a text and takes the other path.
std::optional<std::string> Text(const PlayerProfileV3& p, const std::string& name) {
    if (!p.StringVariables) return std::nullopt;
    auto it = p.StringVariables->find(ChallengeKeys::Key(name));
    if (it == p.StringVariables->end() || !it->second) return std::nullopt;
    return *it->second;
}

void SetText(PlayerProfileV3& p, const std::string& name, const char* text) {
    if (!p.StringVariables) p.StringVariables.emplace();
    (*p.StringVariables)[ChallengeKeys::Key(name)] = std::string(text);
}

std::optional<DateTime> TimeVar(const PlayerProfileV3& p, const std::string& key) {
    if (!p.TimeVariable) return std::nullopt;
    auto it = p.TimeVariable->find(key);
    if (it == p.TimeVariable->end()) return std::nullopt;
    return it->second;
}

std::int32_t IntVar(const PlayerProfileV3& p, const std::string& key) {
    if (!p.IntVariables) return 0;
    auto it = p.IntVariables->find(key);
    return it == p.IntVariables->end() ? 0 : it->second;
}

std::int32_t LastWon(const PlayerProfileV3& p) {
    return p.State ? p.State->LastMatch3LevelWon : 0;
}

// Both ends are inclusive and are compared with the last level won, not the next one to play. With
// a range of 10 to 20, a player whose last win is 10 or 20 is inside, and one at 21 is outside.
bool InWindow(const ChallengeEventData& e, const PlayerProfileV3& p) {
    const std::int32_t l = LastWon(p);
    return e.MinMatch3Level <= l && l <= e.MaxMatch3Level;
}

// Creates the list when the profile has none, even if no record is found; GetStatus depends on
// this when it appends without checking. The pointer refers to the entry inside the profile's
// list, so it must not be kept across changes to that list.
Profile::ProfileEventData* Record(PlayerProfileV3& p, const std::string& name) {
    if (!p.ProfileEventDatas) p.ProfileEventDatas.emplace();
    for (auto& r : *p.ProfileEventDatas)
        if (r && r->EventName && *r->EventName == name) return &*r;
    return nullptr;
}

bool IsOffered(ChallengeState s) {
    return s == ChallengeState::UpComing || s == ChallengeState::Available;
}
bool IsRunning(ChallengeState s) {
    return s == ChallengeState::Announced || s == ChallengeState::InProgress;
}
// UpComing is left out: it counts as offered when events are weighed against each other, but does
// not make an event active for the player.
bool IsLive(ChallengeState s) {
    return s == ChallengeState::Available || s == ChallengeState::InProgress ||
           s == ChallengeState::Announced;
}

}  // namespace

namespace ChallengeKeys {
// The same key serves the text map and the time map, which are separate and so do not clash. Event
// names must not differ only by a trailing "_Exp": the key of "A_Exp" equals the reopen key of
// "A", and both are looked up in the time map.
std::string Key(const std::string& name) {
    return "challenge:" + name;
}
std::string ReopenKey(const std::string& name) {
    return "challenge:" + name + "_Exp";
}
}  // namespace ChallengeKeys

const char* ToString(ChallengeState state) {
    switch (state) {
        case ChallengeState::NotEligible:
            return "NotEligible";
        case ChallengeState::UpComing:
            return "UpComing";
        case ChallengeState::Announced:
            return "Announced";
        case ChallengeState::Available:
            return "Available";
        case ChallengeState::InProgress:
            return "InProgress";
        case ChallengeState::Expired:
            return "Expired";
        case ChallengeState::Completed:
            return "Completed";
        case ChallengeState::NotAttended:
            return "NotAttended";
    }
    // Reached only by a value outside the cases above. Leaving out a default lets a compiler warn
    // when a new state has no text.
    return "NotEligible";
}

// ---- the record ----

DateTime ChallengeEventData::InitiateDate() const {
    // The cached date is its own validity check: if the five fields still match, it is returned,
    // so changing a field needs no reset call. Impossible fields can never match a real date and
    // are rebuilt on each call.
    if (_initateDate.Day() == InitiateDay && _initateDate.Year() == InitiateYear &&
        _initateDate.Month() == InitiateMonth && _initateDate.Hour() == InitiateHour &&
        _initateDate.Minute() == InitiateMinuite)
        return _initateDate;
    // Impossible dates are refused at load; one set by hand later reads as the earliest date.
    _initateDate = MakeDate(InitiateYear, InitiateMonth, InitiateDay, InitiateHour, InitiateMinuite)
                       .value_or(DateTime());
    return _initateDate;
}

DateTime ChallengeEventData::ExpirationDate() const {
    if (_expirationDate.Day() == ExpirationDay && _expirationDate.Year() == ExpirationYear &&
        _expirationDate.Month() == ExpirationMonth && _expirationDate.Hour() == ExpirationHour &&
        _expirationDate.Minute() == ExpirationMinuite)
        return _expirationDate;
    _expirationDate =
        MakeDate(ExpirationYear, ExpirationMonth, ExpirationDay, ExpirationHour, ExpirationMinuite)
            .value_or(DateTime());
    return _expirationDate;
}

bool ChallengeEventData::HasValidDates() const {
    return MakeDate(InitiateYear, InitiateMonth, InitiateDay, InitiateHour, InitiateMinuite) &&
           MakeDate(ExpirationYear, ExpirationMonth, ExpirationDay, ExpirationHour, ExpirationMinuite);
}

void ChallengeEventData::Init(const ChallengeEventDataSaveable& s) {
    Name = s.Name;
    Id = s.Id;
    InitiateMinuite = s.InitiateMinuite;
    InitiateHour = s.InitiateHour;
    InitiateDay = s.InitiateDay;
    InitiateMonth = s.InitiateMonth;
    InitiateYear = s.InitiateYear;
    ExpirationMinuite = s.ExpirationMinuite;
    ExpirationHour = s.ExpirationHour;
    ExpirationDay = s.ExpirationDay;
    ExpirationMonth = s.ExpirationMonth;
    ExpirationYear = s.ExpirationYear;
    MaxMatch3Level = s.MaxMatch3Level;
    MinMatch3Level = s.MinMatch3Level;
    IsFixedEvent = s.IsFixedEvent;
    // The saved form does not carry these three, so they are reset rather than left over from
    // earlier contents. The cached dates need no reset because their getters compare them with the
    // fields.
    AssetsKey.reset();
    AnnounceDialogue.reset();
    DownloadSize = -1;
}

ChallengeEventDataSaveable ChallengeEventData::ToSaveable() const {
    ChallengeEventDataSaveable s;
    s.Name = Name;
    s.Id = Id;
    s.InitiateMinuite = InitiateMinuite;
    s.InitiateHour = InitiateHour;
    s.InitiateDay = InitiateDay;
    s.InitiateMonth = InitiateMonth;
    s.InitiateYear = InitiateYear;
    s.ExpirationMinuite = ExpirationMinuite;
    s.ExpirationHour = ExpirationHour;
    s.ExpirationDay = ExpirationDay;
    s.ExpirationMonth = ExpirationMonth;
    s.ExpirationYear = ExpirationYear;
    s.MaxMatch3Level = MaxMatch3Level;
    s.MinMatch3Level = MinMatch3Level;
    s.IsFixedEvent = IsFixedEvent;
    return s;
}

std::shared_ptr<ChallengeEventData> ChallengeEventData::FromJson(const nlohmann::ordered_json& json,
                                                                 std::string* error) {
    // Gives each refusal the same shape: the reason goes to the caller if a place for it was
    // passed, and the result is null.
    auto fail = [&](std::string why) -> std::shared_ptr<ChallengeEventData> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    if (!json.is_object()) return fail("not an object");
    auto e = std::make_shared<ChallengeEventData>();
    try {
        // value() uses the default only for a missing key; a key with the wrong type throws and
        // the record is refused. Name and AssetsKey are tested first, so there a wrong type merely
        // leaves them unset.
        e->Id = json.value("Id", std::int64_t{0});
        if (json.contains("Name") && json["Name"].is_string()) e->Name = json["Name"].get<std::string>();
        if (json.contains("AssetsKey") && json["AssetsKey"].is_string())
            e->AssetsKey = json["AssetsKey"].get<std::string>();
        e->InitiateMinuite = json.value("InitiateMinuite", 0);
        e->InitiateHour = json.value("InitiateHour", 0);
        e->InitiateDay = json.value("InitiateDay", 0);
        e->InitiateMonth = json.value("InitiateMonth", 0);
        e->InitiateYear = json.value("InitiateYear", 0);
        e->IsFixedEvent = json.value("IsFixedEvent", false);
        e->ExpirationMinuite = json.value("ExpirationMinuite", 0);
        e->ExpirationHour = json.value("ExpirationHour", 0);
        e->ExpirationDay = json.value("ExpirationDay", 0);
        e->ExpirationMonth = json.value("ExpirationMonth", 0);
        e->ExpirationYear = json.value("ExpirationYear", 0);
        e->DownloadSize = json.value("DownloadSize", std::int64_t{-1});
        e->MaxMatch3Level = json.value("MaxMatch3Level", 0);
        e->MinMatch3Level = json.value("MinMatch3Level", 0);
    } catch (const nlohmann::json::exception& ex) {
        return fail(std::string("malformed field: ") + ex.what());
    }
    // This also catches missing date fields: a day, month or year left at 0 is impossible, while a
    // missing hour or minute simply means 0.
    if (!e->HasValidDates()) return fail("impossible start or end date");
    if (json.contains("AnnounceDialogue") && json["AnnounceDialogue"].is_string()) {
        // A dialogue that fails to load costs only the dialogue: the event is kept without it and
        // a warning is logged.
        auto loaded = DialogueSystem::SceneDialogueData::Load(json["AnnounceDialogue"].get<std::string>());
        if (loaded.data)
            e->AnnounceDialogue =
                std::make_shared<DialogueSystem::SceneDialogueData>(std::move(*loaded.data));
        else
            HomeLog::Warn("challenge event " + e->Name.value_or("?") + ": " + loaded.error);
    }
    return e;
}

std::vector<std::shared_ptr<ChallengeEventData>> ChallengeEventData::LoadBuiltIn() {
    std::vector<std::shared_ptr<ChallengeEventData>> out;
    for (const std::string& path : Platform::Resources::ListRecords(RecordsFolder)) {
        auto json = Platform::Resources::TryLoadJson(path);
        // This reason stands when the file could not be read, since FromJson then never runs to
        // replace it.
        std::string error = "unreadable record";
        auto e = json ? FromJson(*json, &error) : nullptr;
        if (!e) {
            std::string name = json && json->is_object() ? json->value("Name", std::string()) : std::string();
            HomeLog::Error("challenge event " + (name.empty() ? path : name) + " (" + path +
                           ") refused: " + error);
            continue;
        }
        out.push_back(std::move(e));
    }
    return out;
}

// ---- the module ----

void ChallengeModule::OnRegister(Core::DI::IContext& context) {
    Module::OnRegister(context);
    _assetLoader = context.Get<Core::AssetStreaming::AssetLoader>();
}

// Marks an event expired and counts it at most once per run. The old text has to be read before it
// is overwritten: a second call finds Expired and skips the counter. A reopen puts InProgress
// back, so a later lapse counts again.
void ChallengeModule::TriggerEventExpired(PlayerProfileV3* profile, const ChallengeEventData& event) {
    if (!profile) return;
    PlayerProfileV3& p = *profile;
    const std::string name = NameOf(event);
    auto text = Text(p, name);
    // Having entered means the event's bare name, without the "challenge:" prefix, is present in
    // both the stage states and the integer variables. An event that was never entered is still
    // marked expired, but not counted.
    const bool entered = p.State && p.State->StageStates && p.State->StageStates->count(name) &&
                         p.IntVariables && p.IntVariables->count(name);
    if (text && *text != kExpired && entered) p.AddToIntVariable("TotalEventsExpired", 1);
    if (auto* record = Record(p, name)) record->IsExpired = true;
    SetText(p, name, kExpired);
}

// Settles an event that has a reopen time. The end is exclusive: with a reopen until 12:00, 11:59
// is InProgress and 12:00 is Expired. Writing InProgress replaces an Expired text from the earlier
// run.
ChallengeState ChallengeModule::ReopenRule(const ChallengeEventData& e, PlayerProfileV3& p) {
    const std::string name = NameOf(e);
    auto reopen = TimeVar(p, ChallengeKeys::ReopenKey(name));
    if (reopen && Timers::GameTime::Now() < *reopen) {
        if (e.IsFixedEvent) _isFixedEventActive = true;
        SetText(p, name, kInProgress);
        return ChallengeState::InProgress;
    }
    TriggerEventExpired(&p, e);
    return ChallengeState::Expired;
}

// A fixed event runs from the moment the player entered it, not from its calendar dates. The flag
// is cleared first and set again on the paths that hold the slot, so it reflects the last fixed
// event queried, and NonFixed answers according to that.
ChallengeState ChallengeModule::Fixed(const ChallengeEventData& e, PlayerProfileV3& p) {
    _isFixedEventActive = false;
    if (!InWindow(e, p)) return ChallengeState::NotEligible;
    const std::string name = NameOf(e);
    const auto text = Text(p, name);
    const bool reopen = TimeVar(p, ChallengeKeys::ReopenKey(name)).has_value();
    if (auto entry = TimeVar(p, ChallengeKeys::Key(name))) {
        if (!text) {
            _isFixedEventActive = true;
            return ChallengeState::Available;
        }
        if (*text == kCompleted) return ChallengeState::Completed;
        // The order matters: completion beats a reopen, and a reopen is looked at before the
        // Expired text, because a reopened event may still carry that text from its first run.
        if (reopen) return ReopenRule(e, p);
        if (*text == kExpired) return ChallengeState::Expired;
        // The two authored dates only supply a length here. Dates from 1 March 00:00 to 4 March
        // 00:00 give three days, so an entry on 10 May at 09:00 runs until just before 13 May at
        // 09:00.
        if (Timers::GameTime::Now() - *entry < e.ExpirationDate() - e.InitiateDate()) {
            _isFixedEventActive = true;
            return ChallengeState::InProgress;
        }
        TriggerEventExpired(&p, e);
        return ChallengeState::Expired;
    }
    if (reopen) return ReopenRule(e, p);
    _isFixedEventActive = true;
    if (!text) return ChallengeState::Available;
    // Without an entry time there is nothing to measure a run from, so a text that shows a started
    // run reads as Expired. Nothing is written on this path.
    if (*text == kExpired || *text == kInProgress || *text == kAnnounced) return ChallengeState::Expired;
    if (*text == kCompleted) return ChallengeState::Completed;
    return ChallengeState::Available;
}

// A non-fixed event follows its calendar dates in three phases: before the start, from the end on,
// and between them. The start belongs to the running phase and the end does not.
ChallengeState ChallengeModule::NonFixed(const ChallengeEventData& e, PlayerProfileV3& p) {
    const std::string name = NameOf(e);
    const DateTime now = Timers::GameTime::Now();
    const DateTime start = e.InitiateDate(), end = e.ExpirationDate();
    const auto text = Text(p, name);
    const auto reopen = TimeVar(p, ChallengeKeys::ReopenKey(name));
    const bool inWindow = InWindow(e, p);

    if (now < start) {
        if (!inWindow || _isFixedEventActive) return ChallengeState::NotEligible;
        if (!text) return ChallengeState::UpComing;
        if (*text == kCompleted) return ChallengeState::Completed;
        if (reopen && now < *reopen) {
            SetText(p, name, kInProgress);
            return ChallengeState::InProgress;
        }
        return *text == kExpired ? ChallengeState::Expired : ChallengeState::UpComing;
    }
    if (now >= end) {
        // An event the player never took up ends as NotAttended and writes nothing, so it gets no
        // Expired text and adds nothing to the expired counter.
        if (!text || *text == kUpComing) return ChallengeState::NotAttended;
        if (*text == kCompleted) return ChallengeState::Completed;
        if (reopen) return ReopenRule(e, p);
        TriggerEventExpired(&p, e);
        return ChallengeState::Expired;
    }
    if (!inWindow) return text ? ChallengeState::InProgress : ChallengeState::NotEligible;
    // A new player is not offered the event in its last 24 hours. If it ends on 4 March at 12:00,
    // it is still Available on 3 March at exactly 12:00 and NotEligible a moment later. A player
    // who already has a text is not held to this.
    if (!text)
        return _isFixedEventActive || now > end - TimeSpan::FromHours(24) ? ChallengeState::NotEligible
                                                                          : ChallengeState::Available;
    if (*text == kCompleted) return ChallengeState::Completed;
    if (reopen && now < *reopen) {
        SetText(p, name, kInProgress);
        return ChallengeState::InProgress;
    }
    // A reopen time still set at this point has passed, so the run is over even though the
    // calendar end is not reached. Calling this again for an Expired text leaves the counter
    // alone.
    if (reopen || *text == kExpired) {
        TriggerEventExpired(&p, e);
        return ChallengeState::Expired;
    }
    // An active fixed event holds back this one even if it was announced or in progress.
    // Completed, reopened and expired events have already been answered above.
    if (_isFixedEventActive) return ChallengeState::NotEligible;
    if (*text == kAnnounced) return ChallengeState::Announced;
    if (*text == kInProgress) return ChallengeState::InProgress;
    return ChallengeState::Available;
}

ChallengeState ChallengeModule::GetChallengeState(const ChallengeEventData& event, PlayerProfileV3* profile) {
    if (!profile) return ChallengeState::NotEligible;
    return event.IsFixedEvent ? Fixed(event, *profile) : NonFixed(event, *profile);
}

// Applies the rule that one event runs at a time. If A is in progress and B is available, A
// answers InProgress and B answers NotEligible. If both are merely offered, each keeps its own
// state.
ChallengeState ChallengeModule::GetStatus(const ChallengeEventData& event, PlayerProfileV3* profile) {
    if (!profile) return ChallengeState::NotEligible;
    PlayerProfileV3& p = *profile;
    const std::string name = NameOf(event);
    bool otherOffered = false, otherRunning = false;
    for (const auto& other : challengeEvents) {
        if (!other || NameOf(*other) == name) continue;
        // The others are queried before this event so that a fixed one among them has set the flag
        // NonFixed reads. These queries may write the other events' texts, but do not bring their
        // record flags in step; an expiry still marks its record.
        const ChallengeState s = GetChallengeState(*other, profile);
        if (IsOffered(s)) otherOffered = true;
        if (IsRunning(s)) otherRunning = true;
        // Only ever raised here; it stays set until SetIsEventActive clears it.
        if (IsOffered(s) || IsRunning(s)) _isEventActive = true;
    }

    ChallengeState result;
    const ChallengeState own = GetChallengeState(event, profile);
    Profile::ProfileEventData* record = Record(p, name);
    if (otherRunning && IsOffered(own)) {
        result = ChallengeState::NotEligible;
    } else if (otherOffered && IsRunning(own)) {
        // Stores the running state as InProgress, so an event that was only announced moves on as
        // soon as another one is on offer.
        SetText(p, name, kInProgress);
        result = ChallengeState::InProgress;
    } else {
        result = GetChallengeState(event, profile);
        record = Record(p, name);
        // The record is made the first time the event is Available and captures the player's
        // progress at that moment. Later queries find it and leave these values alone.
        if (!record && result == ChallengeState::Available) {
            const DateTime now = Timers::GameTime::Now();
            Profile::ProfileEventData r;
            r.EventName = name;
            r.UnlockedAtMinute = now.Minute();
            r.UnlockedAtHour = now.Hour();
            r.UnlockedAtDay = now.Day();
            r.UnlockedAtMonth = now.Month();
            r.UnlockedAtYear = now.Year();
            // Stores the level after the last one won: with 41 won, this is 42.
            r.CurrentMatch3LevelAtUnlock = LastWon(p) + 1;
            r.CurrentPlayerSessionCounAtUnlock = IntVar(p, "TotalSessionCount");
            r.CurrentPlayerSessionLengthAtUnlock = IntVar(p, "TotalSessionsLengthMinute");
            r.TotalTriesAtUnlock = IntVar(p, "NumberOfMatch3Retries");
            // The server-time fields stay 0: no server answers the time request in this game.
            p.ProfileEventDatas->push_back(std::move(r));
            return result;
        }
    }
    // Every answer keeps the record in step, the one-at-a-time answers included.
    if (record) {
        // The three flags are rewritten from the latest answer, not accumulated, so a reopened
        // event loses IsExpired and gains IsActive.
        record->IsExpired = result == ChallengeState::Expired;
        record->IsFinished = result == ChallengeState::Completed;
        record->IsActive = result == ChallengeState::InProgress;
    }
    return result;
}

bool ChallengeModule::IsEventActiveForPlayer(const ChallengeEventData& event, PlayerProfileV3* profile) {
    return IsLive(GetStatus(event, profile));
}

bool ChallengeModule::IsAnyChallengeAvailable(PlayerProfileV3* profile) {
    // Every event is queried: each query keeps its own record in step.
    bool any = false;
    // Walks a copy of the list, which keeps the events alive and the loop valid even if an
    // override of the virtual GetStatus changes the list.
    for (const auto& e : std::vector(challengeEvents))
        if (e && IsLive(GetStatus(*e, profile))) any = true;
    return any;
}

// List order decides: the first live event wins, and the search stops there, so later events do
// not get their own GetStatus call. Without a profile every event is NotEligible and the result is
// null.
std::shared_ptr<ChallengeEventData> ChallengeModule::GetAvailableChallenge(PlayerProfileV3* profile) {
    for (const auto& e : std::vector(challengeEvents))
        if (e && IsLive(GetStatus(*e, profile))) return e;
    return nullptr;
}

void ChallengeModule::FillEventList(std::vector<std::shared_ptr<ChallengeEventData>> builtIn,
                                    PlayerProfileV3* profile) {
    challengeEvents.clear();
    for (auto& e : builtIn)
        if (e) challengeEvents.push_back(std::move(e));
    if (!profile) return;
    if (!profile->ChallengeEventDataSaveables) profile->ChallengeEventDataSaveables.emplace();
    auto& saved = *profile->ChallengeEventDataSaveables;
    // Looks at the list as it grows, so a built-in event wins over a saved copy with the same Id,
    // and two saved copies sharing an Id yield one event.
    auto known = [&](std::int64_t id) {
        return std::any_of(challengeEvents.begin(), challengeEvents.end(),
                           [&](const auto& e) { return e->Id == id; });
    };
    for (const auto& s : saved) {
        if (!s || known(s->Id)) continue;
        auto e = std::make_shared<ChallengeEventData>();
        e->Init(*s);
        if (!e->HasValidDates()) {
            HomeLog::Error("saved challenge event " + e->Name.value_or("?") + " (" + std::to_string(e->Id) +
                           ") refused: impossible start or end date");
            continue;
        }
        challengeEvents.push_back(std::move(e));
    }
    for (const auto& e : challengeEvents) {
        bool found =
            std::any_of(saved.begin(), saved.end(), [&](const auto& s) { return s && s->Id == e->Id; });
        // Appending is fine here because the loop walks the event list, not the saved one. An
        // existing saved copy is not updated from the built-in event.
        if (!found) saved.emplace_back(e->ToSaveable());
    }
}

// Null entries are skipped, so positions in the result match the event list only when it has none.
// The profile object must not itself have been declared const, since the queries write through the
// cast.
std::vector<ChallengeState> ChallengeModule::ChallengeStatuses(const PlayerProfileV3& profile) {
    // The packs hold the profile as const, but a status query writes it, as every query does.
    auto* p = const_cast<PlayerProfileV3*>(&profile);
    std::vector<ChallengeState> out;
    for (const auto& e : std::vector(challengeEvents))
        if (e) out.push_back(GetStatus(*e, p));
    return out;
}

}  // namespace Quillmoor::HomeDesign
