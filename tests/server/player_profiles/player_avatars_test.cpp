// The avatar catalogue, id normalisation and names, and the picker in a bare test window.
#include <gtest/gtest.h>

#include "platform/app/headless_host.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "profile/player_profile.h"
#include "server/player_profiles/player_avatar_selector.h"
#include "server/player_profiles/player_avatars.h"
#include "support/reset_statics.h"

namespace {

using namespace Quillmoor;
using namespace Quillmoor::Server;
namespace UI = Platform::UI;

// Checks the avatar catalogue, the service that turns ids into sprites, the avatar names and the
// picker. CatalogOf builds a catalogue from pairs of id and picture flag, and Build hands it to a
// picker in a small scene. Button presses then change the picker's selection, and the ids it
// raises are collected in raised. The service and the chat bridge are used through static calls,
// so AvatarTest resets statics after each of its tests, and the picker fixture inherits that.
std::shared_ptr<UI::UiSprite> Picture() { return std::make_shared<UI::UiSprite>(); }

// A false flag still yields a definition, only with a null sprite. Order and duplicates are passed
// on untouched, so {3, true}, {3, false} reaches the catalogue as two definitions of avatar 3.
std::shared_ptr<PlayerAvatarCatalog> CatalogOf(const std::vector<std::pair<int, bool>>& ids) {
    std::vector<std::optional<AvatarDefinition>> list;
    for (auto [id, picture] : ids) list.push_back(AvatarDefinition{id, picture ? Picture() : nullptr});
    return std::make_shared<PlayerAvatarCatalog>(std::move(list));
}

class AvatarTest : public ::testing::Test {
protected:
    // One test swaps in its own catalogue with UseCatalog. Without the reset, a later test that
    // expects the seven built-in pictures could read the swapped one.
    void TearDown() override {
        Quillmoor::Testing::ResetAllStatics();
    }
};

TEST_F(AvatarTest, TheBuiltInCatalogueHoldsSevenPictures) {
    auto catalog = PlayerAvatarService::Catalog();
    ASSERT_TRUE(catalog);
    auto ordered = catalog->GetOrderedAvatars();
    // Must stop the test on a mismatch, because the loop indexes entries 0 to 6 without another
    // check.
    ASSERT_EQ(ordered.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(ordered[i].Id, i + 1);
        ASSERT_TRUE(ordered[i].Sprite) << i + 1;
        EXPECT_EQ(ordered[i].Sprite->size().x, 256) << i + 1;
    }
    EXPECT_TRUE(PlayerAvatarService::GetAvatarSprite(0));  // every fallback lands on avatar 1
    // Compares the pointers: id 0 yields the very sprite of avatar 1, not a similar one.
    EXPECT_EQ(PlayerAvatarService::GetAvatarSprite(0), PlayerAvatarService::GetAvatarSprite(1));
}

TEST_F(AvatarTest, UnknownIdsFallBackToOne) {
    // Zero, a negative id and one above the range all become 1, while 4 and the highest id, 7,
    // pass through unchanged.
    for (auto [id, expected] : std::vector<std::pair<int, int>>{{0, 1}, {-3, 1}, {99, 1}, {4, 4}, {7, 7}})
        EXPECT_EQ(PlayerAvatarService::NormalizeAvatarId(id), expected) << id;
    EXPECT_FALSE(PlayerAvatarService::IsValidAvatarId(0));
    EXPECT_FALSE(PlayerAvatarService::IsValidAvatarId(99));

    Profile::PlayerProfileV3 profile;
    // Has to come before the erase below, which dereferences IntVariables.
    profile.CheckForNull();
    EXPECT_EQ(PlayerAvatarService::GetAvatarId(nullptr), 1);
    // Covers a key that is absent; a key that holds 0 is a separate case in the table below.
    profile.IntVariables->erase("PlayerAvatarId");
    EXPECT_EQ(PlayerAvatarService::GetAvatarId(&profile), 1);
    for (auto [stored, expected] : std::vector<std::pair<int, int>>{{0, 1}, {99, 1}, {-1, 1}, {5, 5}}) {
        profile.SetIntVariable("PlayerAvatarId", stored);
        EXPECT_EQ(PlayerAvatarService::GetAvatarId(&profile), expected) << stored;
        // Synced again after each stored value, so the bridge must agree with the service: a
        // stored 99 reads as 1 from both.
        ChatProfileAvatarBridge::SyncFromProfile(&profile);
        EXPECT_EQ(ChatProfileAvatarBridge::GetLocalAvatarId(), expected);
    }
}

TEST_F(AvatarTest, TheFirstDefinitionOfAnIdWins) {
    auto first = Picture(), second = Picture();
    // Of six entries three ids survive, sorted as 1, 3, 5. The empty slot and id 0 are dropped,
    // the second 3 is ignored, and 5 stays although it has no picture.
    PlayerAvatarService::UseCatalog(std::make_shared<PlayerAvatarCatalog>(std::vector<std::optional<AvatarDefinition>>{
        AvatarDefinition{3, first}, std::nullopt, AvatarDefinition{3, second}, AvatarDefinition{0, Picture()},
        AvatarDefinition{5, nullptr}, AvatarDefinition{1, Picture()}}));
    auto catalog = PlayerAvatarService::Catalog();
    AvatarDefinition d;
    ASSERT_TRUE(catalog->TryGetById(3, d));
    // Both sprites are blank, so only pointer identity tells the first definition from the second.
    EXPECT_EQ(d.Sprite, first);
    EXPECT_FALSE(catalog->TryGetById(0, d));
    EXPECT_EQ(PlayerAvatarService::GetAvatarSprite(3), first);
    std::vector<int> ordered;
    for (const auto& a : catalog->GetOrderedAvatars()) ordered.push_back(a.Id);
    EXPECT_EQ(ordered, (std::vector<int>{1, 3, 5}));
    // A known id without a picture stays valid and gives a null sprite. The fallback to avatar 1
    // is for unknown ids, so callers must still check the sprite.
    EXPECT_TRUE(PlayerAvatarService::IsValidAvatarId(5));
    EXPECT_FALSE(PlayerAvatarService::GetAvatarSprite(5));
}

TEST(AvatarNames, PersianDigits) {
    EXPECT_EQ(ProfileAvatarUiText::FormatAvatarName(7), "آواتار ۷");
    EXPECT_EQ(ProfileAvatarUiText::FormatAvatarName(12), "آواتار ۱۲");
    // Numbers below 1 are written as 1, both in a name and by ToPersianDigits on its own.
    EXPECT_EQ(ProfileAvatarUiText::FormatAvatarName(0), "آواتار ۱");
    // The zeros inside and at the end must survive the digit by digit change.
    EXPECT_EQ(ProfileAvatarUiText::ToPersianDigits(1090), "۱۰۹۰");
    EXPECT_EQ(ProfileAvatarUiText::ToPersianDigits(-4), "۱");
}

// ---- the picker in a bare window ----

class AvatarSelectorTest : public AvatarTest {
protected:
    // The window's layout: a canvas with the picture, its name and two buttons.
    PlayerAvatarSelector& Build(std::shared_ptr<PlayerAvatarCatalog> catalog) {
        auto& canvasObject = Platform::SceneObject::Create("ProfileWindow");
        canvasObject.AddComponent<UI::Canvas>();
        auto& root = canvasObject.CreateChild("AvatarSelector");
        root.SetActive(false);  // the layout fills the fields before the picker wakes
        root.AddComponent<UI::RectTransform>();
        auto child = [&](const char* name) -> Platform::SceneObject& {
            auto& o = root.CreateChild(name);
            o.AddComponent<UI::RectTransform>().SetSizeDelta({120, 120});
            return o;
        };
        image = &child("Avatar").AddComponent<UI::Image>();
        text = &child("Name").AddComponent<UI::TextLabel>();
        auto& prevObject = child("Previous");
        prevObject.AddComponent<UI::Image>();
        previous = &prevObject.AddComponent<UI::Button>();
        auto& nextObject = child("Next");
        nextObject.AddComponent<UI::Image>();
        next = &nextObject.AddComponent<UI::Button>();
        auto& selector = root.AddComponent<PlayerAvatarSelector>();
        selector._catalog = std::move(catalog);
        selector._avatarImage = image;
        selector._avatarNameText = text;
        selector._previousButton = previous;
        selector._nextButton = next;
        // The picker wakes here, with its catalogue, picture, name and both buttons already
        // assigned.
        root.SetActive(true);
        // Subscribed after waking, so raised holds only ids raised from here on.
        selector.AvatarSelected.Subscribe([this](std::int32_t id) { raised.push_back(id); });
        return selector;
    }

    Platform::HeadlessHost host{Platform::HeadlessOptions{720, 1280, 0.1}};
    // These four pointers don't own their components, and each Build call points them at the
    // newest window. Build leaves raised as it is, so ids add up over several windows in one test.
    UI::Image* image = nullptr;
    UI::TextLabel* text = nullptr;
    UI::Button* previous = nullptr;
    UI::Button* next = nullptr;
    std::vector<std::int32_t> raised;
};

TEST_F(AvatarSelectorTest, StepsRoundTheAvatarsAndRaisesOnlyWhenStepping) {
    auto& selector = Build(CatalogOf({{1, true}, {2, true}, {3, true}, {4, true}, {5, true}, {6, true}, {7, true}}));
    EXPECT_EQ(selector.SelectedAvatarId, 1);
    // Setting an avatar from code updates the selection and the name but raises nothing; only the
    // buttons raise.
    selector.SetAvatar(7);
    EXPECT_EQ(selector.SelectedAvatarId, 7);
    EXPECT_EQ(text->text(), "آواتار ۷");
    EXPECT_TRUE(raised.empty());

    // Next on the last avatar wraps to 1, and Previous on 1 wraps back to 7. The event carries the
    // id landed on, hence {1, 7}.
    next->Press();
    EXPECT_EQ(selector.SelectedAvatarId, 1);
    EXPECT_EQ(raised, (std::vector<std::int32_t>{1}));
    previous->Press();
    EXPECT_EQ(selector.SelectedAvatarId, 7);
    EXPECT_EQ(raised, (std::vector<std::int32_t>{1, 7}));
    EXPECT_EQ(image->sprite(), selector.OrderedAvatars().back().Sprite);

    selector.SetAvatar(99);  // unknown: avatar 1, still no event
    EXPECT_EQ(selector.SelectedAvatarId, 1);
    EXPECT_EQ(raised.size(), 2u);
    EXPECT_TRUE(previous->sceneObject().activeSelf());
    EXPECT_TRUE(next->interactable());

    // A closed window no longer hears its buttons.
    selector.sceneObject().SetActive(false);
    next->Press();
    EXPECT_EQ(raised.size(), 2u);
}

TEST_F(AvatarSelectorTest, PicturelessAndZeroIdsNeverAppear) {
    // Only 3 and 5 remain: 0 is no valid id, 2 has no picture, and the second 3 loses to the
    // first, which has one.
    auto& selector = Build(CatalogOf({{0, true}, {2, false}, {3, true}, {3, false}, {5, true}}));
    std::vector<int> ids;
    for (const auto& a : selector.OrderedAvatars()) ids.push_back(a.Id);
    EXPECT_EQ(ids, (std::vector<int>{3, 5}));
}

TEST_F(AvatarSelectorTest, OneAvatarOrNoneHidesTheButtons) {
    // One usable avatar, an empty catalogue, and an avatar without a picture, which the picker
    // treats like an empty catalogue.
    for (const auto& ids : std::vector<std::vector<std::pair<int, bool>>>{{{4, true}}, {}, {{2, false}}}) {
        auto& selector = Build(CatalogOf(ids));
        EXPECT_FALSE(previous->sceneObject().activeSelf());
        EXPECT_FALSE(next->sceneObject().activeSelf());
        EXPECT_FALSE(previous->interactable());
        EXPECT_FALSE(next->interactable());
        // Calls the handler directly, since the button is hidden: stepping with fewer than two
        // avatars must raise nothing by itself.
        selector.OnNextClicked();
        EXPECT_TRUE(raised.empty());
        if (selector.OrderedAvatars().empty()) {
            // With nothing to show, the selection and the name still fall back to 1, but the image
            // stays empty.
            EXPECT_EQ(selector.SelectedAvatarId, 1);
            EXPECT_FALSE(image->sprite());
            EXPECT_EQ(text->text(), "آواتار ۱");
        } else {
            // The only avatar is selected at once, not the default id 1, which this catalogue
            // lacks.
            EXPECT_EQ(selector.SelectedAvatarId, 4);
        }
    }
}

}  // namespace
