// The players' cards: four in a four-player match (two on each side), two otherwise; the names
// shown for the local player, raw ids and bots; and one card's score line, its "+N" gain and
// what it makes of names and scores no server should send.

#include <filesystem>

#include "online/names/online_match3_player_display_names.h"
#include "online_ui/hud/hud_fixture.h"
#include "online_ui/layout/online_match3_player_corner_view.h"
#include "platform/prefs/preferences.h"
#include "platform/text/text_layout_cache.h"
#include "platform/ui/rect_transform.h"
#include "profile/profile_module.h"
#include "server/cloud/server_data_sender.h"

namespace OnlineHudTest {
namespace {

using HudCardsTest = HudFixture;
using Card = OU::OnlineMatch3InGamePlayerCornerView;

// The four names take different paths: the local one comes from the profile, the rival's from its
// label, and the last two fall back to the unnamed text. Labels are replaced after the match has
// started, so the Step that follows is what brings them onto the cards.
TEST_F(HudCardsTest, FourPlayersGetFourCardsTwoAFourthAndThirdHidden) {
    // The local profile's name.
    const auto dataDir = std::filesystem::temp_directory_path() / "hud-cards-profile";
    // The directory name is fixed, so whatever an earlier run left there is cleared before the
    // profile is created.
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    Quillmoor::Profile::ProfileEnvironment env;
    env.dataDir = dataDir;
    env.preferences = std::shared_ptr<P::Preferences>(P::Preferences::CreateInMemory());
    env.deviceUid = [] { return std::string("hud-device"); };
    auto profiles = std::make_shared<Quillmoor::Profile::ProfileModule>(env);
    auto profile = profiles->Create();
    (*profile->StringVariables)["PlayerDisplayName"] = std::string("  مینا ");
    auto& sender = P::SceneObject::Create("ServerDataSender").AddComponent<Quillmoor::Server::ServerDataSender>();
    // The sender gets a raw pointer while the shared pointer stays in this test, so the sender's
    // object is destroyed at the end, before the module goes out of scope.
    sender.ProfileModule = profiles.get();

    const std::string guid = "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9";
    StartMatch(Snapshot({"me", "rival", guid, "__bot_3"}, "rival"), 4);
    // With no label left for "me", the local card can only take its name from the profile, trimmed
    // of the spaces around it.
    State().PlayerLabels.clear();
    State().PlayerLabels["rival"] = " سارا ";
    // A label equal to the player's own id counts as no name, so the raw id must not reach the
    // card.
    State().PlayerLabels[guid] = guid;
    State().PlayerLabels["__bot_3"] = "Bot Reza";
    Step();
    // Offsets are in canvas units from the top edge. The second row sits 96 below the first, 20 +
    // 96 = 116, and the check negates it because anchored y grows upwards.
    struct Expect {
        Card* card;
        bool left;
        float down;
        std::string name;
    };
    for (const Expect& e : {Expect{ui->localPlayerCorner.get(), true, 20, "مینا"},
                            Expect{ui->opponentPlayerCorner.get(), false, 20, "سارا"},
                            Expect{ui->thirdPlayerCorner.get(), true, 116, std::string(T::UnnamedPlayer)},
                            Expect{ui->fourthPlayerCorner.get(), false, 116, std::string(T::UnnamedPlayer)}}) {
        ASSERT_NE(e.card, nullptr);
        EXPECT_TRUE(e.card->root->activeInHierarchy()) << e.name;
        auto* rect = e.card->root->GetComponent<P::UI::RectTransform>();
        EXPECT_EQ(rect->anchorMin().x, e.left ? 0.0f : 1.0f) << e.name;
        EXPECT_EQ(rect->anchoredPosition().y, -e.down) << e.name;
        EXPECT_EQ(e.card->nameText->text(), e.name);
        // Rich text stays off so that tags in a player's name are drawn as plain characters.
        EXPECT_FALSE(e.card->nameText->richText());
    }
    // The rival moves: their card is the active one.
    EXPECT_TRUE(Near(ui->opponentPlayerCorner->frame->color(), Card::ActiveFrameColor));
    EXPECT_TRUE(Near(ui->localPlayerCorner->frame->color(), Card::InactiveFrameColor));
    EXPECT_TRUE(Near(ui->opponentPlayerCorner->nameText->color(), Ui::OpponentTurnColor));
    EXPECT_TRUE(Near(ui->localPlayerCorner->nameText->color(), Ui::SubtitleColor));

    // The same screens in a two-player match.
    State().PlayerOrder = {"me", "rival"};
    State().TargetPlayerCount = 2;
    Step();
    EXPECT_FALSE(ui->thirdPlayerCorner->root->activeSelf());
    EXPECT_FALSE(ui->fourthPlayerCorner->root->activeSelf());
    EXPECT_TRUE(ui->opponentPlayerCorner->root->activeSelf());
    P::DestroyImmediate(sender.sceneObject());
    std::filesystem::remove_all(dataDir);
}

TEST_F(HudCardsTest, TheCardsFollowScoresWithoutReshapingAnUnchangedFrame) {
    StartMatch(Snapshot({"me", "rival"}, "me"));
    // A score the server left out shows 0; the level's target follows it.
    State().Scores.clear();
    // Ten digits check that a large score is written in full, without grouping or shortening.
    State().Scores["me"] = 1000000000;
    Step();
    EXPECT_EQ(ui->opponentPlayerCorner->scoreText->text(), "امتیاز ۰ / ۱۵۰۰");
    EXPECT_EQ(ui->localPlayerCorner->scoreText->text(), "امتیاز ۱۰۰۰۰۰۰۰۰۰ / ۱۵۰۰");
    // The rival's turn: no timer runs, nothing on the display changes, nothing is shaped again.
    SetTurn("rival");
    // Long enough for the shield's 0.2 s fade and a score gain of about 1.15 s to end, so the
    // counts below start from a display at rest.
    StepSeconds(1.5);
    const auto renders = O::OnlineMatch3RtlLabel::RenderCount();
    // Both counters are needed: writing the same text again could be served from the layout cache
    // and add no miss, yet it would still raise the render count.
    const auto shaped = P::TextLayoutCache::Shared().Misses();
    StepSeconds(1);
    EXPECT_EQ(O::OnlineMatch3RtlLabel::RenderCount(), renders);
    EXPECT_EQ(P::TextLayoutCache::Shared().Misses(), shaped);
}

// One card built under a bare panel.
class HudCardTest : public HudFixture {
protected:
    // The base set-up must come first, as it builds the panel that the card hangs under. These
    // tests start no match, so the panel is switched on by hand.
    void SetUp() override {
        HudFixture::SetUp();
        card.EnsureBuilt(*ui->inGamePanel.Get(), "TestCard", true, "NotoSansArabic", 0, 0);
        ui->inGamePanel->SetActive(true);
    }
    // Calls the card directly, with no session between. The first colour is the name's when
    // active, the second when inactive.
    void Apply(int score, int target = 500, bool active = false, const std::string& name = "سارا") {
        card.Apply(name, score, target, nullptr, active, Ui::OpponentTurnColor, Ui::SubtitleColor);
    }
    Card card;
};

TEST_F(HudCardTest, ARisingScoreShowsItsGainRisingAndFadingOtherwiseNone) {
    Apply(120);  // the match's first score
    P::SceneObject& gain = card.scoreGain->sceneObject();
    EXPECT_FALSE(gain.activeSelf());
    EXPECT_EQ(card.scoreText->text(), "امتیاز ۱۲۰ / ۵۰۰");
    // Read before any gain has moved the label, so the final height can be checked against it.
    const float rest = gain.GetComponent<P::UI::RectTransform>()->anchoredPosition().y;
    Apply(150);
    EXPECT_TRUE(gain.activeSelf());
    EXPECT_EQ(card.scoreGain->text(), "+۳۰");
    // No Step has run since Apply, so these are the starting scales of both animations.
    EXPECT_NEAR(gain.localScale().x, 1.6f, 1e-4);
    EXPECT_NEAR(card.scoreText->sceneObject().localScale().x, 1.18f, 1e-4);
    StepSeconds(0.5);
    EXPECT_NEAR(gain.localScale().x, 1.0f, 1e-3);
    EXPECT_NEAR(card.scoreText->sceneObject().localScale().x, 1.0f, 1e-3);
    EXPECT_NEAR(card.scoreGain->alpha(), 1.0f, 1e-3);  // the pause before the fade
    // Now 1.05 s after the rise, the label is fading. The next 0.1 s ends the animation, 16 above
    // its resting place and hidden.
    StepSeconds(0.55);
    EXPECT_LT(card.scoreGain->alpha(), 0.5f);
    StepSeconds(0.1);
    EXPECT_NEAR(gain.GetComponent<P::UI::RectTransform>()->anchoredPosition().y, rest + 16, 0.01);
    EXPECT_FALSE(gain.activeSelf());
    // Falling and equal scores show none; after a reset the next score is a first one again.
    for (int score : {140, 140}) {
        // The first pass falls from 150 to 140 and the second repeats 140.
        Apply(score);
        EXPECT_FALSE(gain.activeSelf()) << score;
    }
    // Without the reset, 300 after 140 would show a gain of 160.
    card.ResetScore();
    Apply(300);
    EXPECT_FALSE(gain.activeSelf());
    // No target: the score alone.
    Apply(300, 0);
    EXPECT_EQ(card.scoreText->text(), "امتیاز ۳۰۰");
}

TEST_F(HudCardTest, NamesAreGuardedAndCutAndOddScoresStillShow) {
    const std::string longName(10000, 'x');
    struct Row {
        std::string name;
        int score;
        std::string nameShown, scoreShown;
    };
    for (const Row& row : {
             // Names are cut to ten characters plus two dots. The angle bracket's replacement
             // counts as one, so "color=#ff" fills the other nine, while the size tag is exactly
             // ten long and stays whole. The direction override is dropped, and a name of spaces
             // alone becomes the unnamed text.
             Row{longName, 5, "xxxxxxxxxx..", "امتیاز ۵ / ۵۰۰"},
             Row{"<color=#ff0000>Boss</color>", -5, "\u2039color=#ff..", "امتیاز -۵ / ۵۰۰"},
             Row{"<size=200>", 1000000000, "\u2039size=200\u203A", "امتیاز ۱۰۰۰۰۰۰۰۰۰ / ۵۰۰"},
             Row{"\u202Eevil", 0, "evil", "امتیاز ۰ / ۵۰۰"},
             Row{"   ", 7, std::string(T::UnnamedPlayer), "امتیاز ۷ / ۵۰۰"},
         }) {
        Apply(row.score, 500, false, row.name);
        // The message takes only the first 20 characters, or a failure would print the
        // 10000-character name.
        EXPECT_EQ(card.nameText->text(), row.nameShown) << row.name.substr(0, 20);
        EXPECT_FALSE(card.nameText->richText());
        EXPECT_EQ(card.scoreText->text(), row.scoreShown);
    }
}

TEST_F(HudCardTest, TheActiveTurnPunchesTheAvatarOnceAndLightsTheCard) {
    P::SceneObject& avatar = card.avatarImage->sceneObject();
    // Starts inactive so that the next call is a real change to active, which is what sets off the
    // punch.
    Apply(0, 500, false);
    EXPECT_TRUE(card.inactiveOverlay->sceneObject().activeSelf());
    EXPECT_NEAR(card.canvasGroup->alpha(), 0.88f, 1e-4);
    Apply(0, 500, true);
    EXPECT_FALSE(card.inactiveOverlay->sceneObject().activeSelf());
    EXPECT_NEAR(card.canvasGroup->alpha(), 1.0f, 1e-4);
    EXPECT_TRUE(Near(card.nameText->color(), Ui::OpponentTurnColor));
    EXPECT_NEAR(card.scoreText->color().a, 0.95f, 1e-4);
    float largest = 0;
    // Ten steps cover 0.5 s. The scale is sampled once per step and can miss the exact peak, hence
    // the wider tolerance on 1.12. A punch restarted by each Apply would keep the avatar from
    // settling back to 1.
    for (int i = 0; i < 10; ++i) {
        Step();
        largest = std::max(largest, avatar.localScale().x);
        Apply(0, 500, true);  // still active: no second punch
    }
    EXPECT_NEAR(largest, 1.12f, 0.02f);
    EXPECT_NEAR(avatar.localScale().x, 1.0f, 1e-4);
}

}  // namespace
}  // namespace OnlineHudTest
