// The back key and the window stack, the message box's tag routing, the message box and the
// quit confirmation.

#include "home_ui/hub_fixture.h"
#include "platform/app/engine.h"
#include "platform/input/input.h"
#include "platform/ui/canvas.h"

namespace Quillmoor::HomeUiTests {
namespace {

// Counts the back key instead of closing, so the window stays on the stack and each delivery to it
// can be seen.
struct CountingWindow : Core::Modules::GUI::Window {
    int backs = 0;
    void OnBackBtnPressed() override { ++backs; }
};

// Opens the hub with the quit action replaced by a counter, so a confirmed exit can be checked
// without ending the test run.
class BackKeyTest : public HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        hub = &MakeHub();
        hub->Open();
        quits = 0;
        ExitGame::QuitApplication() = [this] { ++quits; };
    }
    void TearDown() override {
        // The quit action outlives the fixture and the test's version captures `this`, so it is
        // replaced before the fixture goes away. The replacement quits the current engine, if
        // there is one.
        ExitGame::QuitApplication() = [] {
            if (auto* engine = Platform::Engine::Current()) engine->Quit();
        };
        HubFixture::TearDown();
    }
    CountingWindow& Counting() {
        SceneObject& o = MakeObject("Counting");
        Platform::UI::EnsureRectTransform(o);
        return o.AddComponent<CountingWindow>();
    }
    // The key is handled during a frame, so the press needs a Step before its result can be
    // checked.
    void PressBack() {
        host().BackKey();
        Step();
    }

    GameUiManager* hub = nullptr;
    int quits = 0;
};

// With no open window on the stack, back opens the quit confirmation. Closed windows can remain as
// entries, so the tests look at what is showing as well as at the entry count.
TEST_F(BackKeyTest, BareScreenOpensTheQuitConfirmationEvenAfterAClosedWindow) {
    PressBack();
    EXPECT_TRUE(Showing(hub->ExitGame.Get()));
    EXPECT_EQ(hub->TopMostWindow(), hub->ExitGame.Get());

    // Resume pops nothing (one entry); the next back passes over the closed entry and opens it again.
    hub->ExitGame->OnResumeGame();
    EXPECT_FALSE(Showing(hub->ExitGame.Get()));
    EXPECT_EQ(hub->openWindowCount(), 1u);

    hub->SettingMenu->Open();
    hub->PushTopMostWindow(*hub->SettingMenu);
    // Closed but not popped, so its entry is still on the stack. The next back has to drop it and
    // reach the confirmation, which leaves one entry.
    hub->SettingMenu->Close();
    PressBack();
    EXPECT_TRUE(Showing(hub->ExitGame.Get()));
    EXPECT_EQ(hub->openWindowCount(), 1u);
    EXPECT_EQ(quits, 0);

    PressBack();  // back on the confirmation resumes
    EXPECT_FALSE(Showing(hub->ExitGame.Get()));
}

// Two pushes give two entries for the same window. The first close call delivers one back and the
// pop leaves one entry; the second close call delivers another. CloseTopMostWindow only passes the
// key on, so removing an entry is left to PopTopMostWindow or to the window.
TEST_F(BackKeyTest, AWindowPushedTwiceGetsTheKeyTwiceAndTheLastEntryStays) {
    CountingWindow& w = Counting();
    hub->PushTopMostWindow(w);
    hub->PushTopMostWindow(w);
    hub->CloseTopMostWindow();
    hub->PopTopMostWindow();
    hub->CloseTopMostWindow();
    EXPECT_EQ(w.backs, 2);
    hub->PopTopMostWindow();  // one entry left: kept
    EXPECT_EQ(hub->openWindowCount(), 1u);
    EXPECT_EQ(hub->TopMostWindow(), &w);
}

TEST_F(BackKeyTest, KeyIsReadOncePerPressAndIgnoredUnderThePurchaseOverlay) {
    CountingWindow& w = Counting();
    hub->PushTopMostWindow(w);
    host().PressKey(Platform::KeyCode::Escape);
    RunFrames(3);  // held down: one press
    host().ReleaseKey(Platform::KeyCode::Escape);
    // A frame after the release, so that the next press counts as a new one.
    Step();
    EXPECT_EQ(w.backs, 1);

    // The block is a static switch, so it must be turned off again below. The press made under it
    // is lost and not kept for later: the count ends at 2, not 3.
    Economy::PurchaseInputOverlay::SetBlocksGameInput(true);
    PressBack();
    EXPECT_EQ(w.backs, 1);
    Economy::PurchaseInputOverlay::SetBlocksGameInput(false);
    PressBack();
    EXPECT_EQ(w.backs, 2);
}

TEST_F(BackKeyTest, ConfirmQuitsAndRaisesNothing) {
    int resumed = 0;
    Platform::ScopedConnection c = hub->ExitGame->ResumeGame.Subscribe([&] { ++resumed; });
    // On an empty stack this opens the quit confirmation directly, without going through the key.
    hub->CloseTopMostWindow();
    hub->ExitGame->OnConfirmExit();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(resumed, 0);
    EXPECT_FALSE(Showing(hub->ExitGame.Get()));

    // Second round, as a contrast: resuming raises ResumeGame once and leaves the quit count at 1.
    hub->CloseTopMostWindow();
    hub->ExitGame->OnResumeGame();
    EXPECT_EQ(resumed, 1);
    EXPECT_EQ(quits, 1);
}

// ---- message box ----

class AlertBoxTest : public BackKeyTest {
protected:
    Controllers::AlertBox& Box() { return *hub->AlertBox; }
    // Sets the text and tag first, then opens the box through the hub. The final `false` asks for
    // right-to-left text.
    void Show(const std::string& tag, Controllers::AlertType type = Controllers::AlertType::Info) {
        Box().SetText("متن", type, tag, "سرتیتر", false);
        hub->OpenAlertBox(0);
    }
};

TEST_F(AlertBoxTest, ExactlyOneEventPerClosingWithTheTag) {
    std::vector<std::string> seen;
    Platform::ScopedConnection a =
        Box().CloseBtnClicked.Subscribe([&](const std::string& t) { seen.push_back("close:" + t); });
    Platform::ScopedConnection b =
        Box().OKBtnClicked.Subscribe([&](const std::string& t) { seen.push_back("ok:" + t); });

    // The same tag is used with both buttons, and an empty one in between, to show that the tag
    // reaches the subscriber unchanged even when it is blank.
    Show("Shop");
    Box()._closeBtn->Press();
    Show("");
    PressBack();  // back acts as close
    Show("Shop");
    Box()._okBtn->Press();
    Box().OnOKBtnClicked();  // the box is closed: nothing more
    Box().OnCloseBtnClicked();
    EXPECT_EQ(seen, (std::vector<std::string>{"close:Shop", "close:", "ok:Shop", "close:Shop"}));
    EXPECT_FALSE(Showing(&Box()));
}

// Both types share one header image, so a warning has to put its own picture back after an info
// message has replaced it.
TEST_F(AlertBoxTest, WarningAfterInfoSwitchesTheHeaderPictureBack) {
    Show("x", Controllers::AlertType::Info);
    EXPECT_EQ(Box()._infoHeaderImage->sprite(), Box()._infoHeaderBack);
    Show("x", Controllers::AlertType::Warning);
    EXPECT_EQ(Box()._infoHeaderImage->sprite(), Box()._warningHeaderBack);
    // If the two pictures were the same, the checks above would pass without any switch.
    EXPECT_NE(Box()._infoHeaderBack, Box()._warningHeaderBack);
}

TEST_F(AlertBoxTest, AnyTextFitsTheBox) {
    const std::string longText(4000, 'x');
    // Empty, very long and mixed-script text. It must come back unaltered, and the Latin parts
    // must not turn the direction round.
    for (const std::string& text : {std::string(), longText, std::string("سلام hello ۱۲۳ world خداحافظ")}) {
        Box().SetText(text, Controllers::AlertType::Warning, "t", "h", false);
        hub->OpenAlertBox(0);
        Step();
        EXPECT_EQ(Box()._textToShow->text(), text);
        EXPECT_EQ(Box()._textToShow->direction(), Platform::TextDirection::RightToLeft);
        Box().OnCloseBtnClicked();
    }
    // Direction follows the last argument and not the letters in the text.
    Box().SetText("abc", Controllers::AlertType::Info, "t", "h", true);
    EXPECT_EQ(Box()._textToShow->direction(), Platform::TextDirection::LeftToRight);
}

// Every tag with close and OK, with and without an open level: what shows afterwards.
TEST_F(AlertBoxTest, TagRoutingTable) {
    // What to look for after the box closes: the home icons, the home editor canvas, one more
    // opening of the Instagram loader, and the box's sorting order back at 3.
    struct Expect {
        bool icons, editor, instagram, sortingReset;
    };
    struct Row {
        std::string tag;
        bool ok, match3;
        Expect expect;
    };
    const Expect home{true, true, false, false}, none{false, false, false, false};
    const Expect insta{true, false, true, false}, sorting{false, false, false, true};
    std::vector<Row> rows;
    // Adds four rows for a tag, in the order close outside a level, close inside, OK outside, OK
    // inside. Nine tags make 36 rows.
    auto both = [&](const std::string& tag, Expect closeOut, Expect closeIn, Expect okOut, Expect okIn) {
        rows.push_back({tag, false, false, closeOut});
        rows.push_back({tag, false, true, closeIn});
        rows.push_back({tag, true, false, okOut});
        rows.push_back({tag, true, true, okIn});
    };
    both("LevelSelector", home, home, home, home);
    both("Shop", none, none, none, none);
    // For this tag only OK inside a level leaves the home screen hidden; closing the box brings it
    // back in both cases.
    both("Match3StartButton", home, home, home, none);
    both("TempInstaAppFailed", home, home, home, none);
    both("SocialActionsBtn", home, home, insta, insta);
    both("SocialMenu", none, none, home, none);
    both("LeaderboardInstagram", sorting, sorting, sorting, sorting);
    // An unknown tag and the empty one below behave alike: home returns outside a level and stays
    // hidden inside one.
    both("SomethingElse", home, none, home, none);
    both("", home, none, home, none);

    for (const Row& row : rows) {
        SCOPED_TRACE("tag '" + row.tag + "' " + (row.ok ? "OK" : "close") +
                     (row.match3 ? " in a level" : ""));
        // Both windows are closed before each row, so whatever shows afterwards was opened by the
        // tag's route.
        hub->SceneUiController->Close();
        hub->HomeEditorCanvas->Close();
        // Starts from 9, so that a 3 afterwards can only come from the reset.
        Box().canvas()->SetSortingOrder(9);
        // The loader's count runs on across rows, so each row checks the difference: 1 for a route
        // that opens it, 0 otherwise.
        const int instagramBefore = hub->SceneUiController->instagramLoader->openCount();
        hub->SetMatch3Open(row.match3);
        Show(row.tag);
        if (row.ok)
            Box().OnOKBtnClicked();
        else
            Box().OnCloseBtnClicked();
        EXPECT_EQ(Showing(hub->SceneUiController.Get()), row.expect.icons);
        EXPECT_EQ(Showing(hub->HomeEditorCanvas.Get()), row.expect.editor);
        EXPECT_EQ(hub->SceneUiController->instagramLoader->openCount() - instagramBefore,
                  row.expect.instagram ? 1 : 0);
        EXPECT_EQ(Box().canvas()->sortingOrder() == 3, row.expect.sortingReset);
        EXPECT_FALSE(Showing(&Box()));
    }
}

}  // namespace
}  // namespace Quillmoor::HomeUiTests
