// The hub's answers to the playing stage: the icon layer (closed, re-gated, the random-level
// tutorial), the coin animation and the own-profile window's save result.

#include "home_ui/icons_fixture.h"
#include "home_ui/windows/coins_animator.h"
#include "home_ui/windows/profile_menus.h"

namespace Quillmoor::HomeUiTests {
namespace {

class MetaRoutingTest : public IconsFixture {};

TEST_F(MetaRoutingTest, TheIconLayerIsReGatedClosedAndShowsTheRandomLevelTutorialThroughTheHub) {
    // Going offline before the layer is made brings it up with its chat icon hidden. The assertion
    // below pins that state, so the later check sees a real change.
    SetOnline(false);
    SceneUiController& layer = Ready(10);
    ASSERT_TRUE(layer.IsUiOpen());
    ASSERT_FALSE(Shown(layer._chatBtn));
    SetOnline(true);
    hub->RefreshConnectivityGatedButtons();
    EXPECT_TRUE(Shown(layer._chatBtn));
    EXPECT_TRUE(Shown(layer._onlineMultiplayerBtn));
    hub->CloseSceneUiController();
    RunFrames(2);
    EXPECT_FALSE(layer.IsUiOpen());
    // Closed, the layer keeps its gated icons hidden.
    hub->RefreshConnectivityGatedButtons();
    EXPECT_FALSE(layer.IsUiOpen());

    // The tutorial checks use the layer this call returns; `layer` from above is not touched
    // again.
    SceneUiController& random = Ready(3, false, true);
    hub->StartRandomLevelTutorial();
    Advance(1.5);
    EXPECT_TRUE(Shown(random.randomTutorial._randomLevelsTutorial));
    EXPECT_TRUE(random.tutorialActive());
}

TEST_F(MetaRoutingTest, TheCoinAnimationClosesOnlyWhenItShows) {
    Ready(3);
    CoinsAnimator& animator = *hub->CoinsAnimator;
    ASSERT_FALSE(animator.sceneObject().activeSelf());
    hub->CloseCoinsAnimator();  // nothing shows: nothing happens
    EXPECT_FALSE(animator.sceneObject().activeSelf());
    // Captured by reference, so it has to outlive the frames run below, in which the callback
    // fires.
    bool done = false;
    hub->ShowCollectedCoins(25, 0, [&] { done = true; });
    ASSERT_TRUE(animator.sceneObject().activeSelf());
    Advance(5);
    EXPECT_TRUE(done);
    hub->CloseCoinsAnimator();
    Advance(1);
    EXPECT_FALSE(animator.sceneObject().activeSelf());
}

TEST_F(MetaRoutingTest, TheSaveResultReachesTheOwnProfileWindow) {
    // Name and age go into the profile before the window opens; they are the values the reload at
    // the end has to show.
    Ready(12);
    (*profile->StringVariables)["PlayerDisplayName"] = std::string("Sara");
    (*profile->IntVariables)["PlayerAge"] = 30;
    // Guards the dereference below: a hub can lack this window, as the last test shows.
    ASSERT_TRUE(hub->HasMyProfileMenu());
    MyProfileMenu& mine = *hub->MyProfileMenu;
    mine.Init();
    mine.Open();
    RunFrames(2);

    // A refusal shows its text and ends the saving state at once, without a frame being run.
    hub->MyProfileSaveFailed("Not enough coins.");
    EXPECT_EQ(mine.statusText->text(), "Not enough coins.");
    EXPECT_FALSE(mine.IsSaving());

    // Success reloads the window from the stored profile: the refusal's text goes.
    hub->MyProfileSaveSucceeded(profile.get());
    // Checked before a frame runs: the old message has to be gone as soon as the success is
    // routed, while the reloaded fields get three frames.
    EXPECT_NE(mine.statusText->text(), "Not enough coins.");
    RunFrames(3);
    EXPECT_FALSE(mine.IsSaving());
    EXPECT_EQ(mine.displayNameInput->text(), "Sara");
    EXPECT_EQ(mine.ageInput->text(), "30");
}

TEST_F(MetaRoutingTest, WithoutAnOwnProfileWindowTheSaveResultGoesNowhere) {
    // The list names the windows to leave out. Reassigning `hub` sends the calls below to this
    // hub.
    hub = &MakeHub({"MyProfileMenu"});
    ASSERT_FALSE(hub->HasMyProfileMenu());
    // No expectations follow: the test passes when these calls return although no window can take
    // the result.
    hub->MyProfileSaveFailed("Not enough coins.");
    hub->MyProfileSaveSucceeded(profile.get());
    hub->CloseSceneUiController();
    hub->CloseCoinsAnimator();
    RunFrames(2);
}

}  // namespace
}  // namespace Quillmoor::HomeUiTests
