// The screen layouts' part in the state overlays: the input blocker they make for the loading
// state, the overlay area inside the panel, and the overlay texts restyled as centred body text.

#include "chat_ui/layout/chat_ui_layout_utility.h"
#include "chat_ui/layout/chat_ui_layout_vocabulary.h"
#include "chat_ui/windows/chat_screen_state_view.h"
#include "chat_ui_fixture.h"

namespace Quillmoor::ChatUiTests {
namespace {

using Chat::Domain::ChatUiState;
using Chat::Presentation::ChatScreenStateView;
using Chat::Presentation::ChatUiLayoutUtility;
using Chat::Presentation::LayoutWords::DirectChild;
using Platform::SceneObject;
namespace UI = Platform::UI;

// Builds a screen without an input blocker: a panel holding the state object, with Content,
// Loading and Error below it. The layout calls have to supply the rest.
class ChatScreenStateLayoutTest : public ChatUiFixture {
protected:
    void SetUp() override {
        ChatUiFixture::SetUp();
        UseShippedRecord("Ui/Theme/ChatUiColors");
        SceneObject& window = Ui("Window", &CanvasOf({720, 1280}));
        panel = &Ui("Panel", &window);
        SceneObject& stateObject = Ui("ScreenState", panel);
        Ui("Content", &stateObject);
        view = &stateObject.AddComponent<ChatScreenStateView>();
        // The roots are assigned by hand after the view is added, so the tests do not rely on the
        // view finding them by name.
        view->_loadingRoot = &Ui("Loading", &stateObject);
        view->_errorRoot = &Ui("Error", &stateObject);
        errorText = &Ui("Text", view->_errorRoot.Get()).AddComponent<UI::TextLabel>();
    }
    // These point into the scene built by SetUp and own nothing, so they are valid only while the
    // test runs.
    SceneObject* panel = nullptr;
    ChatScreenStateView* view = nullptr;
    UI::TextLabel* errorText = nullptr;
};

TEST_F(ChatScreenStateLayoutTest, ListLayoutMakesAnIdleBlockerThatLoadingSwitchesOn) {
    ChatUiLayoutUtility::ApplyListScreenLayout(panel);
    SceneObject* blocker = DirectChild(&view->sceneObject(), "InputBlocker");
    ASSERT_NE(blocker, nullptr);
    // As first sibling the blocker comes before Content, Loading and Error, so it does not lie
    // over the overlays.
    EXPECT_EQ(blocker->GetSiblingIndex(), 0u);
    EXPECT_FALSE(blocker->activeSelf());
    // Both switches are off while idle, so the blocker cannot swallow input; Loading turns both
    // on.
    EXPECT_FALSE(blocker->GetComponent<UI::Image>()->raycastTarget);
    view->SetState(ChatUiState::Loading);
    EXPECT_TRUE(blocker->activeSelf());
    EXPECT_TRUE(blocker->GetComponent<UI::Image>()->raycastTarget);
    // A second pass reuses it; the window's pass switches it off again.
    ChatUiLayoutUtility::ApplyListScreenLayout(panel);
    // Content, Loading, Error and one blocker make 4; a second blocker would make 5.
    EXPECT_EQ(view->sceneObject().childCount(), 4u);
    // Loading is set again so that the blocker is on for certain before the next call has to
    // switch it off.
    view->SetState(ChatUiState::Loading);
    ChatUiLayoutUtility::DisableScreenStateInputBlockers(panel);
    EXPECT_FALSE(blocker->activeSelf());
    EXPECT_EQ(errorText->horizontalAlignment(), UI::HorizontalAlign::Center);
}

TEST_F(ChatScreenStateLayoutTest, GroupDetailsPlaceTheOverlaysBelowTheHeaderAndAboveTheRequests) {
    ChatUiLayoutUtility::ApplyGroupDetailsLayout(panel);
    // One reference serves both passes, since the second has to change the same rect in place.
    auto& rect = *view->sceneObject().GetComponent<UI::RectTransform>();
    EXPECT_EQ(rect.offsetMin().x, 24);
    EXPECT_EQ(rect.offsetMin().y, 100);
    // Offsets from the top edge run downwards as negative values, hence the minus sign before the
    // inset.
    EXPECT_EQ(rect.offsetMax().y, -ChatUiLayoutUtility::GroupDetailsTopInset);
    ChatUiLayoutUtility::ApplyGroupDetailsDynamicInsets(panel, true, 1);
    // The bottom inset rises from 100 to 264, because the 112 and 52 are added to the base and do
    // not replace it.
    EXPECT_EQ(rect.offsetMin().y, 112 + 52 + 100);
}

}  // namespace
}  // namespace Quillmoor::ChatUiTests
