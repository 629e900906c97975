// The arena selection panel: cards in display order, a received challenge's one card, every arena
// closed, the buttons' results, the failure status, and pictures let go when the panel goes away.
#include "online/names/online_match3_rtl_label.h"
#include "online_ui/arenas/arena_fixture.h"
#include "online_ui/arenas/online_arena_texts.h"
#include "platform/scene/prototypes.h"
#include "platform/scene/scene_object.h"

namespace {

using namespace ArenaTest;
using Panel = OU::OnlineBoardSelectionPanel;
namespace Texts = OU::ArenaTexts;

class ArenaPanel : public ArenaFixture {
protected:
    void SetUp() override {
        ArenaFixture::SetUp();
        // The base SetUp resets the statics, so the prototype is registered after it.
        Panel::RegisterPrototype();
        parent = &MakeObject("Screen");
        // A layer other than the usual 0 lets a test see that the panel takes over its parent's
        // layer.
        parent->SetLayer(5);
    }
    // With no invitation the panel is for sending a challenge; with a boardId it is for answering
    // one. The task ends with the chosen boardId, with 0 for decline, or with nullopt when the
    // player goes back or the panel is destroyed.
    P::Task<std::optional<std::int32_t>> Show(std::optional<Json> invitation = std::nullopt,
                                              P::UI::TextLabel* font = nullptr) {
        auto task = Panel::ShowAsync(*parent, font, std::move(invitation));
        panel = parent->GetComponentInChildren<Panel>(true);
        return task;
    }
    std::string Status() const { return panel->status->text(); }
    std::string TitleOf(std::size_t card) const {
        return panel->Cards().at(card)->sceneObject().FindChild("Title")->GetComponent<P::UI::TextLabel>()->text();
    }
    // The panel converts digits before it shows a text, so expected strings are written with plain
    // digits and put through the same conversion.
    static std::string Persian(std::string text) { return Quillmoor::Online::OnlineMatch3RtlLabel::PersianDigits(text); }

    P::SceneObject* parent = nullptr;
    Panel* panel = nullptr;
};

TEST_F(ArenaPanel, SendingAChallengeListsCardsInDisplayOrderAndConfirmGivesTheArena) {
    auto result = Show();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->sceneObject().layer(), 5);
    EXPECT_EQ(Status(), Texts::Loading);
    EXPECT_EQ(panel->confirmLabel->text(), Texts::SendInvite);
    // Confirm stays disabled until an open arena is chosen, and decline is hidden because there is
    // no invitation to decline.
    EXPECT_FALSE(panel->confirm->interactable());
    EXPECT_FALSE(panel->decline->sceneObject().activeSelf());

    Json doc = Document();
    // Shown in "displayNumber" order, whatever the list's order; one closed.
    for (int i = 0; i < 7; ++i) doc["boards"][i]["displayNumber"] = 7 - i;
    // With the numbers reversed, card index k shows arena 7 - k. boards[2] is arena 3 with display
    // number 5, so the closed card is Cards()[4], and the renamed boards[0] is the last card,
    // Cards()[6].
    doc["boards"][2]["enabled"] = false;
    doc["boards"][0]["name"] = "<size=200>زمین";
    Reply(doc);
    EXPECT_EQ(Status(), Texts::ChooseArena);
    ASSERT_EQ(panel->Cards().size(), 7u);
    EXPECT_EQ(panel->Cards()[0]->sceneObject().name(), "Card7");
    EXPECT_EQ(panel->Cards()[6]->sceneObject().name(), "Card1");
    // Angle brackets are replaced by the similar characters U+2039 and U+203A, so a tag is shown
    // as plain text.
    EXPECT_EQ(TitleOf(6), Persian("\u2039size=200\u203Aزمین\nشرح 1"));  // the server's text cannot restyle
    EXPECT_EQ(TitleOf(4), Persian("زمین 3\nشرح 3\n" + std::string(Texts::ClosedNote)));
    EXPECT_FALSE(panel->Cards()[4]->interactable());
    EXPECT_TRUE(panel->Cards()[5]->interactable());
    EXPECT_EQ(pictures->keys.size(), 7u);
    EXPECT_EQ(pictures->keys[0], "OnlineArena_7");

    panel->Cards()[5]->Press();  // arena 2
    // Selected() gives the boardId and not the card's position: card index 5 is arena 2.
    EXPECT_EQ(panel->Selected(), 2);
    EXPECT_TRUE(panel->confirm->interactable());
    EXPECT_EQ(Status(), Persian(std::string(Texts::YourChoice) + "زمین 2"));
    // Kept from before the next press, because SelectedCard() will then return the other card.
    auto* second = panel->SelectedCard();
    panel->Cards()[0]->Press();
    EXPECT_EQ(second->color().g, panel->CardColor().g);  // the earlier card lost its highlight
    EXPECT_EQ(panel->SelectedCard()->color().g, panel->selectedColor.g);

    // A missing picture leaves the card dark with its note; the arena can still be chosen.
    pictures->FinishAll(false);
    Steps();
    auto* preview = panel->Cards()[0]->sceneObject().FindChild("Preview");
    EXPECT_EQ(preview->GetComponent<P::UI::Image>()->color().r, 0.30f);
    EXPECT_EQ(preview->FindChild("Loading")->GetComponent<P::UI::TextLabel>()->text(), Texts::PictureMissing);

    panel->confirm->Press();
    Steps();
    ASSERT_TRUE(result.IsCompletedSuccessfully());
    // The result is the boardId of Cards()[0], which is 7 although its display number is 1.
    // Confirming also removes the panel from its parent.
    EXPECT_EQ(result.Result(), 7);
    EXPECT_EQ(parent->GetComponentInChildren<Panel>(true), nullptr);
}

TEST_F(ArenaPanel, AReceivedChallengeShowsItsOneCardAlreadyChosen) {
    P::SceneObject& fontObject = MakeObject("Friend");
    auto& font = fontObject.AddComponent<P::UI::TextLabel>();
    // The label passed to the panel also supplies the friend's name for the status line. The
    // expected status has the brackets replaced and the right-to-left override U+202E removed,
    // since that character would reverse the text after it.
    font.SetText("<b>Dara</b>\u202E");  // the friend chose the name
    auto result = Show(Json{{"boardId", 4}}, &font);
    EXPECT_EQ(panel->confirmLabel->text(), Texts::Accept);
    EXPECT_TRUE(panel->decline->sceneObject().activeSelf());
    Reply(Document());
    ASSERT_EQ(panel->Cards().size(), 1u);
    EXPECT_EQ(panel->Selected(), 4);
    // The invitation fixes the arena, so the card cannot be pressed, yet confirm is enabled from
    // the start.
    EXPECT_FALSE(panel->Cards()[0]->interactable());
    EXPECT_TRUE(panel->confirm->interactable());
    EXPECT_EQ(Status(), Persian(std::string(Texts::InviteFrom) + "\u2039b\u203ADara\u2039/b\u203A" +
                                std::string(Texts::Dash) + "زمین 4"));
    panel->decline->Press();
    Steps();
    // Decline gives 0, which the catalogue refuses as a boardId, so it cannot be mistaken for an
    // arena or for the nullopt of going back.
    EXPECT_EQ(result.Result(), 0);
}

// Arena 3 is in the catalogue but closed, so its card is still shown. Arena 9 is not in the
// catalogue, so there is no card at all. Both give the same status.
TEST_F(ArenaPanel, ClosedArenasAndAGoneInvitation) {
    struct Row {
        std::optional<Json> invitation;
        std::size_t cards;
        std::string status;
    } rows[] = {
        {std::nullopt, 7, std::string(Texts::NoEnabledBoards)},
        {Json{{"boardId", 3}}, 1, std::string(Texts::InvitedArenaGone)},
        {Json{{"boardId", 9}}, 0, std::string(Texts::InvitedArenaGone)},
    };
    for (auto& r : rows) {
        auto result = Show(r.invitation);
        Json doc = Document();
        for (auto& b : doc["boards"]) b["enabled"] = false;
        // Answers the latest call, since replies keeps the sources of earlier rounds.
        Reply(doc, replies.size() - 1);
        EXPECT_EQ(panel->Cards().size(), r.cards);
        for (auto& card : panel->Cards()) EXPECT_FALSE(card->interactable());
        EXPECT_EQ(Status(), Persian(r.status));
        EXPECT_FALSE(panel->confirm->interactable());
        panel->back->Press();
        Steps();
        ASSERT_TRUE(result.IsCompletedSuccessfully());
        EXPECT_EQ(result.Result(), std::nullopt);
    }
}

TEST_F(ArenaPanel, AFailedLoadShowsTheFailureAndBackStillWorks) {
    auto result = Show();
    Json doc = Document();
    // An array in place of an entry makes the catalogue refuse the whole document, so no card
    // appears, not even for the six good entries. The panel shows its own failure text and not the
    // catalogue's.
    doc["boards"][3] = Json::array({1});
    Reply(doc);
    EXPECT_EQ(Status(), Texts::PanelFailed);
    EXPECT_TRUE(panel->Cards().empty());
    panel->back->Press();
    Steps();
    EXPECT_EQ(result.Result(), std::nullopt);
}

TEST_F(ArenaPanel, DestroyingThePanelWhilePicturesLoadLetsThemGo) {
    auto result = Show();
    Reply(Document());
    ASSERT_EQ(pictures->pending.size(), 7u);
    P::Destroy(panel->sceneObject());
    Steps();
    ASSERT_TRUE(result.IsCompletedSuccessfully());
    // Destroying the panel completes the caller's task with nullopt, so nobody is left waiting for
    // a choice.
    EXPECT_EQ(result.Result(), std::nullopt);
    // The count is taken before the pictures arrive. It has to rise again afterwards, because
    // pictures that come after the first release need one of their own.
    const int atDestroy = pictures->releases;
    EXPECT_GE(atDestroy, 1);
    pictures->FinishAll(true);  // the pictures arrive after the panel went away
    Steps();
    EXPECT_GT(pictures->releases, atDestroy);
}

}  // namespace
