// The clipboard's two forms and the choice by name. The desktop form without a window system
// keeps the text itself, so a headless copy is not lost.
#include <gtest/gtest.h>

#include <memory>

#include "platform/device/clipboard.h"

namespace ClipboardTests {
namespace {

namespace P = Quillmoor::Platform;

class ClipboardTest : public ::testing::Test {
protected:
    void TearDown() override { P::Clipboard::Use(nullptr); }
};

TEST_F(ClipboardTest, FormsAreChosenByNameAndKeepTheLastText) {
    for (const char* name : {"recording", "desktop"}) {
        ASSERT_TRUE(P::Clipboard::UseByName(name)) << name;
        EXPECT_EQ(P::Clipboard::GetText(), "") << name;
        P::Clipboard::SetText("سلام");
        P::Clipboard::SetText("خوبی؟");
        EXPECT_EQ(P::Clipboard::GetText(), "خوبی؟") << name;
    }
    auto* before = &P::Clipboard::Current();
    EXPECT_FALSE(P::Clipboard::UseByName("pasteboard"));
    EXPECT_EQ(&P::Clipboard::Current(), before);
    auto recording = std::make_shared<P::RecordingClipboard>();
    P::Clipboard::Use(recording);
    P::Clipboard::SetText("a");
    P::Clipboard::SetText("b");
    EXPECT_EQ(recording->copies, (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace ClipboardTests
