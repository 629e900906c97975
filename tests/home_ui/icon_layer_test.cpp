// The icon layer: which icons show by level, connectivity, the Instagram flag and the video; which
// taps pass the photo and tutorial guards; the random-level tutorial.

#include "home_design/photo/final_photo_sequence.h"
#include "home_ui/icons_fixture.h"
#include "platform/tween/tween.h"

namespace Quillmoor::HomeUiTests {
namespace {

class IconLayerTest : public IconsFixture {};

// Neighbouring rows pin the gates: online at level 5 shows leaderboard and profile but not chat,
// level 7 adds chat and online mode, and offline hides all four even at level 10. Daily needs no
// connection but is hidden at level 1. The ads icon needs a video and is still hidden at level 1.
TEST_F(IconLayerTest, IconsFollowLevelConnectivityInstagramFlagAndVideo) {
    struct Row {
        int level;
        bool online;
        int instagram;
        bool video;
        bool leaderboard, profileIcon, chat, onlineMode, daily, ads, gift;
    };
    const Row rows[] = {
        {4, true, 0, false, false, false, false, false, true, false, false},
        {5, true, 0, false, true, true, false, false, true, false, false},
        {7, true, 0, false, true, true, true, true, true, false, false},
        {10, false, 0, false, false, false, false, false, true, false, true},
        {1, true, 0, true, false, false, false, false, false, false, false},
        {2, true, 0, true, false, false, false, false, true, true, false},
        {10, true, 1, false, true, true, true, true, true, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "level " << row.level << (row.online ? " online" : " offline"));
        // Connectivity and the flag are set before Ready, so the layer opens with this row's
        // values.
        SetOnline(row.online);
        (*profile->IntVariables)["Instagram"] = row.instagram;
        SceneUiController& layer = Ready(row.level);
        layer.VideoAvailable(row.video, row.level);
        EXPECT_EQ(Shown(layer._leaderBoardBtn), row.leaderboard);
        EXPECT_EQ(Shown(layer._profileBtn), row.profileIcon);
        EXPECT_EQ(Shown(layer._chatBtn), row.chat);
        EXPECT_EQ(Shown(layer._onlineMultiplayerBtn), row.onlineMode);
        EXPECT_EQ(Shown(layer._dailyRewardBtn), row.daily);
        EXPECT_EQ(Shown(layer._seeAdsBtn), row.ads);
        EXPECT_EQ(Shown(layer._socialButton), row.gift);
        EXPECT_TRUE(Shown(layer._mach3Btn));
        EXPECT_TRUE(Shown(layer._topPanel));
        // Withdraws the video so it does not carry over into the next row.
        layer.VideoAvailable(false, row.level);
    }
}

TEST_F(IconLayerTest, ConnectivityChangeRegatesTheOpenLayerAndAClosedLayerKeepsOnlineModeHidden) {
    SetOnline(false);
    SceneUiController& layer = Ready(10);
    ASSERT_FALSE(Shown(layer._chatBtn));
    SetOnline(true);
    // The open layer is told to check again; this call alone must show or hide the icons without
    // closing the layer.
    layer.RefreshConnectivityGatedButtons();
    EXPECT_TRUE(Shown(layer._leaderBoardBtn));
    EXPECT_TRUE(Shown(layer._profileBtn));
    EXPECT_TRUE(Shown(layer._chatBtn));
    EXPECT_TRUE(Shown(layer._onlineMultiplayerBtn));
    EXPECT_TRUE(layer.IsUiOpen());
    SetOnline(false);
    layer.RefreshConnectivityGatedButtons();
    EXPECT_FALSE(Shown(layer._chatBtn));
    EXPECT_FALSE(Shown(layer._onlineMultiplayerBtn));

    // Level and connection would now allow online mode, so being closed is the only reason left
    // for the button to stay hidden.
    SetOnline(true);
    layer.Close();
    RunFrames(2);
    layer.SetOnlineMultiplayerButtonVisible(true);
    EXPECT_FALSE(layer._onlineMultiplayerBtn->sceneObject().activeSelf());
}

// The icons are visible first, so the later checks show that losing the game state hides them.
// Without that state the level gates count as not reached.
TEST_F(IconLayerTest, AProfileWithoutGameStateHidesTheGatedIcons) {
    SetOnline(true);
    SceneUiController& layer = Ready(10);
    ASSERT_TRUE(Shown(layer._chatBtn));
    profile->State.reset();
    layer.SetProfile(profile.get(), nullptr);
    EXPECT_FALSE(Shown(layer._leaderBoardBtn));
    EXPECT_FALSE(Shown(layer._profileBtn));
    EXPECT_FALSE(Shown(layer._chatBtn));
    EXPECT_FALSE(Shown(layer._onlineMultiplayerBtn));
}

struct Raised {
    int settings = 0, play = 0, offer = 0, event = 0, daily = 0, ads = 0;
};

// Each counter rises only when the layer passes a tap on, so a blocked tap shows as an unchanged
// number.
TEST_F(IconLayerTest, TutorialAndPhotoGuardsLetOnlyTheirExceptionsThrough) {
    SetOnline(true);
    SceneUiController& layer = Ready(3, true);
    layer.ActivateShopOfferButton(true);
    layer.VideoAvailable(true, 3);
    Raised n;
    Platform::ConnectionBag bag;
    bag.Add(layer.SettingBtnPressed.Subscribe([&] { ++n.settings; }));
    bag.Add(layer.Mach3BtnPressed.Subscribe([&] { ++n.play; }));
    bag.Add(layer.ShopOfferBtnPressed.Subscribe([&] { ++n.offer; }));
    bag.Add(layer.EventSwitchBtnClicked.Subscribe([&] { ++n.event; }));
    bag.Add(layer.DailyRewardBtnPressed.Subscribe([&] { ++n.daily; }));
    bag.Add(layer.SeeAdsBtnClicked.Subscribe([&](Economy::AdReceiverWindow&) { ++n.ads; }));
    // Restores an open layer with offer and video after the play tap, so the next guard is tested
    // on visible icons.
    auto reopen = [&] {
        layer.Open(3, 0);
        RunFrames(2);
        layer.ActivateShopOfferButton(true);
        layer.VideoAvailable(true, 3);
    };

    // Step 6 lets only the play tap through among the three tried here; step 13 below lets the
    // offer through.
    layer.SetTutorialState(true, 6);
    layer._settingBtn->button()->Press();
    layer._specialOfferButton->OpenOffersButtonPressed();
    EXPECT_EQ(n.settings, 0);
    EXPECT_EQ(n.offer, 0);
    layer._mach3Btn->button()->Press();
    EXPECT_EQ(n.play, 1);
    reopen();
    layer.SetTutorialState(true, 13);
    layer._specialOfferButton->OpenOffersButtonPressed();
    EXPECT_EQ(n.offer, 1);

    // Ends the tutorial first, so that photo mode is the only guard at work below.
    layer.SetTutorialState(false, -1);
    FinalPhotoSequence::SetPhotoModeActive(true);
    layer._settingBtn->button()->Press();
    layer._mach3Btn->button()->Press();
    layer._specialOfferButton->OpenOffersButtonPressed();
    layer._dailyRewardBtn->_dailyRewardBtn->Press();
    layer._seeAdsBtn->button()->Press();
    layer._eventButton->_eventsBtn->Press();
    // Settings, play and offer keep their earlier counts, while daily, ads and event each go from
    // 0 to 1.
    EXPECT_EQ(n.settings, 0);
    EXPECT_EQ(n.play, 1);
    EXPECT_EQ(n.offer, 1);
    EXPECT_EQ(n.daily, 1);
    EXPECT_EQ(n.ads, 1);
    EXPECT_EQ(n.event, 1);

    // Photo mode and a suppressed replay keep a closed layer closed.
    layer.Close();
    RunFrames(2);
    layer.OpenWithIconEnterAnimation(3, 0);
    EXPECT_FALSE(layer.IsUiOpen());
    FinalPhotoSequence::SetPhotoModeActive(false);
    hub->SuppressSceneUiIconReplay();
    layer.OpenWithIconEnterAnimation(3, 0);
    EXPECT_FALSE(layer.IsUiOpen());
    // Lifts the suppression. The same call that was refused twice now opens the layer, so the
    // refusals came from the two guards.
    GameUiManager::ResetStatics();
    layer.OpenWithIconEnterAnimation(3, 0);
    EXPECT_TRUE(layer.IsUiOpen());
    EXPECT_TRUE(Shown(layer._settingBtn));
    EXPECT_TRUE(Shown(layer._dailyRewardBtn));
}

// The last argument of Ready separates the two cases: with false the tutorial must not appear even
// after a long wait.
TEST_F(IconLayerTest, RandomLevelTutorialShowsOnceWithARandomLevelAndTakesTwoPresses) {
    SceneUiController& campaign = Ready(3, false, false);
    campaign.StartRandomLevelTutorial();
    Advance(2);
    EXPECT_FALSE(Shown(campaign.randomTutorial._randomLevelsTutorial));

    SceneUiController& layer = Ready(3, false, true);
    layer.StartRandomLevelTutorial();
    // Brackets the delay: hidden at 1.1, visible at 1.3.
    Advance(1.1);
    EXPECT_FALSE(Shown(layer.randomTutorial._randomLevelsTutorial));
    Advance(0.2);
    ASSERT_TRUE(Shown(layer.randomTutorial._randomLevelsTutorial));
    EXPECT_TRUE(layer.tutorialActive());
    EXPECT_EQ(layer.randomTutorial.step(), 1);
    // The dialogue box grows into place, so it is below full size when first shown and at full
    // size 0.5 later.
    EXPECT_LT(layer.randomTutorial._tutDialogueBox->sceneObject().localScale().x, 1.0f);
    Advance(0.5);
    EXPECT_NEAR(layer.randomTutorial._tutDialogueBox->sceneObject().localScale().x, 1.0f, 1e-3);
    const std::string firstPage = layer.randomTutorial._tutorialText->text();

    layer.randomTutorial._randomTutorialOkBtn->Press();
    EXPECT_EQ(layer.randomTutorial._tutorialText->text(), std::string(RandomLevelTutorial::RandomTutorialSecondPage));
    EXPECT_NE(layer.randomTutorial._tutorialText->text(), firstPage);
    // The first press only turns the page. The flag is written on the second, so a player who
    // leaves in between will see the tutorial again.
    EXPECT_FALSE(profile->IntVariables->count("RandomLevelsTutorial"));
    layer.randomTutorial._randomTutorialOkBtn->Press();
    EXPECT_EQ(profile->IntVariables->at("RandomLevelsTutorial"), 1);
    EXPECT_FALSE(layer.tutorialActive());
    // The tutorial state ends at once, but the panel needs a moment to disappear.
    Advance(0.6);
    EXPECT_FALSE(Shown(layer.randomTutorial._randomLevelsTutorial));

    // The stored flag now blocks a repeat, even though the level is still random.
    layer.StartRandomLevelTutorial();
    Advance(2);
    EXPECT_FALSE(Shown(layer.randomTutorial._randomLevelsTutorial));
}

}  // namespace
}  // namespace Quillmoor::HomeUiTests
