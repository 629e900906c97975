/*
 * Runs the challenge module against a fake clock and a profile built in memory, checking the state
 * an event has at a given moment, the statistics kept beside it and the list of events itself. An
 * event's progress lives in the profile's variable maps under "challenge:" plus its name, so a
 * case is set up by writing those entries and checked by reading them back. Asking for a state can
 * change the profile and the module's own flags, so the order of queries matters. The last test
 * turns an event into the generic live-op form, which follows the same clock.
 */
#include "home_design/challenge_module.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/logging/log.h"
#include "home_design/live_ops.h"
#include "platform/time/clock.h"
#include "profile/player_profile.h"
#include "support/reset_statics.h"

using namespace Quillmoor;
using namespace Quillmoor::HomeDesign;
using Platform::DateTime;
using Platform::DateTimeKind;
using Platform::TimeSpan;

namespace {

const DateTime kStart(2027, 3, 1, 0, 0, 0, DateTimeKind::Utc);

// Builds an event that starts at kStart and ends length later, split into date fields: three days
// gives 1 March 00:00 to 4 March 00:00. The fields stop at minutes, so a length with odd seconds
// would lose them.
std::shared_ptr<ChallengeEventData> Event(std::int64_t id, const std::string& name, bool fixed,
                                          TimeSpan length) {
    auto e = std::make_shared<ChallengeEventData>();
    e->Id = id;
    e->Name = name;
    e->IsFixedEvent = fixed;
    const DateTime end = kStart + length;
    e->InitiateYear = kStart.Year(), e->InitiateMonth = kStart.Month(), e->InitiateDay = kStart.Day();
    e->InitiateHour = kStart.Hour(), e->InitiateMinuite = kStart.Minute();
    e->ExpirationYear = end.Year(), e->ExpirationMonth = end.Month(), e->ExpirationDay = end.Day();
    e->ExpirationHour = end.Hour(), e->ExpirationMinuite = end.Minute();
    // The level window for all events made here. The tests use 10 as a level inside it, and 3 and
    // 50 as levels outside.
    e->MinMatch3Level = 6;
    e->MaxMatch3Level = 40;
    return e;
}

// The clock is declared first and so installed before the profile and the module are built. Tests
// move time through this pointer.
class ChallengeModuleTest : public ::testing::Test {
protected:
    std::shared_ptr<Platform::FakeClock> clock = Platform::Clock::InstallFake(kStart);
    Profile::PlayerProfileV3 profile;
    ChallengeModule module;

    void SetUp() override {
        profile.State = std::make_shared<Profile::GameState>();
        profile.State->LastMatch3LevelWon = 10;
    }
    // Statics are put back after each test, so that what one test leaves in them does not reach
    // the next.
    void TearDown() override { Quillmoor::Testing::ResetAllStatics(); }

    // An absent entry and an empty text are different answers, hence the optional. Using find
    // instead of [] keeps the check from creating the entry it looks for.
    std::optional<std::string> Text(const std::string& name) {
        auto it = profile.StringVariables->find("challenge:" + name);
        if (it == profile.StringVariables->end()) return std::nullopt;
        return it->second;
    }
    // A counter that was never written reads as 0.
    int Expired() {
        auto it = profile.IntVariables->find("TotalEventsExpired");
        return it == profile.IntVariables->end() ? 0 : it->second;
    }
    // Entering leaves two traces, a stage state and an int variable, both under the bare event
    // name without the "challenge:" prefix.
    void MarkEntered(const std::string& name) {
        (*profile.State->StageStates)[name] = Profile::StageState{};
        (*profile.IntVariables)[name] = 1;
    }
    // Entries of the list may be empty and are skipped. The result points into the profile's list,
    // so it must not be kept across anything that grows or replaces that list.
    Profile::ProfileEventData* Record(const std::string& name) {
        for (auto& r : *profile.ProfileEventDatas)
            if (r && r->EventName == name) return &*r;
        return nullptr;
    }
};

// One query and what it must leave behind. Times are offsets: now counts from the event's start,
// entry and reopen count from now. A row with now at 3 days and entry at -(2 days + 1 minute) was
// entered on 1 March at 23:59.
struct StateRow {
    const char* what;
    bool fixed;
    TimeSpan length;                  // E − I
    TimeSpan now;                     // from I
    int level;                        // last match-3 level won
    std::optional<std::string> text;  // the state text before the query
    std::optional<TimeSpan> entry;    // entry time, from now
    std::optional<TimeSpan> reopen;   // reopen end, from now
    bool entered;                     // the stage was entered
    ChallengeState expected;
    // Empty means that there must be no text entry at all after the query, so an event that was
    // merely looked at leaves none.
    std::optional<std::string> textAfter;
    int expiredAfter;
};

// For an event that is not fixed, the offer closes 24 hours before the end: a three-day event is
// still Available exactly 48 hours in and NotEligible one tick later. At the end, an event without
// a text was NotAttended, while an announced one turns Expired and is counted if its stage was
// entered.
TEST_F(ChallengeModuleTest, StatesFollowTheTimetableTextsAndWindow) {
    const TimeSpan d3 = TimeSpan::FromDays(3), d2 = TimeSpan::FromDays(2), h = TimeSpan::FromHours(1);
    // tick is the smallest step a TimeSpan has, used to land just past a limit.
    const TimeSpan m = TimeSpan::FromMinutes(1), tick(1);
    // A fixed event runs from the player's entry: two days long and entered a minute ago, it is
    // InProgress; entered two days and a minute ago, it is Expired. In the "never entered,
    // announced" row it is the entry time that is missing, though the stage is marked; the answer
    // is Expired while the text stays "Announced" and nothing is counted. A reopen end still ahead
    // makes an event InProgress even before its start or after its end, and once passed it gives
    // Expired again.
    const StateRow rows[] = {
        {"24 h before the end, no text",
         false,
         d3,
         d3 - TimeSpan::FromHours(24),
         10,
         {},
         {},
         {},
         false,
         ChallengeState::Available,
         {},
         0},
        {"one tick later",
         false,
         d3,
         d3 - TimeSpan::FromHours(24) + tick,
         10,
         {},
         {},
         {},
         false,
         ChallengeState::NotEligible,
         {},
         0},
        {"at the end without a text",
         false,
         d3,
         d3,
         10,
         {},
         {},
         {},
         false,
         ChallengeState::NotAttended,
         {},
         0},
        {"at the end announced, never entered",
         false,
         d3,
         d3,
         10,
         "Announced",
         {},
         {},
         false,
         ChallengeState::Expired,
         "Expired",
         0},
        {"at the end announced and entered",
         false,
         d3,
         d3,
         10,
         "Announced",
         {},
         {},
         true,
         ChallengeState::Expired,
         "Expired",
         1},
        {"before the start outside the window",
         false,
         d3,
         -h,
         3,
         {},
         {},
         {},
         false,
         ChallengeState::NotEligible,
         {},
         0},
        {"before the start with a running reopen",
         false,
         d3,
         -h,
         10,
         "Expired",
         {},
         h,
         false,
         ChallengeState::InProgress,
         "InProgress",
         0},
        {"fixed, entered a minute ago",
         true,
         d2,
         h,
         10,
         "Announced",
         -m,
         {},
         true,
         ChallengeState::InProgress,
         "Announced",
         0},
        {"fixed, entered longer ago than its length",
         true,
         d2,
         d3,
         10,
         "InProgress",
         -(d2 + m),
         {},
         true,
         ChallengeState::Expired,
         "Expired",
         1},
        {"fixed, never entered, announced",
         true,
         d2,
         h,
         10,
         "Announced",
         {},
         {},
         true,
         ChallengeState::Expired,
         "Announced",
         0},
        {"fixed, in the window and no text",
         true,
         d2,
         h,
         10,
         {},
         {},
         {},
         false,
         ChallengeState::Available,
         {},
         0},
        {"fixed, outside the window", true, d2, h, 50, {}, {}, {}, false, ChallengeState::NotEligible, {}, 0},
        {"expired with a future reopen end",
         false,
         d3,
         d3 + h,
         10,
         "Expired",
         {},
         h,
         true,
         ChallengeState::InProgress,
         "InProgress",
         0},
        {"reopen end passed",
         false,
         d3,
         d3 + h,
         10,
         "InProgress",
         {},
         -m,
         true,
         ChallengeState::Expired,
         "Expired",
         1},
        {"completed stays completed",
         false,
         d3,
         d3 + h,
         10,
         "Completed",
         {},
         {},
         true,
         ChallengeState::Completed,
         "Completed",
         0},
        {"running and announced",
         false,
         d3,
         h,
         10,
         "Announced",
         {},
         {},
         false,
         ChallengeState::Announced,
         "Announced",
         0},
    };
    for (const StateRow& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row gets a new profile and a new module, since both carry state from one query to
        // the next: the texts and the expiry counter in one, the active-event flags in the other.
        profile = Profile::PlayerProfileV3();
        module = ChallengeModule();
        profile.State = std::make_shared<Profile::GameState>();
        profile.State->LastMatch3LevelWon = row.level;
        module.challengeEvents = {Event(1, "Night", row.fixed, row.length)};
        clock->SetUtcNow(kStart + row.now);
        const DateTime now = kStart + row.now;
        if (row.text) (*profile.StringVariables)["challenge:Night"] = *row.text;
        // The entry time shares the key of the state text but sits in the time map. The reopen end
        // has the suffix "_Exp" there.
        if (row.entry) (*profile.TimeVariable)["challenge:Night"] = now + *row.entry;
        if (row.reopen) (*profile.TimeVariable)["challenge:Night_Exp"] = now + *row.reopen;
        if (row.entered) MarkEntered("Night");
        Profile::ProfileEventData seeded;
        seeded.EventName = "Night";
        // All three flags start out true, so a flag expected to be false has to be cleared by the
        // query. An Available row, for one, must end with none of them set.
        seeded.IsActive = seeded.IsFinished = seeded.IsExpired = true;
        profile.ProfileEventDatas->push_back(seeded);

        // This query comes before the checks below because it is what rewrites the text, the
        // counter and the record.
        EXPECT_EQ(module.GetStatus(*module.challengeEvents[0], &profile), row.expected);
        EXPECT_EQ(Text("Night"), row.textAfter);
        EXPECT_EQ(Expired(), row.expiredAfter);
        auto* record = Record("Night");
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->IsExpired, row.expected == ChallengeState::Expired);
        EXPECT_EQ(record->IsFinished, row.expected == ChallengeState::Completed);
        EXPECT_EQ(record->IsActive, row.expected == ChallengeState::InProgress);

        // Asking again changes nothing more.
        EXPECT_EQ(module.GetStatus(*module.challengeEvents[0], &profile), row.expected);
        // A row that has just expired took the counter from 0 to 1. Its text is now "Expired", and
        // a second query must not count it again.
        EXPECT_EQ(Expired(), row.expiredAfter);
    }
}

TEST_F(ChallengeModuleTest, AFixedEventHoldsBackTheOthersAndOneEventRunsAtATime) {
    auto fixed = Event(1, "Fixed", true, TimeSpan::FromDays(2));
    auto open = Event(2, "Open", false, TimeSpan::FromDays(3));
    clock->SetUtcNow(kStart + TimeSpan::FromHours(1));
    // The open event is asked about first, while no fixed event is known to be active. The same
    // question gets another answer a few lines down.
    EXPECT_EQ(module.GetChallengeState(*open, &profile), ChallengeState::Available);
    EXPECT_EQ(module.GetChallengeState(*fixed, &profile), ChallengeState::Available);
    // The flag was raised by the query for the fixed event, and from then on the open event is
    // held back.
    EXPECT_TRUE(module.IsFixedEventActive());
    EXPECT_EQ(module.GetChallengeState(*open, &profile), ChallengeState::NotEligible);
    profile.State->LastMatch3LevelWon = 50;  // the fixed event leaves the window and clears the flag
    EXPECT_EQ(module.GetChallengeState(*fixed, &profile), ChallengeState::NotEligible);
    // Level 10 suits both events again, so the next answer shows that the flag was cleared by the
    // query made at level 50.
    profile.State->LastMatch3LevelWon = 10;
    EXPECT_EQ(module.GetChallengeState(*open, &profile), ChallengeState::Available);

    // Two non-fixed events: the announced one runs, the other waits.
    auto first = Event(3, "First", false, TimeSpan::FromDays(3));
    auto second = Event(4, "Second", false, TimeSpan::FromDays(3));
    module.challengeEvents = {first, second};
    (*profile.StringVariables)["challenge:First"] = "Announced";
    // Second is asked about before First has been queried, so it is First's "Announced" text in
    // the profile that holds it back.
    EXPECT_EQ(module.GetStatus(*second, &profile), ChallengeState::NotEligible);
    EXPECT_TRUE(module.IsEventActive());
    // The table above expects Announced for an event with this text at this hour. Here the query
    // for Second has come first and found an active event, and First goes on to InProgress, so
    // keep these queries in order.
    EXPECT_EQ(module.GetStatus(*first, &profile), ChallengeState::InProgress);
    EXPECT_EQ(Text("First"), "InProgress");
    EXPECT_TRUE(module.IsAnyChallengeAvailable(&profile));
    // Compares pointers: the answer is the very event from the list, not an equal copy.
    EXPECT_EQ(module.GetAvailableChallenge(&profile), first);
}

TEST_F(ChallengeModuleTest, AnOfferedEventGetsOneStatisticsRecord) {
    auto e = Event(1, "Night", false, TimeSpan::FromDays(3));
    module.challengeEvents = {e};
    (*profile.IntVariables)["TotalSessionCount"] = 7;
    (*profile.IntVariables)["NumberOfMatch3Retries"] = 4;
    clock->SetUtcNow(DateTime(2027, 3, 1, 5, 30, 0, DateTimeKind::Utc));
    // The profile starts without any list of records, so the module has to create one before it
    // can add to it.
    profile.ProfileEventDatas.reset();
    EXPECT_EQ(module.GetStatus(*e, &profile), ChallengeState::Available);
    // The event is offered a second time, which must not add another record; the size below stays
    // 1.
    EXPECT_EQ(module.GetStatus(*e, &profile), ChallengeState::Available);
    ASSERT_EQ(profile.ProfileEventDatas->size(), 1u);
    const auto& r = *(*profile.ProfileEventDatas)[0];
    EXPECT_EQ(r.UnlockedAtHour, 5);
    EXPECT_EQ(r.UnlockedAtMinute, 30);
    EXPECT_EQ(r.UnlockedAtYear, 2027);
    // The level being played is one past the last one won: 10 won gives 11.
    EXPECT_EQ(r.CurrentMatch3LevelAtUnlock, 11);
    EXPECT_EQ(r.CurrentPlayerSessionCounAtUnlock, 7);
    // Taken from the NumberOfMatch3Retries variable set above, as the session count is from
    // TotalSessionCount.
    EXPECT_EQ(r.TotalTriesAtUnlock, 4);
    EXPECT_EQ(r.UnlockedAtDayServer, 0);
}

TEST_F(ChallengeModuleTest, TheEventListKeepsSavedEventsAndSavesNewOnes) {
    auto builtIn = Event(1, "Night", true, TimeSpan::FromDays(3));
    builtIn->AssetsKey = "Challenge_Night";
    // The three saved records share the name "Gone" and differ in id: 9 is sound, 10 and 11 get
    // dates that do not exist.
    ChallengeEventDataSaveable old = Event(9, "Gone", false, TimeSpan::FromDays(1))->ToSaveable();
    ChallengeEventDataSaveable bad = old;
    bad.Id = 10;
    bad.InitiateMonth = 13;
    ChallengeEventDataSaveable february = old;
    february.Id = 11;
    // Month 2 and day 30 are each in range on their own; the date is impossible only when they are
    // taken together.
    february.ExpirationMonth = 2, february.ExpirationDay = 30;
    profile.ChallengeEventDataSaveables->push_back(old);
    profile.ChallengeEventDataSaveables->push_back(bad);
    profile.ChallengeEventDataSaveables->push_back(february);
    std::vector<std::string> logs;
    Logger::Log::SetObserver([&](const Logger::LogCall& c) { logs.push_back(c.message); });

    module.FillEventList({builtIn}, &profile);
    // The observer writes into a local vector, so it is detached as soon as the call under test is
    // over.
    Logger::Log::SetObserver(nullptr);

    // The built-in event comes first, then saved event 9. Records 10 and 11 are left out.
    ASSERT_EQ(module.challengeEvents.size(), 2u);
    EXPECT_EQ(module.challengeEvents[0], builtIn);
    EXPECT_EQ(module.challengeEvents[1]->Id, 9);
    // An event restored from its saved form has no assets key and no dialogue, and its download
    // size reads -1.
    EXPECT_FALSE(module.challengeEvents[1]->AssetsKey);
    EXPECT_FALSE(module.challengeEvents[1]->AnnounceDialogue);
    EXPECT_EQ(module.challengeEvents[1]->DownloadSize, -1);
    // Three saved records plus the new built-in one. The refused records stay in the profile, and
    // the new one is added at the end, at index 3.
    ASSERT_EQ(profile.ChallengeEventDataSaveables->size(), 4u);
    EXPECT_EQ((*profile.ChallengeEventDataSaveables)[3]->Id, 1);
    EXPECT_EQ((*profile.ChallengeEventDataSaveables)[3]->Name, "Night");
    std::vector<std::string> refused;
    for (const auto& line : logs)
        if (line.find("refused") != std::string::npos) refused.push_back(line);
    // One line per refused record. Since the names are alike, the id in the line is what tells
    // them apart.
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_NE(refused[0].find("Gone"), std::string::npos);
    EXPECT_NE(refused[0].find("10"), std::string::npos);

    // A second boot finds every event saved.
    ChallengeModule again;
    again.FillEventList({Event(1, "Night", true, TimeSpan::FromDays(3))}, &profile);
    // Night is now both built in and saved, and is matched to its record instead of being listed
    // or saved twice.
    EXPECT_EQ(again.challengeEvents.size(), 2u);
    EXPECT_EQ(profile.ChallengeEventDataSaveables->size(), 4u);
}

TEST_F(ChallengeModuleTest, RecordsWithImpossibleDatesAreRefused) {
    std::string error;
    // No hour or minute is given, and the dates below come out at midnight, so missing ones count
    // as 0.
    nlohmann::ordered_json good = {{"Id", 5},
                                   {"Name", "Night"},
                                   {"InitiateYear", 2027},
                                   {"InitiateMonth", 2},
                                   {"InitiateDay", 28},
                                   {"ExpirationYear", 2027},
                                   {"ExpirationMonth", 3},
                                   {"ExpirationDay", 3},
                                   {"IsFixedEvent", true}};
    auto e = ChallengeEventData::FromJson(good, &error);
    ASSERT_TRUE(e) << error;
    EXPECT_EQ(e->InitiateDate(), DateTime(2027, 2, 28, 0, 0, 0, DateTimeKind::Utc));
    e->InitiateDay = 27;  // the cached date follows the field
    EXPECT_EQ(e->InitiateDate(), DateTime(2027, 2, 27, 0, 0, 0, DateTimeKind::Utc));
    // Each copy breaks a single rule: a month past 12, a day its month does not have, and an hour
    // past 23.
    auto month13 = good, february30 = good, hour24 = good;
    month13["InitiateMonth"] = 13;
    february30["ExpirationMonth"] = 2;
    february30["ExpirationDay"] = 30;
    hour24["InitiateHour"] = 24;
    for (const auto& bad : {month13, february30, hour24}) {
        // Cleared each time, so that the message of one record cannot satisfy the check for the
        // next.
        error.clear();
        EXPECT_FALSE(ChallengeEventData::FromJson(bad, &error)) << bad.dump();
        EXPECT_NE(error.find("date"), std::string::npos);
    }
}

}  // namespace

namespace {

// Replaces the eligibility rule with a switch, which leaves the clock and the calls to Start and
// Finish to decide the status.
class FixedEligibility : public LiveOps::LiveOpEvent {
public:
    using LiveOpEvent::LiveOpEvent;
    bool eligible = true;
    bool IsPlayerEligible() const override { return eligible; }
};

TEST_F(ChallengeModuleTest, TheGenericLiveOpFormRunsFromStartToFinish) {
    auto record = Event(7, "Night", false, TimeSpan::FromDays(3));
    auto data = LiveOps::MakeLiveOpEventData(*record);
    // The level window travels as named extra values, "Min" and "Max". A missing number reads as
    // 0, and a number asked for as a string gives nothing instead of being converted.
    EXPECT_EQ(LiveOps::ReadInt(data, "Min"), 6);
    EXPECT_EQ(LiveOps::ReadInt(data, "Max"), 40);
    EXPECT_EQ(LiveOps::ReadInt(data, "Missing"), 0);
    EXPECT_FALSE(LiveOps::ReadString(data, "Min"));
    EXPECT_EQ(data.Duration, TimeSpan::FromDays(3));

    FixedEligibility e(data, nullptr);
    // Before Start there is no personal deadline, which shows as the largest possible date.
    EXPECT_EQ(e.GetState().ExpirationDate, DateTime::MaxValue());
    clock->SetUtcNow(kStart + TimeSpan::FromHours(1));
    EXPECT_EQ(e.GetStatus(), LiveOps::LiveOpStatus::Playable);
    e.Start();
    EXPECT_EQ(e.GetStatus(), LiveOps::LiveOpStatus::InProgress);
    e.Finish();
    EXPECT_EQ(e.GetStatus(), LiveOps::LiveOpStatus::Success);
    // The completion time is what the clock said when Finish was called, one hour after the start.
    EXPECT_EQ(e.GetState().CompletedDate, kStart + TimeSpan::FromHours(1));
    e.eligible = false;
    // Eligibility outranks the outcome: an event already finished with Success reads NotEligible
    // once the player no longer qualifies.
    EXPECT_EQ(e.GetStatus(), LiveOps::LiveOpStatus::NotEligible);

    FixedEligibility late(data, nullptr);
    clock->SetUtcNow(kStart + TimeSpan::FromDays(4));
    // Never started, and asked about on day 4 of an event three days long.
    EXPECT_EQ(late.GetStatus(), LiveOps::LiveOpStatus::Expired);

    auto player = std::make_shared<Profile::PlayerProfile>();
    data.ExtraInfo->emplace_back("TutorialStepStarted", Networking::Wire::LegacyValue(128));
    LiveOps::HomeDesignChallengeEvent challenge(data, nullptr, player);
    player->TutorialStepFinished = 128;
    // Reaching the named step is not enough, the player has to be past it: 128 is refused, 129 is
    // let in.
    EXPECT_FALSE(challenge.IsPlayerEligible());
    player->TutorialStepFinished = 129;
    EXPECT_TRUE(challenge.IsPlayerEligible());
}

}  // namespace
