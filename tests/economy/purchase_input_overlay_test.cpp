// The purchase input overlay: what Show builds, how long game input stays blocked, the render
// wait, the selection and navigation it hands back, and a scene change under it.

#include "economy/purchase_input_overlay.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/scene_tree.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "support/headless_fixture.h"
#include "support/reset_statics.h"

#include <gtest/gtest.h>

namespace Quillmoor::Payment {
namespace {

using namespace Platform;
using namespace Platform::UI;

// Exercises the overlay that covers the game during a native purchase. Show builds a persistent
// backdrop and returns a lease; disposing of the lease, or letting it go out of scope, dismisses
// the overlay. Input blocking outlasts the dismissal by design of the frame count, so the tests
// advance frames by hand between checks. The overlay's state is static and is therefore reset
// around each test.
class PurchaseInputOverlayTest : public Testing::HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        Quillmoor::Testing::ResetAllStatics();
    }
    void TearDown() override {
        // The base teardown goes first, so that anything it still writes to static state is
        // cleared by the reset after it.
        HeadlessFixture::TearDown();
        Quillmoor::Testing::ResetAllStatics();
    }
};

TEST_F(PurchaseInputOverlayTest, ShowBuildsTheBackdropAndTheBlocker) {
    auto lease = PurchaseInputOverlay::Show();
    SceneObject* backdrop = SceneObject::Find(PurchaseInputOverlay::BackdropName);
    ASSERT_TRUE(backdrop);
    EXPECT_TRUE(backdrop->scene().IsPersistent());
    auto* canvas = backdrop->GetComponent<Canvas>();
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->sortingOrder(), 32767);
    EXPECT_EQ(canvas->renderMode(), RenderMode::ScreenSpaceOverlay);
    EXPECT_TRUE(backdrop->GetComponent<GraphicRaycaster>());
    ASSERT_EQ(backdrop->childCount(), 1u);
    SceneObject& blocker = backdrop->GetChild(0);
    EXPECT_EQ(blocker.name(), "TouchBlocker");
    auto* image = blocker.GetComponent<UI::Image>();
    ASSERT_TRUE(image);
    // The image has to be a raycast target and the canvas has to have a raycaster: together they
    // make it catch touches. The colour, black at 0.3 alpha, only dims the picture.
    EXPECT_TRUE(image->raycastTarget);
    EXPECT_FLOAT_EQ(image->color().a, 0.3f);
    EXPECT_FLOAT_EQ(image->color().r, 0.0f);
    auto* rt = blocker.GetComponent<RectTransform>();
    // Anchors at opposite corners with zero offsets stretch the blocker over its whole parent at
    // any screen size.
    EXPECT_EQ(rt->anchorMin(), Vector2(0, 0));
    EXPECT_EQ(rt->anchorMax(), Vector2(1, 1));
    EXPECT_EQ(rt->offsetMin(), Vector2(0, 0));
    EXPECT_EQ(rt->offsetMax(), Vector2(0, 0));

    // A second overlay is refused and nothing more is made.
    try {
        // Must throw while the first lease is alive. The exception is caught by hand so that its
        // text can be compared as well.
        PurchaseInputOverlay::Show();
        ADD_FAILURE() << "a second Show";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "A native purchase overlay is already active.");
    }
    RunFrames(1);
    int backdrops = 0;
    // Counts the roots instead of calling Find, which would return one backdrop even if there were
    // two.
    for (SceneObject* root : SceneTree::Require().PersistentScene().GetRootObjects())
        if (root->name() == PurchaseInputOverlay::BackdropName) ++backdrops;
    EXPECT_EQ(backdrops, 1);
}

// If the dismissal falls in frame N, input is blocked in N and N + 1 and free in N + 2. Current()
// is already empty in N, so it cannot stand in for BlocksGameInput().
TEST_F(PurchaseInputOverlayTest, InputStaysBlockedThroughTheFrameAfterTheDismissal) {
    EXPECT_FALSE(PurchaseInputOverlay::BlocksGameInput());
    Step();
    auto lease = PurchaseInputOverlay::Show();
    EXPECT_TRUE(PurchaseInputOverlay::BlocksGameInput());
    Step();
    lease.Dispose();
    EXPECT_FALSE(PurchaseInputOverlay::Current());
    EXPECT_TRUE(PurchaseInputOverlay::BlocksGameInput());  // the frame of the dismissal
    Step();
    EXPECT_TRUE(PurchaseInputOverlay::BlocksGameInput());  // and the next
    Step();
    EXPECT_FALSE(PurchaseInputOverlay::BlocksGameInput());
    lease.Dispose();  // twice is harmless
}

TEST_F(PurchaseInputOverlayTest, TheRenderWaitEndsAfterADrawOrWhenTheOverlayGoes) {
    // With no overlay there is nothing to wait for, so the task is complete on return.
    EXPECT_TRUE(PurchaseInputOverlay::WaitUntilRenderedAsync().IsCompleted());
    {
        auto lease = PurchaseInputOverlay::Show();
        auto rendered = PurchaseInputOverlay::WaitUntilRenderedAsync();
        EXPECT_FALSE(rendered.IsCompleted());
        Step();
        Step();
        EXPECT_TRUE(rendered.IsCompleted());
    }
    // This Show does not throw although the first lease was never disposed of explicitly: leaving
    // the block released it.
    auto lease = PurchaseInputOverlay::Show();
    auto rendered = PurchaseInputOverlay::WaitUntilRenderedAsync();
    lease.Dispose();
    // No frame runs in between: the dismissal itself completes the pending wait, with the result
    // true, so a waiting purchase cannot hang.
    EXPECT_TRUE(rendered.IsCompleted());
    EXPECT_TRUE(rendered.Result());
}

TEST_F(PurchaseInputOverlayTest, SelectionAndNavigationComeBack) {
    auto& events = MakeObject("EventSystem").AddComponent<EventSystem>();
    auto& button = MakeObject("BuyButton");
    auto& other = MakeObject("OtherButton");
    // The order matters: the button is never reactivated, so the run that hides it has to come
    // last.
    for (bool hideMeanwhile : {false, true}) {
        SCOPED_TRACE(hideMeanwhile);
        events.SetSelectedGameObject(&button);
        events.sendNavigationEvents = true;
        auto lease = PurchaseInputOverlay::Show();
        EXPECT_EQ(events.currentSelectedGameObject(), nullptr);
        EXPECT_FALSE(events.sendNavigationEvents);
        if (hideMeanwhile) button.SetActive(false);
        lease.Dispose();
        EXPECT_TRUE(events.sendNavigationEvents);
        // A selection that became inactive under the overlay is not restored, while navigation
        // events come back in both runs.
        EXPECT_EQ(events.currentSelectedGameObject(), hideMeanwhile ? nullptr : &button);
        RunFrames(3);
    }
    (void)other;
}

// The backdrop lives in the persistent scene, so loading another scene neither destroys it nor
// ends the blocking; only the lease does.
TEST_F(PurchaseInputOverlayTest, ASceneChangeKeepsTheOverlayBlocking) {
    scenes().RegisterScene("Next", [](Scene& s) { s.CreateObject("Thing"); });
    auto lease = PurchaseInputOverlay::Show();
    scenes().LoadScene("Next");
    RunFrames(4);
    ASSERT_TRUE(SceneObject::Find(PurchaseInputOverlay::BackdropName));
    EXPECT_TRUE(PurchaseInputOverlay::Current());
    EXPECT_TRUE(PurchaseInputOverlay::BlocksGameInput());
    lease.Dispose();
    RunFrames(3);
    EXPECT_FALSE(PurchaseInputOverlay::BlocksGameInput());
    EXPECT_FALSE(SceneObject::Find(PurchaseInputOverlay::BackdropName));
}

}  // namespace
}  // namespace Quillmoor::Payment
