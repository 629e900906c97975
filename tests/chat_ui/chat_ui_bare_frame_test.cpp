// A bare chat window (a canvas and an empty "Panel") after the run-time repair, drawn headless and
// compared with docs/chat-layout-bare.png (RGB), so a layout change shows up as a picture.
// GLIMMARK_UPDATE_DOCS=1 writes the picture anew.

#include <cstdlib>

#include "chat_ui/layout/chat_ui_layout_utility.h"
#include "chat_ui/theme/chat_ui_standard.h"
#include "chat_ui_fixture.h"
#include "platform/render/image_decoder.h"
#include "platform/ui/canvas.h"

namespace Quillmoor::ChatUiTests {
namespace {

using Chat::Presentation::ChatUiLayoutUtility;
using Chat::Presentation::ChatUiStandard;
using Platform::SceneObject;
namespace UI = Platform::UI;

class ChatBareFrameTest : public ChatUiFixture {};

TEST_F(ChatBareFrameTest, ARepairedBarePanelDrawsAsThePicture) {
    UseShippedRecord("Ui/Theme/ChatUiColors");
    UseShippedRecord("Ui/Theme/ChatUiSprites");
    SceneObject& window = Ui("DirectChatWindow");
    auto& canvas = window.AddComponent<UI::Canvas>();
    auto& receiver = window.AddComponent<UI::GraphicRaycaster>();
    SceneObject& panel = Ui("Panel", &window);
    ChatUiLayoutUtility::ConfigureOverlayWindow(&Rect(window), &canvas, &receiver, 130);
    RunFrames(1);  // the canvas takes the screen's size
    ChatUiStandard::ApplyPanelChrome(&window);
    ChatUiLayoutUtility::EnsureWindowBlocksInput(&window);
    ChatUiLayoutUtility::ApplyListScreenLayout(&panel);
    ChatUiLayoutUtility::EnsureModalLayerOrder(&window);
    ChatUiLayoutUtility::EnsureOverlayInputEnabled(&window);
    ChatUiLayoutUtility::SetModalBackdropRaycast(&window, true);
    RunFrames(2);
    ExpectFrameIsDocPicture("chat-layout-bare.png");
}

}  // namespace
}  // namespace Quillmoor::ChatUiTests
