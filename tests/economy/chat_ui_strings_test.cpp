// The chat texts: the built-in table when no record ships, an authored record read over it, the
// role labels, and the shipped record that keeps normal play free of the missing-table warning.
#include "economy/chat_ui_strings.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/resources/resources.h"
#include "platform/util/diag.h"
#include "support/reset_statics.h"
#include "support/temp_dir.h"

namespace Quillmoor::Economy::Testing {
namespace {

using Chat::Application::ChatUiStrings;
using Chat::Application::ChatUiStringsAsset;
using Chat::Domain::ChatGroupRole;

// The tests compare this text for equality, so a change to the wording of the warning has to be
// made here as well.
constexpr const char* MissingWarning =
    "[Chat] ChatUiStrings asset not found at Resources/Ui/Theme/ChatUiStrings. Using built-in defaults. "
    "Create one via Quillmoor \u2192 Chat \u2192 Create UI Strings Asset.";

// Fixture that gives each test an empty asset root and records the warnings. The table is loaded
// on the first read and then kept, so a test has to call Author before it reads a text, and
// Restart before it can load a different record.
class ChatUiStringsTest : public ::testing::Test {
protected:
    void SetUp() override { Restart(); }
    // A fresh run: nothing loaded yet, warnings recorded, the resources root this test's own.
    void Restart() {
        // Statics are cleared first; the sink and the asset root are then installed over the clean
        // state, so the next read loads the table anew.
        Quillmoor::Testing::ResetAllStatics();
        warnings.clear();
        // The sink captures this and keeps the message alone, without its level or category.
        // TearDown removes it before the fixture's members are destroyed.
        Platform::Diag::SetSink([this](Platform::Diag::Level, std::string_view, std::string_view m) {
            warnings.emplace_back(m);
        });
        Platform::Resources::SetAssetRoot(assets.Path());
    }
    void TearDown() override {
        Platform::Diag::SetSink(nullptr);
        Quillmoor::Testing::ResetAllStatics();
    }
    // Writes the record where the resource lookup finds it under the asset root. The stream is a
    // temporary that closes at the end of its statement, so the text is on disk before the next
    // read, and a second call replaces the earlier record.
    void Author(const std::string& text) {
        std::filesystem::create_directories(assets / "records/Ui/Theme");
        std::ofstream(assets / "records/Ui/Theme/ChatUiStrings.json") << text;
    }

    TestSupport::TempDir assets{"chat-texts"};
    std::vector<std::string> warnings;
};

TEST_F(ChatUiStringsTest, WithoutARecordTheFirstReadWarnsOnceAndEveryKeyHasItsDefault) {
    // A default-constructed asset holds the built-in texts and loads nothing, so it serves as the
    // expected side without causing the warning.
    const ChatUiStringsAsset defaults;
    EXPECT_EQ(ChatUiStrings::AddFriend(), defaults.AddFriend);
    ASSERT_EQ(warnings, std::vector<std::string>{MissingWarning});
    for (const auto& key : ChatUiStringsAsset::Keys())
        EXPECT_EQ(ChatUiStrings::S().*key.field, defaults.*key.field) << key.name;
    EXPECT_EQ(&ChatUiStrings::S(), &ChatUiStringsAsset::Instance());
    EXPECT_EQ(ChatUiStrings::NotConnected(), defaults.NotConnected);
    // The reads since the first one found the table loaded, so the warning was not repeated.
    EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(ChatUiStringsTest, TheKeysAreTheTablesHundredAndTwelveNamesEachOnceWithATextOfItsOwn) {
    const ChatUiStringsAsset defaults;
    std::set<std::string_view> names;
    for (const auto& key : ChatUiStringsAsset::Keys()) {
        // The insert reports false for a name already in the set, so a duplicate fails here with
        // its name.
        EXPECT_TRUE(names.insert(key.name).second) << key.name;
        EXPECT_FALSE((defaults.*key.field).empty()) << key.name;
    }
    // A new key changes this count and also has to be added to the shipped record, which the last
    // test compares key by key.
    EXPECT_EQ(names.size(), 112u);
    EXPECT_EQ(ChatUiStringsAsset::Keys().front().name, "HubTitle");
    EXPECT_EQ(ChatUiStringsAsset::Keys().back().name, "RoleMember");
}

TEST_F(ChatUiStringsTest, RolesMarksAndTheMemberCountReadAsTheirTexts) {
    EXPECT_EQ(ChatUiStrings::RoleLabel(ChatGroupRole::Owner), ChatUiStrings::S().RoleOwner);
    EXPECT_EQ(ChatUiStrings::RoleLabel(ChatGroupRole::Admin), ChatUiStrings::S().RoleAdmin);
    EXPECT_EQ(ChatUiStrings::RoleLabel(ChatGroupRole::Moderator), ChatUiStrings::S().RoleModerator);
    EXPECT_EQ(ChatUiStrings::RoleLabel(ChatGroupRole::Member), "عضو");
    // A role value outside the enum falls back to the member label instead of failing.
    EXPECT_EQ(ChatUiStrings::RoleLabel(static_cast<ChatGroupRole>(99)), "عضو");
    EXPECT_EQ(ChatUiStrings::MessageStatusRead(), ChatUiStrings::MessageStatusDelivered());
    EXPECT_EQ(ChatUiStrings::MessageStatusRead(), "\u2713\u2713");
    std::string count = ChatUiStrings::MembersCountLabel();
    // The count goes in place of the three characters of "{0}". A label without the placeholder
    // would make replace throw, so translations have to keep it.
    count.replace(count.find("{0}"), 3, "12");
    EXPECT_EQ(count, "12 عضو");
    EXPECT_EQ(ChatUiStrings::MessageEditedSuffix().front(), ' ');
    // The coins-low text is the economy's feedback text, word for word.
    EXPECT_EQ(ChatUiStrings::InsufficientCoins(), "سکه\u200cهامون کمه!");
}

TEST_F(ChatUiStringsTest, AnAuthoredRecordStandsEvenWhenEmptyAndItsMissingOrMistypedFieldsKeepTheDefaults) {
    // Four cases in one record: an empty text is a valid choice and stands, a proper text replaces
    // the default, and a number or null is rejected in favour of the default. Keys left out, such
    // as Offline, keep their defaults without being reported.
    Author(R"({"HubTitle": "", "SendFailed": "Not sent", "DirectTab": 5, "RoleOwner": null})");
    const ChatUiStringsAsset defaults;
    EXPECT_EQ(ChatUiStrings::HubTitle(), "");
    EXPECT_EQ(ChatUiStrings::SendFailed(), "Not sent");
    EXPECT_EQ(ChatUiStrings::DirectTab(), defaults.DirectTab);
    EXPECT_EQ(ChatUiStrings::RoleLabel(ChatGroupRole::Owner), defaults.RoleOwner);
    EXPECT_EQ(ChatUiStrings::Offline(), defaults.Offline);
    // Both mistyped fields are named in a single warning, and the valid one is not mentioned.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("DirectTab"), std::string::npos);
    EXPECT_NE(warnings[0].find("RoleOwner"), std::string::npos);
    EXPECT_EQ(warnings[0].find("SendFailed"), std::string::npos);
    ChatUiStrings::Search();
    EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(ChatUiStringsTest, ARecordThatIsNotAnObjectOrTooDeepCountsAsMissing) {
    // The texts are valid JSON of the wrong kind, a record cut off in the middle, and 5000 nested
    // arrays, which the loader has to refuse without running out of stack.
    for (const std::string& text : {std::string("[1, 2]"), std::string("{\"HubTitle\": "),
                                   std::string(5000, '[') + std::string(5000, ']')}) {
        // The trace shows 20 characters because the nested text is 10000 long.
        SCOPED_TRACE(text.substr(0, 20));
        // Without a restart the second text would not be read at all, since the defaults loaded
        // for the first one would still be in place.
        Restart();
        Author(text);
        EXPECT_EQ(ChatUiStrings::HubTitle(), ChatUiStringsAsset().HubTitle);
        EXPECT_EQ(warnings, std::vector<std::string>{MissingWarning});
    }
}

// This runs without the fixture, so the asset root is the regular one and the record read is the
// shipped one. Equal sizes plus a match for each known key leave no room for an extra entry.
TEST(ChatUiStringsRecord, TheShippedRecordHoldsEveryDefaultAndNothingElse) {
    Quillmoor::Testing::ResetAllStatics();
    const auto record = Platform::Resources::TryLoadJson(std::string(ChatUiStringsAsset::ResourcePath));
    // An assertion that stops the test is needed here, because the lines below dereference the
    // record.
    ASSERT_TRUE(record && record->is_object());
    const ChatUiStringsAsset defaults;
    EXPECT_EQ(record->size(), ChatUiStringsAsset::KeyCount);
    for (const auto& key : ChatUiStringsAsset::Keys()) {
        const auto it = record->find(std::string(key.name));
        ASSERT_NE(it, record->end()) << key.name;
        EXPECT_EQ(it->get<std::string>(), defaults.*key.field) << key.name;
    }
}

}  // namespace
}  // namespace Quillmoor::Economy::Testing
