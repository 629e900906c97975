// The layout lock and colour lock of chat templates, the next-frame layout driver and the finding
// of a panel's close button.

#include "chat_ui/layout/chat_ui_inspector_layout.h"
#include "chat_ui/layout/chat_ui_layout_driver.h"
#include "chat_ui/layout/chat_ui_layout_utility.h"
#include "chat_ui_fixture.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"

namespace Quillmoor::ChatUiTests {
namespace {

using Chat::Presentation::ChatUiInspectorLayout;
using Chat::Presentation::ChatUiLayoutDriver;
using Chat::Presentation::ChatUiLayoutUtility;
using Platform::SceneObject;

class ChatLayoutLockTest : public ChatUiFixture {};

// Places one inspector component on the root or on the middle object and asks the lock and colour
// questions at all three levels.
TEST_F(ChatLayoutLockTest, TheNearestInspectorComponentDecidesLayoutAndColours) {
    // One placement of the component with its two flags. The expected arrays are indexed in the
    // order root, middle, leaf, the same as objects below.
    struct Row {
        const char* name;
        bool onRoot;  // component on the root, or on the middle object
        bool lock, preserve;
        // expected for root, middle, leaf
        bool locked[3];
        bool colors[3];
    };
    // The lookup runs from the object upwards, so a component on the middle object leaves the root
    // at its free defaults: locked is false, true, true. The flags are independent: with lock off
    // and preserve on, layout runs while runtime colours do not.
    const Row rows[] = {
        {"default flags on root", true, true, false, {true, true, true}, {true, true, true}},
        {"unlocked, colours kept", true, false, true, {false, false, false}, {false, false, false}},
        {"default flags on middle", false, true, false, {false, true, true}, {true, true, true}},
        {"colours kept from middle", false, false, true, {false, false, false}, {true, false, false}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SceneObject& root = Ui("Root");
        SceneObject& middle = Ui("Middle", &root);
        SceneObject& leaf = Ui("Leaf", &middle);
        auto& inspector = (row.onRoot ? root : middle).AddComponent<ChatUiInspectorLayout>();
        // The flags are set after the component was added and still count, because the answer is
        // worked out when asked.
        inspector._lockLayoutAtRuntime = row.lock;
        inspector._preserveTemplateColors = row.preserve;
        SceneObject* objects[] = {&root, &middle, &leaf};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(ChatUiInspectorLayout::ShouldLockLayout(objects[i]), row.locked[i]) << i;
            // The utility must give the exact opposite of the lock, so callers may use either
            // question.
            EXPECT_EQ(ChatUiLayoutUtility::ShouldApplyRuntimeLayout(objects[i]), !row.locked[i]) << i;
            EXPECT_EQ(ChatUiInspectorLayout::ShouldApplyRuntimeColors(objects[i]), row.colors[i]) << i;
        }
        // The tree is removed at once, children included, before the next case builds objects with
        // the same names.
        Platform::DestroyImmediate(root);
    }
    // No context, or nothing on the path: free layout and colours.
    EXPECT_FALSE(ChatUiInspectorLayout::ShouldLockLayout(nullptr));
    EXPECT_TRUE(ChatUiInspectorLayout::ShouldApplyRuntimeColors(nullptr));
    SceneObject& plain = Ui("Plain");
    EXPECT_FALSE(ChatUiInspectorLayout::ShouldLockLayout(&plain));
    EXPECT_TRUE(ChatUiInspectorLayout::ShouldApplyRuntimeColors(&plain));
}

// The root keeps the default flags, which lock. The leaf meets the unlocked inner component first
// and the search ends there, so the lock further up has no say.
TEST_F(ChatLayoutLockTest, AnUnlockedComponentBelowALockedOneFreesItsSubtree) {
    SceneObject& root = Ui("Root");
    root.AddComponent<ChatUiInspectorLayout>();
    SceneObject& inner = Ui("Inner", &root);
    inner.AddComponent<ChatUiInspectorLayout>()._lockLayoutAtRuntime = false;
    SceneObject& leaf = Ui("Leaf", &inner);
    EXPECT_TRUE(ChatUiInspectorLayout::ShouldLockLayout(&root));
    EXPECT_FALSE(ChatUiInspectorLayout::ShouldLockLayout(&leaf));
}

// Follows requests from being queued, through the flush, to the count of rebuilds marked.
TEST_F(ChatLayoutLockTest, RequestsInOneFrameRebuildOnceOnTheNextFrame) {
    SceneObject& a = Ui("A");
    SceneObject& b = Ui("B");
    auto& rectA = Rect(a);
    // The counter belongs to the class and not to one driver, so the test compares against its
    // value at the start and not against zero.
    const auto before = ChatUiLayoutDriver::RebuildsMarked();
    // A null target is dropped before anything is set up, so no driver object appears because of
    // it.
    ChatUiLayoutDriver::RequestLayoutRebuild(nullptr);
    EXPECT_EQ(ChatUiLayoutDriver::Current(), nullptr);
    // Three requests for the same rect are held as one. Together with the one for B that leaves 2
    // pending, not 4.
    for (int i = 0; i < 3; ++i) ChatUiLayoutDriver::RequestLayoutRebuild(&rectA);
    ChatUiLayoutDriver::RequestLayoutRebuild(&Rect(b));
    ASSERT_NE(ChatUiLayoutDriver::Current(), nullptr);
    EXPECT_EQ(ChatUiLayoutDriver::Current()->sceneObject().name(), "ChatUiLayoutDriver");
    EXPECT_EQ(ChatUiLayoutDriver::Current()->pendingCount(), 2u);
    // A request by itself rebuilds nothing; the count moves only once frames have run.
    EXPECT_EQ(ChatUiLayoutDriver::RebuildsMarked(), before);
    // More frames are run than the flush needs, so an exact rise of 2 also shows that the queue is
    // emptied and not worked through again.
    RunFrames(3);
    EXPECT_EQ(ChatUiLayoutDriver::RebuildsMarked(), before + 2);
    EXPECT_FALSE(ChatUiLayoutDriver::Current()->flushScheduled());

    // A target gone before the flush is skipped; the next frame's request is a flush of its own.
    ChatUiLayoutDriver::RequestLayoutRebuild(&Rect(b));
    // B is destroyed while its request is still waiting, so the flush must notice that the target
    // is gone. Only A is marked, which takes the total from 2 to 3.
    Platform::DestroyImmediate(b);
    ChatUiLayoutDriver::RequestLayoutRebuild(&rectA);
    RunFrames(2);
    EXPECT_EQ(ChatUiLayoutDriver::RebuildsMarked(), before + 3);
}

TEST_F(ChatLayoutLockTest, ADestroyedDriverIsReplacedOnTheNextRequest) {
    // Bootstrap makes the driver without any request, which gives the test one to destroy.
    ChatUiLayoutDriver::Bootstrap();
    ChatUiLayoutDriver* first = ChatUiLayoutDriver::Current();
    ASSERT_NE(first, nullptr);
    Platform::DestroyImmediate(first->sceneObject());
    // After its object is destroyed the driver reports null and not a stale pointer, and that is
    // what lets the next request make a new one.
    EXPECT_EQ(ChatUiLayoutDriver::Current(), nullptr);
    SceneObject& a = Ui("A");
    const auto before = ChatUiLayoutDriver::RebuildsMarked();
    ChatUiLayoutDriver::RequestLayoutRebuild(&Rect(a));
    ASSERT_NE(ChatUiLayoutDriver::Current(), nullptr);
    // It is not enough that a driver exists again; the new one must also carry out its flush.
    RunFrames(2);
    EXPECT_EQ(ChatUiLayoutDriver::RebuildsMarked(), before + 1);
}

TEST_F(ChatLayoutLockTest, TheCloseButtonIsFoundByNameOrByItsMark) {
    // Builds a button and gives it a label only when text is passed. With a null text nothing but
    // the name can lead the search to it.
    const auto button = [&](SceneObject& parent, const std::string& name, const char* text) -> SceneObject& {
        SceneObject& o = Ui(name, &parent);
        o.AddComponent<Platform::UI::Button>();
        if (text) Ui("Label", &o).AddComponent<Platform::UI::TextLabel>().SetText(text);
        return o;
    };
    {
        // Any name whose only text is "x"; an object named "Close…" without a button is passed over.
        SceneObject& panel = Ui("Panel");
        SceneObject& fake = Ui("CloseArea", &panel);
        Ui("Label", &fake).AddComponent<Platform::UI::TextLabel>().SetText("Close");
        button(panel, "Ok", "ok");
        SceneObject& mark = button(panel, "Btn_7", "x");
        // The mark is switched off to show that the search also covers inactive objects, as a
        // panel's buttons may be hidden when it is set up.
        mark.SetActive(false);
        EXPECT_EQ(ChatUiLayoutUtility::FindPanelCloseButton(&panel), &mark);
    }
    {
        SceneObject& panel = Ui("Panel");
        SceneObject& fake = Ui("CloseArea", &panel);
        Ui("Label", &fake).AddComponent<Platform::UI::TextLabel>().SetText("Close");
        // The same panel without the mark gives null: neither a label reading "Close" on an object
        // without a button nor some other button is taken as a substitute.
        button(panel, "Ok", "ok");
        EXPECT_EQ(ChatUiLayoutUtility::FindPanelCloseButton(&panel), nullptr);
    }
    {
        // The direct child "CloseBtn" comes first, button or not; then names.
        SceneObject& panel = Ui("Panel");
        // This button comes first among the children and has a valid mark, yet the direct child
        // "CloseBtn" wins, even though it has no button component.
        button(panel, "Other", "\u00d7");
        SceneObject& named = Ui("CloseBtn", &panel);
        EXPECT_EQ(ChatUiLayoutUtility::FindPanelCloseButton(&panel), &named);
    }
    // The buttons lie under "Header" and have no label, so they must be found by name below the
    // first level. The word may stand at the start or in the middle, as in "BtnCloseWindow", and
    // the multiplication sign in a name counts too.
    for (const char* name : {"CloseButton", "\u00d7Button", "BtnCloseWindow"}) {
        SCOPED_TRACE(name);
        SceneObject& panel = Ui("Panel");
        SceneObject& deep = Ui("Header", &panel);
        SceneObject& found = button(deep, name, nullptr);
        EXPECT_EQ(ChatUiLayoutUtility::FindPanelCloseButton(&panel), &found);
    }
    EXPECT_EQ(ChatUiLayoutUtility::FindPanelCloseButton(nullptr), nullptr);
}

}  // namespace
}  // namespace Quillmoor::ChatUiTests
