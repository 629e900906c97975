// The settings window: the switches and their sprites, the prize-code reply (refusal, earnings,
// anything else), the prize button across a close, and the display name.
#include "home_ui/routers/meta_router.h"
#include "online_fixture.h"

namespace Quillmoor::HomeUiTests {
namespace {

// Takes the place of the prize server. The sender installed here stores the code and parks the
// reply callback, so a test decides when, and whether, an answer comes. Refusals and earnings are
// collected apart, which lets a test show that one reply raised exactly one of the two.
class SettingsWindowTest : public OnlineHubFixture {
protected:
    void SetUp() override {
        OnlineHubFixture::SetUp();
        hub = &MakeHub();
        profile = MakeProfile();
        hub->SetProfile(profile.get());
        settings = hub->SettingMenu.Get();
        settings->prizeSender = [this](const std::string& code, std::function<void(std::string)> reply) {
            codes.push_back(code);
            pending = std::move(reply);
        };
        errorsRaised =
            settings->ErrorGetPrize.Subscribe([this](const std::string& m) { refusals.push_back(m); });
        earningsRaised = settings->GetPrizeEarnings.Subscribe(
            [this](const std::vector<ProductEarning>& e) { earnings.push_back(e); });
    }
    // The cast is unchecked, so the toggle's target graphic has to be an Image.
    const std::shared_ptr<Platform::UI::UiSprite>& Sprite(Platform::UI::Toggle* t) const {
        return static_cast<Platform::UI::Image*>(t->targetGraphic())->sprite();
    }

    GameUiManager* hub = nullptr;
    std::shared_ptr<Profile::PlayerProfileV3> profile;
    SettingMenu* settings = nullptr;
    std::vector<std::string> codes, refusals;
    std::vector<std::vector<ProductEarning>> earnings;
    std::function<void(std::string)> pending;
    Platform::ScopedConnection errorsRaised, earningsRaised;
};

TEST_F(SettingsWindowTest, TheSwitchesReportAtOnceAndShowTheirSprite) {
    std::vector<std::pair<bool, bool>> changes;
    auto c = settings->SoundSettingsChanged.Subscribe([&](bool m, bool s) { changes.emplace_back(m, s); });
    // Init sets both switches and their sprites without raising SoundSettingsChanged; otherwise
    // loading the stored settings would count as a change by the player.
    settings->Init(true, false);
    EXPECT_EQ(Sprite(settings->musicToggle.Get()), settings->speakerOn);
    EXPECT_EQ(Sprite(settings->soundToggle.Get()), settings->speakerOff);
    EXPECT_TRUE(settings->musicToggle->isOn());
    EXPECT_FALSE(settings->soundToggle->isOn());
    EXPECT_TRUE(changes.empty());
    hub->Router<MetaRouter>().OpenSettingMenu();
    // The event carries both switches, so turning music off while sound is already off reports
    // {false, false}.
    settings->musicToggle->SetIsOn(false);
    EXPECT_EQ(changes, (std::vector<std::pair<bool, bool>>{{false, false}}));
    EXPECT_EQ(Sprite(settings->musicToggle.Get()), settings->speakerOff);
    settings->OnSoundToggle(true);
    EXPECT_EQ(changes.back(), std::make_pair(false, true));
    EXPECT_EQ(Sprite(settings->soundToggle.Get()), settings->speakerOn);
    // The hub keeps them with the profile.
    EXPECT_FALSE(profile->State->IsMusicOn);
    EXPECT_TRUE(profile->State->IsSfxOn);
}

TEST_F(SettingsWindowTest, APrizeReplyRaisesItsResultAndClosesTheWindow) {
    struct Row {
        std::string reply;
        bool refused;
        std::size_t earnings;
    };
    // More than plain errors are refused. The second reply has well-formed earnings but the word
    // "error" in its note; currency 99, earnings that are not a list, text that is not JSON and an
    // empty reply end the same way.
    for (const Row& row :
         {Row{"error: 404", true, 0},
          Row{R"({"Earnings":[{"CurrencyToGet":1,"AmountToGet":5}],"note":"no error"})", true, 0},
          Row{R"({"Earnings":[{"CurrencyToGet":0,"AmountToGet":300},{"CurrencyToGet":1,"AmountToGet":2}]})",
              false, 2},
          Row{"not json", true, 0}, Row{R"({"Earnings":[{"CurrencyToGet":99,"AmountToGet":5}]})", true, 0},
          Row{R"({"Earnings":"lots"})", true, 0}, Row{"", true, 0}}) {
        SCOPED_TRACE(row.reply);
        refusals.clear();
        earnings.clear();
        hub->Router<MetaRouter>().OpenSettingMenu();
        settings->prizeCode->SetTextWithoutNotify(" CODE/1 ");
        settings->getPrizeBtn->onClick.Raise();
        EXPECT_FALSE(settings->getPrizeBtn->interactable());
        ASSERT_TRUE(pending);
        // The callback is taken out and the member cleared before it runs, so the next row's check
        // on pending proves that its own press sent a new request.
        auto reply = std::move(pending);
        pending = nullptr;
        reply(row.reply);
        EXPECT_EQ(refusals.size(), row.refused ? 1u : 0u);
        if (row.refused) {
            EXPECT_EQ(refusals[0], "کد وارد شده صحیح نیست یا قبلا استفاده شده است");
        }
        ASSERT_EQ(earnings.size(), row.refused ? 0u : 1u);
        if (!row.refused) {
            EXPECT_EQ(earnings[0].size(), row.earnings);
        }
        EXPECT_FALSE(Showing(settings));
        EXPECT_TRUE(settings->getPrizeBtn->interactable());
    }
    // The code reaches the sender as typed; its spaces and slash are neither trimmed nor encoded
    // before that point.
    EXPECT_EQ(codes.back(), " CODE/1 ");
}

TEST_F(SettingsWindowTest, APrizePressThenCloseAndReopenLeavesTheButtonEnabled) {
    hub->Router<MetaRouter>().OpenSettingMenu();
    // No reply is given here, so it is the close and reopen that must enable the button again.
    settings->OnGetPrizeBtn();
    EXPECT_FALSE(settings->getPrizeBtn->interactable());
    settings->OnBackBtnPressed();
    hub->Router<MetaRouter>().OpenSettingMenu();
    EXPECT_TRUE(settings->getPrizeBtn->interactable());
}

TEST_F(SettingsWindowTest, WithoutADisplayNameTheGamesNameShowsUntilTheServersArrives) {
    const std::string me = Connect();
    GlimmarkServer::Store::AccountUpdate update;
    update.displayName = "Server \u202ENamed";
    server.Core().Data().UpdateAccount(me, update);
    // Holding the account request keeps the window in its state before the server's answer,
    // however many frames run.
    server.HoldRequests("GET", "/v2/account");
    hub->Router<MetaRouter>().OpenSettingMenu();
    EXPECT_EQ(settings->playerName->text(), "Glimmark");
    Frames(200);
    EXPECT_EQ(settings->playerName->text(), "Glimmark");
    server.ReleaseHeld();
    Settle();
    // U+202E, the right-to-left override, is dropped from the name; left in, it would reverse the
    // drawn order of the text after it.
    EXPECT_EQ(settings->playerName->text(), "Server Named");
}

}  // namespace
}  // namespace Quillmoor::HomeUiTests
