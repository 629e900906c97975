// The message content format: what each kind of content the server hands back shows, the tolerant
// flags, the compact content the chat writes, server times, and mapping a channel message.
#include "chat/infrastructure/chat_message_mapper.h"

#include <gtest/gtest.h>

#include "platform/time/date_time.h"
#include "platform/time/time_span.h"

namespace Quillmoor::Chat::Testing {
namespace {

using Domain::ChatMessageDeliveryStatus;
using Domain::ChatMessageModel;
using Domain::ChatMessageState;
using Infrastructure::ChatApiChannelMessage;
using Infrastructure::ChatMessageMapper;
using OrderedJson = nlohmann::ordered_json;

TEST(ChatMessageMapper, ContentTextsReadAsTheirDisplayTextAndFlags) {
    struct Row {
        std::string content, text;
        bool edited, deleted;
    };
    // A `text` key wins over `message` even when it is null, and `message` counts only without it.
    // Surrounding spaces are trimmed, and a number is shown as its digits. A bare JSON string
    // keeps its quotes, because only an object is searched for a text. Content that cannot be
    // read, including 100 nested brackets, is shown as it came, while `{}`, `[]` and `NULL` show
    // nothing, also when `{}` is the value of `text`.
    const Row rows[] = {
        {"{}", "", false, false},  // a removal push and the server's group notices
        {"[]", "", false, false},
        {"NULL", "", false, false},
        {"   ", "", false, false},
        {"  hello there ", "hello there", false, false},
        {"\"quoted\"", "\"quoted\"", false, false},
        {R"({"text": null, "message": "words"})", "", false, false},
        {R"({"message": " words "})", "words", false, false},
        {R"({"text": 5})", "5", false, false},
        {R"({"text": "{}"})", "", false, false},
        // a push carries the content as sent; a history page as the database rewrote it
        {R"({"text":"سلام","v":1})", "سلام", false, false},
        {R"({"v": 1, "text": "سلام"})", "سلام", false, false},
        {R"({"v": 1, "text": " سلام ", "edited": true, "deleted": false})", "سلام", true, false},
        {R"({"text": "a", "edited": 1})", "a", true, false},
        {R"({"text": "a", "edited": "1"})", "a", true, false},
        {R"({"text": "a", "edited": "TRUE"})", "a", true, false},
        {R"({"text": "a", "edited": 0, "deleted": null})", "a", false, false},
        {R"({"text": "a", "edited": "yes"})", "a", false, false},
        {R"({"text": "a", "edited": true, "deleted": true})", "a", true, true},
        {"{\"text\": \"a\", broken", "{\"text\": \"a\", broken", false, false},
        {"{\"text\": \"\xff\xfe\"}", "{\"text\": \"\xff\xfe\"}", false, false},  // not UTF-8
        {std::string(100, '[') + std::string(100, ']'), std::string(100, '[') + std::string(100, ']'), false,
         false},
    };
    for (const Row& row : rows) {
        // The trace names the failing row and is cut to 40 bytes to keep long contents out of the
        // output.
        SCOPED_TRACE(row.content.substr(0, 40));
        const auto parsed = ChatMessageMapper::ParseContent(row.content);
        EXPECT_EQ(parsed.Text, row.text);
        EXPECT_EQ(parsed.Edited, row.edited);
        EXPECT_EQ(parsed.Deleted, row.deleted);
    }
    // A huge content is not read as JSON, whatever it holds.
    const std::string huge = R"({"text": ")" + std::string(3 << 20, 'a') + R"("})";
    // The content is valid JSON of a little over 3 MiB (3 << 20 is 3,145,728 letters). Read as
    // JSON it would give only the letters; getting the wrapper back as well proves that the parse
    // was skipped.
    EXPECT_EQ(ChatMessageMapper::ParseContent(huge).Text, huge);
}

TEST(ChatMessageMapper, FlagsReadTolerantly) {
    // Each literal is parsed as JSON first, so `1` is a number and `"1"` a string. The cast allows
    // the address of the temporary to be taken; it lives until the end of the full expression,
    // long enough for the call.
    for (const char* yes : {"true", "1", "\"1\"", "\"TRUE\"", "\"True\""})
        EXPECT_TRUE(ChatMessageMapper::ReadBool(&static_cast<const OrderedJson&>(OrderedJson::parse(yes)))) << yes;
    // Among numbers, 1 is true but 2 is not: this is no test for non-zero. Null, an empty string
    // and an object read as false instead of throwing.
    for (const char* no : {"false", "0", "null", "\"yes\"", "\"\"", "2", "{}"})
        EXPECT_FALSE(ChatMessageMapper::ReadBool(&static_cast<const OrderedJson&>(OrderedJson::parse(no)))) << no;
    // A null pointer stands for a flag that is absent, and it reads as false.
    EXPECT_FALSE(ChatMessageMapper::ReadBool(nullptr));
}

TEST(ChatMessageMapper, ContentIsWrittenCompactInKeyOrderWithRawUtf8) {
    EXPECT_EQ(ChatMessageMapper::BuildContentJson("سلام", true, false),
              R"({"v":1,"text":"سلام","edited":true,"deleted":false})");
    // The reply id is the optional fourth argument, and its key comes last.
    EXPECT_EQ(ChatMessageMapper::BuildContentJson("hi", false, true, "m-7"),
              R"({"v":1,"text":"hi","edited":false,"deleted":true,"replyTo":"m-7"})");
    // A reply id of spaces alone counts as none, so the key is left out. The empty text is still
    // written.
    EXPECT_EQ(ChatMessageMapper::BuildContentJson("", false, false, "  "),
              R"({"v":1,"text":"","edited":false,"deleted":false})");
    EXPECT_EQ(ChatMessageMapper::BuildContentJson("a\"b", false, false), R"({"v":1,"text":"a\"b","edited":false,"deleted":false})");
    // The byte `\xff` is not valid UTF-8 and becomes U+FFFD, the bytes EF BF BD. The default
    // `dump` of nlohmann::json throws on such a byte, so the writer has to replace it for the
    // message to be built at all.
    EXPECT_EQ(ChatMessageMapper::BuildContentJson("x\xffy", false, false),
              "{\"v\":1,\"text\":\"x\xef\xbf\xbdy\",\"edited\":false,\"deleted\":false}");
    // What the chat writes it reads back.
    const auto back = ChatMessageMapper::ParseContent(ChatMessageMapper::BuildContentJson("سلام", true, false));
    EXPECT_EQ(back.Text, "سلام");
    EXPECT_TRUE(back.Edited);
}

TEST(ChatMessageMapper, ServerTimesBecomeUnixSeconds) {
    // The local zone is shared state, so the guard sets it for this test and the destructor resets
    // it on every way out of the scope, keeping later tests unaffected.
    struct TehranTime {
        TehranTime() { Platform::LocalTimeZone::SetFixedOffsetForTests(Platform::TimeSpan::FromHours(3.5)); }
        ~TehranTime() { Platform::LocalTimeZone::SetFixedOffsetForTests(std::nullopt); }
    } zone;
    struct Row {
        const char* time;
        std::int64_t unix;
    };
    // The first four rows are one instant. 22:57:49 at +03:30 is 19:27:49 UTC, and the row without
    // an offset gives the same only because it is read in the fixed local zone. The fraction .900
    // is dropped, not rounded up to 1798399670. Blank or impossible times give 0.
    for (const Row& row : {Row{"2026-12-27T19:27:49Z", 1798399669}, Row{"2026-12-27T22:57:49+03:30", 1798399669},
                           Row{"2026-12-27T22:57:49", 1798399669}, Row{"2026-12-27T19:27:49.900Z", 1798399669},
                           Row{"", 0}, Row{"   ", 0}, Row{"yesterday", 0}, Row{"2026-13-40T99:00:00Z", 0}}) {
        SCOPED_TRACE(row.time);
        EXPECT_EQ(ChatMessageMapper::ParseUnix(row.time), row.unix);
    }
}

TEST(ChatMessageMapper, AChannelMessageMapsWithItsDirectionAndState) {
    ChatApiChannelMessage api;
    api.ChannelId = "4.a.b.";
    api.MessageId = "m1";
    api.SenderId = "me";
    api.Username = "  reza ";
    api.Content = R"({"v": 1, "text": "سلام", "edited": true})";
    api.CreateTime = "2026-12-27T19:27:49Z";

    // The second argument is the local user's id. Direction and delivery status come from
    // comparing it with the sender.
    const auto own = ChatMessageMapper::FromApi(&api, "me");
    ASSERT_TRUE(own);
    EXPECT_EQ(own->MessageId, "m1");
    EXPECT_EQ(own->ChannelId, "4.a.b.");
    EXPECT_EQ(own->SenderUserId, "me");
    EXPECT_EQ(own->SenderDisplayName, "reza");
    EXPECT_EQ(own->SenderAvatarId, 0);
    EXPECT_EQ(own->Text, "سلام");
    EXPECT_EQ(own->CreateTimeUnix, 1798399669);
    // The state is taken from the flags inside the content, as the channel message sets no state
    // of its own here.
    EXPECT_EQ(own->State, ChatMessageState::Edited);
    EXPECT_TRUE(own->IsOutgoing);
    EXPECT_EQ(own->DeliveryStatus, ChatMessageDeliveryStatus::Sent);

    // The ids are compared with case, so "ME" is not "me". An empty local id matches no sender,
    // and a message from someone else has no delivery status.
    for (const char* local : {"", "other", "ME"}) {
        const auto theirs = ChatMessageMapper::FromApi(&api, local);
        EXPECT_FALSE(theirs->IsOutgoing) << local;
        EXPECT_EQ(theirs->DeliveryStatus, ChatMessageDeliveryStatus::None) << local;
    }
    // Two empty ids are equal as strings, yet the message must not count as the user's own.
    api.SenderId = "";
    EXPECT_FALSE(ChatMessageMapper::FromApi(&api, "")->IsOutgoing);

    api.Content = R"({"text": "", "edited": true, "deleted": true})";
    const auto removed = ChatMessageMapper::FromApi(&api, "me");
    // With both flags set, deleted wins over edited. The message is still displayed although its
    // text is empty.
    EXPECT_EQ(removed->State, ChatMessageState::Deleted);
    EXPECT_TRUE(ChatMessageMapper::ShouldDisplay(removed.get()));
    EXPECT_EQ(ChatMessageMapper::FromApi(nullptr, "me"), nullptr);
}

TEST(ChatMessageMapper, ListsShowDeletedMessagesAndTextsWorthShowing) {
    ChatMessageModel message;
    EXPECT_FALSE(ChatMessageMapper::ShouldDisplay(nullptr));
    // A default message has no text and is not deleted, so there is nothing to show.
    EXPECT_FALSE(ChatMessageMapper::ShouldDisplay(&message));
    message.State = ChatMessageState::Deleted;
    EXPECT_TRUE(ChatMessageMapper::ShouldDisplay(&message));
    // The state has to go back to normal first: a deleted message is displayed whatever its text,
    // which would hide the effect of the junk texts below.
    message.State = ChatMessageState::Normal;
    for (const char* junk : {"null", " {} ", "[]", "  "}) {
        message.Text = junk;
        EXPECT_FALSE(ChatMessageMapper::ShouldDisplay(&message)) << junk;
        EXPECT_TRUE(ChatMessageMapper::IsJunkDisplayText(junk)) << junk;
    }
    message.Text = "سلام";
    EXPECT_TRUE(ChatMessageMapper::ShouldDisplay(&message));
    // Only an empty pair of braces is junk; braces around anything else are a text that someone
    // may have typed.
    EXPECT_FALSE(ChatMessageMapper::IsJunkDisplayText("{a}"));
}

}  // namespace
}  // namespace Quillmoor::Chat::Testing
