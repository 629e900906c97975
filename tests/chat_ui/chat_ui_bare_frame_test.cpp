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
    const Platform::Image frame = host().CaptureFrame();
    ASSERT_FALSE(frame.empty());
    const auto picture = RealAssetRoot().parent_path() / "docs" / "chat-layout-bare.png";
    if (std::getenv("GLIMMARK_UPDATE_DOCS")) {
        ASSERT_TRUE(frame.SavePng(picture.string()));
    }
    auto expected = Platform::LoadImageFile(picture.string());
    ASSERT_TRUE(expected.has_value()) << picture;
    ASSERT_EQ(expected->width(), frame.width());
    ASSERT_EQ(expected->height(), frame.height());
    int differing = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const Platform::Color a = frame.GetPixel(x, y), b = expected->GetPixel(x, y);
            differing += a.R8() != b.R8() || a.G8() != b.G8() || a.B8() != b.B8();
        }
    EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace Quillmoor::ChatUiTests
