/*
 * Follows stage cards from the size query through entering, downloading, failing and time-limited
 * events, then checks the prize bar and the shipped challenge room. SetState starts a size query
 * that ends some frames later, so tests step until the card reports Ready or Open before pressing
 * its button. A download started from Open ends in Ready, or back in Open with an alert counted by
 * hub.opened. Event tests instead go through SetEventInfo with a challenge module, the profile's
 * variables and a clock that the test sets.
 */
#include "home_design/stage_selection/stage_widget.h"

#include <set>

#include "home_design/challenge_module.h"
#include "home_design/countdown_text.h"
#include "home_design/stage_records.h"
#include "home_design/stage_scene/stage_scene_file.h"
#include "home_design/stage_selection/stage_prize_progress_ui.h"
#include "platform/resources/resources.h"
#include "stage_list_fixture.h"

using namespace Quillmoor;
using namespace Quillmoor::HomeDesign;
using namespace Quillmoor::HomeDesign::Ui_Menus;
using Platform::DateTime;
using Platform::DateTimeKind;
using Platform::TimeSpan;
using State = StageWidget::EStageWidgetState;
namespace T = StageWidgetTexts;

namespace {

class StageWidgetTest : public Testing::StageListFixture {
protected:
    Profile::GameData gameData;

    // The title is the fixed "Night", which events must carry as their name to show on the card;
    // the address is what the room is looked up by. Normal cards get a null game data pointer.
    StageWidget& Card(const std::string& address, Profile::StageType type = Profile::StageType::Challenge) {
        Profile::StageData data;
        data.StageType = type;
        data.Address = address;
        data.Title = "Night";
        data.ShowTitle = "شب";
        auto& w = StageWidget::Build(MakeObject("Card"), {560, 860});
        w.Init(data, loader.get(), type == Profile::StageType::Challenge ? &gameData : nullptr);
        return w;
    }
    std::string Caption(StageWidget& w) { return w._enterBtnText.Get()->text(); }
    std::string SizeText(StageWidget& w) { return w._downloadSizeText.Get()->text(); }
    // The event runs from 2 to 5 March 2027, three days, for match-3 levels 0 to 100. It is
    // returned shared, so a test can still edit it after a module has taken it into its list.
    std::shared_ptr<ChallengeEventData> Event(bool fixed) {
        auto e = std::make_shared<ChallengeEventData>();
        e->Id = 1;
        e->Name = "Night";
        e->IsFixedEvent = fixed;
        e->InitiateYear = e->ExpirationYear = 2027;
        e->InitiateMonth = e->ExpirationMonth = 3;
        e->InitiateDay = 2;
        e->ExpirationDay = 5;
        e->MinMatch3Level = 0;
        e->MaxMatch3Level = 100;
        return e;
    }
};

TEST_F(StageWidgetTest, TheSizeDecidesBetweenEnteringAndDownloading) {
    Publish("Other", "rooms/other.bin", "x");
    auto& builtIn = Card("Level_1", Profile::StageType::Normal);
    auto& unknown = Card("NoSuchRoom", Profile::StageType::Normal);
    int entered = 0;
    auto c = builtIn.EnterButtonClicked.Subscribe([&](const Profile::StageData&) { ++entered; });
    builtIn.SetState(true, false, false);
    unknown.SetState(true, false, false);
    // Both queries end on their own time, so the wait covers both cards. The built-in room needs
    // no download, which makes it Ready; an unknown size gives Open with a dash in place of the
    // number.
    ASSERT_TRUE(StepUntil([&] { return builtIn.State() == State::Ready && unknown.State() == State::Open; }));
    EXPECT_EQ(Caption(builtIn), T::Enter);
    EXPECT_EQ(Caption(unknown), T::Get);
    EXPECT_EQ(SizeText(unknown), "—\n مگابایت");

    builtIn.OnEnterButtonClicked();
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(server.RequestCount("rooms/other.bin"), 0);

    // A failed size query on press shows the alert and downloads nothing.
    unknown.OnEnterButtonClicked();
    ASSERT_TRUE(StepUntil([&] { return hub.opened == 1; }));
    EXPECT_EQ(unknown.State(), State::Open);
    EXPECT_EQ(hub.box.Get()->senderName(), "LevelSelector");

    // Closed or locked cards neither enter nor download.
    builtIn.SetState(false, false, false);
    EXPECT_EQ(builtIn.State(), State::Locked);
    EXPECT_EQ(Caption(builtIn), T::Locked);
    builtIn.OnEnterButtonClicked();
    EXPECT_EQ(entered, 1);
}

TEST_F(StageWidgetTest, ARoomDownloadsWithItsBarAndThenEnters) {
    // One byte short of two million: the size is cut to whole megabytes and shows 1, where
    // rounding would show 2.
    Publish("Night_Room", "rooms/night.bin", std::string(1999999, 'r'));
    server.SetSlow("rooms/night.bin", 400000, 20);
    auto& w = Card("Night_Room");
    w.SetState(true, false, false);
    // Open alone is not enough to wait for, because an unknown size gives Open too.
    ASSERT_TRUE(StepUntil([&] { return w.State() == State::Open && SizeText(w) != T::UnknownSize; }));
    EXPECT_EQ(SizeText(w), "1\n مگابایت");
    EXPECT_EQ(Caption(w), T::Get);

    w.OnEnterButtonClicked();
    ASSERT_TRUE(StepUntil([&] { return w.State() == State::Downloading; }));
    EXPECT_EQ(Caption(w), T::Downloading);
    // The speed divides by the exact size, 1.999999, and gives about 1.25; dividing by the
    // displayed 1 would give 2.5.
    EXPECT_FLOAT_EQ(w.DownloadBarSpeed(), 2.5f / 1.999999f);
    EXPECT_EQ(w._downloadPercent.Get()->text().back(), '%');
    ASSERT_TRUE(StepUntil([&] { return w.State() == State::Ready; }, 0.05));
    EXPECT_EQ(Caption(w), T::Enter);
    EXPECT_FLOAT_EQ(w._downloadBar.Get()->fillAmount(), 1);
    EXPECT_FALSE(w._downloadPercent.Get()->sceneObject().activeSelf());
    EXPECT_EQ(hub.opened, 0);

    int entered = 0;
    auto c = w.EnterButtonClicked.Subscribe([&](const Profile::StageData&) { ++entered; });
    w.OnEnterButtonClicked();
    EXPECT_EQ(entered, 1);
}

TEST_F(StageWidgetTest, ProgressCountsFromTheFirstReport) {
    auto& w = Card("Night_Room");
    // The first report is the zero point: (0.7 - 0.4) / (1 - 0.4) = 0.5. When the first report is
    // already 1 that divisor would be 0, so this case has to yield 1 by itself.
    w.OnProgress(0.4f, 100);
    w.OnProgress(0.7f, 100);
    EXPECT_NEAR(w.DownloadProgressTarget(), 0.5f, 1e-5);
    auto& full = Card("Night_Room");
    full.OnProgress(1, 100);
    EXPECT_FLOAT_EQ(full.DownloadProgressTarget(), 1);
}

TEST_F(StageWidgetTest, FailedDownloadsEndOnceWithTheAlert) {
    Publish("Night_Room", "rooms/night.bin", std::string(300000, 'r'));
    server.SetSlow("rooms/night.bin", 50000, 30);
    auto& w = Card("Night_Room");
    w.SetState(true, false, false);
    ASSERT_TRUE(StepUntil([&] { return w.State() == State::Open && SizeText(w) != T::UnknownSize; }));
    w.OnEnterButtonClicked();
    ASSERT_TRUE(StepUntil([&] { return w.State() == State::Downloading; }));
    // A negative progress is the failure report. It is sent by hand while the real download is
    // still running, so that a second outcome can arrive later.
    w.OnProgress(-1, 0);
    EXPECT_EQ(w.State(), State::Open);
    EXPECT_EQ(Caption(w), T::Get);
    EXPECT_EQ(hub.opened, 1);
    // The download's own end, later, changes nothing.
    for (int i = 0; i < 60; ++i) {
        Step(0.1);
        // Simulated time alone would not give the server time to send its answer; the sleeps add
        // at least 600 ms of real time in all.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(w.State(), State::Open);
    EXPECT_EQ(hub.opened, 1);
    EXPECT_EQ(hub.box.Get()->shownText(), T::DownloadAlert);
    EXPECT_EQ(hub.box.Get()->shownHeader(), "توجه");
    EXPECT_NE(std::string(T::DownloadAlert).find("ذخیره\u200Cشده"), std::string::npos);
    EXPECT_NE(std::string(T::DownloadAlert).find("می\u200Cتوانید"), std::string::npos);
}

TEST_F(StageWidgetTest, ADownloadWithoutAnOutcomeTimesOutAfterTenMinutes) {
    Publish("Night_Room", "rooms/night.bin", std::string(4000, 'r'));
    server.SetSlow("rooms/night.bin", 1, 500);
    auto& w = Card("Night_Room");
    w.SetState(true, false, false);
    ASSERT_TRUE(StepUntil([&] { return w.State() == State::Open && SizeText(w) != T::UnknownSize; }));
    w.OnEnterButtonClicked();
    ASSERT_TRUE(StepUntil([&] { return w.State() == State::Downloading; }));
    // 500 simulated seconds are below the limit; the sixth step reaches 600, and the short one
    // after it gets past the boundary.
    for (int i = 0; i < 5; ++i) Step(100);
    EXPECT_EQ(w.State(), State::Downloading);
    Step(100);
    Step(0.1);
    EXPECT_EQ(w.State(), State::Open);
    EXPECT_EQ(hub.opened, 1);
}

TEST_F(StageWidgetTest, BadContentAndNoNetworkShowTheAlert) {
    Publish("Night_Room", "rooms/night.bin", "good room");
    // The content is replaced after publishing. Both strings are nine characters long, so a
    // comparison of sizes would not notice; the check has to look at the bytes.
    server.SetFile("rooms/night.bin", "tampered!");
    auto& w = Card("Night_Room");
    w.SetState(true, false, false);
    ASSERT_TRUE(StepUntil([&] { return w.State() == State::Open && SizeText(w) != T::UnknownSize; }));
    w.OnEnterButtonClicked();
    ASSERT_TRUE(StepUntil([&] { return hub.opened == 1; }));
    EXPECT_EQ(w.State(), State::Open);

    device->SetReachability(Platform::NetworkReachability::NotReachable);
    const int before = server.RequestCount("rooms/night.bin");
    w.OnEnterButtonClicked();
    ASSERT_TRUE(StepUntil([&] { return hub.opened == 2; }));
    EXPECT_EQ(w.State(), State::Open);
    EXPECT_EQ(server.RequestCount("rooms/night.bin"), before);
}

TEST_F(StageWidgetTest, AReopenPaysGemsAndOpensTenHours) {
    auto& w = Card("Night_Room");
    ChallengeModule module;
    auto event = Event(false);
    module.challengeEvents = {event};
    // A day after the event's end. The card still accepts the event, so that a reopen can be
    // offered.
    clock->SetUtcNow(DateTime(2027, 3, 6, 12, 0, 0, DateTimeKind::Utc));
    (*profile->StringVariables)["challenge:Night"] = "Expired";
    EXPECT_TRUE(w.SetEventInfo(profile.get(), &module, event));
    int confirmed = 0, short_ = 0;
    auto c1 = w.ReOpenEventConfirmed.Subscribe([&](const Profile::StageData&) { ++confirmed; });
    auto c2 = w.NotEnoughGem.Subscribe([&] { ++short_; });

    profile->Wallet->SetValue(Economy::CurrencyName::Gem, 100);
    w.OnReopenClicked();
    EXPECT_EQ(short_, 1);
    EXPECT_EQ(confirmed, 0);
    // count is used because operator[] would insert the very key that has to be missing.
    EXPECT_FALSE(profile->TimeVariable->count("challenge:Night_Exp"));
    EXPECT_FALSE(profile->IntVariables->count("TotalGemsUsedOnEventsReopen"));

    profile->Wallet->SetValue(Economy::CurrencyName::Gem, 600);
    w.OnReopenClicked();
    EXPECT_EQ(confirmed, 1);
    // 600 - 101 = 499, the price, which is also added to the running total. The refused try with
    // 100 gems added nothing.
    EXPECT_EQ(profile->Wallet->GetAmount(Economy::CurrencyName::Gem), 101u);
    EXPECT_EQ((*profile->IntVariables)["TotalGemsUsedOnEventsReopen"], 499);
    // 12:00 plus ten hours. This stored end takes precedence over the event's own date of 5 March,
    // which has passed, so the status is in progress again.
    EXPECT_EQ((*profile->TimeVariable)["challenge:Night_Exp"],
              DateTime(2027, 3, 6, 22, 0, 0, DateTimeKind::Utc));
    EXPECT_EQ(module.GetStatus(*event, profile.get()), ChallengeState::InProgress);
}

TEST_F(StageWidgetTest, CountdownsFollowTheEventsState) {
    // A part that is zero is left out: one day and five minutes has no hours. Below one minute,
    // and for negative spans, the text is empty.
    EXPECT_EQ(CountdownText(TimeSpan::FromDays(1) + TimeSpan::FromMinutes(5)), "1 روز و 5 دقیقه ");
    EXPECT_EQ(CountdownText(TimeSpan::FromHours(3) + TimeSpan::FromMinutes(2)), "3 ساعت و 2 دقیقه ");
    EXPECT_EQ(CountdownText(TimeSpan::FromSeconds(30)), "");
    EXPECT_EQ(CountdownText(TimeSpan::FromSeconds(-300)), "");

    auto& w = Card("Night_Room");
    ChallengeModule module;
    auto event = Event(false);
    module.challengeEvents = {event};
    EXPECT_TRUE(w.SetEventInfo(profile.get(), &module, event));  // before the start: upcoming
    EXPECT_EQ(w._challengeTimer.Get()->text(), "12 ساعت و " + std::string(T::UntilStart));

    // The event is completed: the countdown stops and the completion text stays.
    clock->SetUtcNow(DateTime(2027, 3, 2, 6, 0, 0, DateTimeKind::Utc));
    (*profile->StringVariables)["challenge:Night"] = "Completed";
    EXPECT_TRUE(w.SetEventInfo(profile.get(), &module, event));
    // 80 simulated seconds are more than a minute, the smallest unit a countdown shows, so one
    // that was still running would have had time to replace the text.
    for (int i = 0; i < 4; ++i) Step(20);
    EXPECT_EQ(w._challengeTimer.Get()->text(), T::Completed);

    // A fixed event's first countdown writes its entry time.
    auto& fixedCard = Card("Night_Room");
    auto fixed = Event(true);
    module.challengeEvents = {fixed};
    // Both events are named "Night" and share the key that holds "Completed", so it is cleared
    // first.
    profile->StringVariables->clear();
    EXPECT_TRUE(fixedCard.SetEventInfo(profile.get(), &module, fixed));
    // The end of a fixed event is counted from this entry time, which is why the full three days
    // are shown.
    EXPECT_EQ((*profile->TimeVariable)["challenge:Night"], clock->UtcNow());
    EXPECT_EQ(fixedCard._challengeTimer.Get()->text(), "3 روز و " + std::string(T::UntilEnd));

    // A card whose title is not the event's is hidden.
    fixed->Name = "Other";
    EXPECT_FALSE(fixedCard.SetEventInfo(profile.get(), &module, fixed));
    EXPECT_FALSE(fixedCard.Shown());
}

TEST_F(StageWidgetTest, ThePrizeBarMarksThePrizesAheadAndFills) {
    auto& bar = StagePrizeProgressUI::Build(MakeObject("Bar"), {400, 40});
    std::vector<Profile::StageProgressPrizeData> prizes(3);
    prizes[0].AfterDecorCount = 2;
    prizes[1].AfterDecorCount = 5;
    prizes[2].AfterDecorCount = 10;
    // 3 of 10 are done. The prize at 2 lies behind and gets no marker; those at 5 and 10 sit at
    // 5/10 and 10/10. The preview is one step ahead, 4/10.
    bar.Init(3, 10, prizes, false);
    ASSERT_EQ(bar.PrizeIndicators().size(), 2u);
    EXPECT_FLOAT_EQ(bar.MarkerShare(*bar.PrizeIndicators()[0].Get()), 0.5f);
    EXPECT_FLOAT_EQ(bar.MarkerShare(*bar.PrizeIndicators()[1].Get()), 1.0f);
    EXPECT_FLOAT_EQ(bar.PreviewFill(), 0.4f);
    EXPECT_EQ(bar.CountText(), "3/10");

    int done = 0;
    bar.FillUpBarAndPrizeSequence([&] { ++done; });
    Step(0.25);  // 0.2 per second: 0.05 of the 0.1 to go
    EXPECT_EQ(done, 0);
    EXPECT_NEAR(bar.Fill(), 0.35f, 1e-4);
    // The caption switches to the new count while the bar is still moving.
    EXPECT_EQ(bar.CountText(), "4/10");
    Step(0.25);
    Step(0.1);
    EXPECT_EQ(done, 1);
    EXPECT_FLOAT_EQ(bar.Fill(), 0.4f);

    // Already at its preview: the callback comes at once and the text stays.
    bar.Init(3, 10, prizes, true);
    // Init replaces the old markers; adding to them would give 4.
    EXPECT_EQ(bar.PrizeIndicators().size(), 2u);
    bar.FillUpBarAndPrizeSequence([&] { ++done; });
    EXPECT_EQ(done, 2);
    EXPECT_EQ(bar.CountText(), "3/10");
}

}  // namespace

namespace {

// The shipped challenge room, served by the loopback server from the content folder's own files.
TEST_F(StageWidgetTest, TheShippedChallengeRoomDownloadsFromTheContentFolder) {
    const auto root = Platform::Resources::AssetRoot() / "content";
    auto text = Platform::Files::ReadText(root / "catalog.json");
    ASSERT_TRUE(text);
    auto shipped = nlohmann::json::parse(*text);
    // Every file named in the catalog is put on the server under its own path, followed by the
    // unchanged catalog, so the card finds the entries and bytes that ship with the program.
    for (const auto& e : shipped["entries"]) {
        auto bytes = Platform::Files::ReadBytes(root / e["file"].get<std::string>());
        ASSERT_TRUE(bytes);
        server.SetFile(e["file"].get<std::string>(), *bytes);
    }
    server.SetFile("catalog.json", *text);

    auto stage = StageRecords::Find("Challenge_1");
    ASSERT_TRUE(stage);
    EXPECT_EQ(stage->StageType, Profile::StageType::Challenge);
    // A room that counts as built in would go straight to Ready and never test the download.
    EXPECT_FALSE(Core::AssetStreaming::BuiltinStageSceneKeys::IsExclusive(stage->Address.value_or("")));
    auto& w = StageWidget::Build(MakeObject("Card"), {560, 860});
    w.Init(*stage, loader.get(), &gameData);
    w.SetState(true, false, false);
    ASSERT_TRUE(StepUntil([&] { return w.State() == State::Open && SizeText(w) != T::UnknownSize; }));
    EXPECT_GT(w.DownloadSizeAmount(), 0);
    w.OnEnterButtonClicked();
    ASSERT_TRUE(StepUntil([&] { return w.State() == State::Ready; }));
    EXPECT_EQ(Caption(w), T::Enter);
    EXPECT_EQ(hub.opened, 0);
    EXPECT_GT(server.RequestCount("rooms/Challenge_1/scene.json"), 0);

    // The room's event: fixed, three days, offered above the home tutorial, announced by "EventDlg".
    std::shared_ptr<ChallengeEventData> event;
    // The event is matched to the stage by title, the same link that SetEventInfo uses.
    for (auto& e : ChallengeEventData::LoadBuiltIn())
        if (e->Name == stage->Title) event = e;
    ASSERT_TRUE(event);
    EXPECT_TRUE(event->IsFixedEvent);
    EXPECT_EQ(event->ExpirationDate() - event->InitiateDate(), TimeSpan::FromDays(3));
    EXPECT_GE(event->MinMatch3Level, 6);
    ASSERT_TRUE(event->AnnounceDialogue);
    bool announce = false;
    for (auto& b : event->AnnounceDialogue->DlgBlockDataList) announce |= b.BlockName == "EventDlg";
    EXPECT_TRUE(announce);
    // The dialogue is also found by the stage's title, so renaming the stage means renaming its
    // dialogue as well.
    auto dialogue = DialogueSystem::SceneDialogueData::Load("Dialogue/" + *stage->Title);
    ASSERT_TRUE(dialogue.data) << dialogue.error;
    std::set<std::string> blocks;
    for (auto& b : dialogue.data->DlgBlockDataList) blocks.insert(b.BlockName);
    EXPECT_TRUE(blocks.count("Intro") && blocks.count("Final"));
    std::string error;
    EXPECT_TRUE(StageSceneFile::Load(root / "rooms/Challenge_1/scene.json", &error)) << error;
    ASSERT_TRUE(stage->ActionsDataList);
    EXPECT_GE(stage->ActionsDataList->size(), 4u);
    EXPECT_LE(stage->ActionsDataList->size(), 6u);
}

}  // namespace
