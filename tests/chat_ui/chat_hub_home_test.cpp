// The chat hub in the home screen: boot adds it to the home prototype, the home finds it by its
// shell class, the chat icon opens it bound to the home's chat service while online, the home's
// openers reach the hub's own navigation, and the online match closes it without its Closed.

#include "chat/application/chat_application_service.h"
#include "chat_ui/windows/chat_hub_window.h"
#include "home_ui/extra_modal_windows.h"
#include "home_ui/online_fixture.h"
#include "home_ui/routers/chat_router.h"
#include "home_ui/routers/online_router.h"
#include "chat_ui/direct/direct_chat_window.h"
#include "economy/feedback/insufficient_coins_feedback.h"
#include "home_ui/routers/shop_router.h"
#include "platform/ui/text_label.h"

namespace Quillmoor::ChatUiTests {
namespace {

using HomeDesign::Ui_Menus::ChatRouter;
using HomeDesign::Ui_Menus::GameUiManager;
using HomeDesign::Ui_Menus::OnlineRouter;
using HomeDesign::Ui_Menus::ShopRouter;

// A chat window whose coins-low notice a test can raise.
class CoinsProbeWindow : public Chat::Presentation::ChatWindowBase {
public:
    void CoinsLow() { ShowInsufficientCoinsFeedback(); }
};

class ChatHubHomeTest : public HomeUiTests::OnlineHubFixture {
protected:
    void TearDown() override {
        HomeDesign::Ui_Menus::ExtraModalWindows().clear();
        HomeUiTests::OnlineHubFixture::TearDown();
    }
    GameUiManager& Home() {
        // As boot fills the slot.
        HomeDesign::Ui_Menus::ExtraModalWindows().push_back(
            {"ChatHubWindow", [](Platform::SceneObject& root) -> Core::Modules::GUI::Window& {
                 auto& hub = Chat::Presentation::ChatHubWindow::Build(root);
                 hub.modalWindows.emplace_back(&ChatUi::DirectChatWindow::Build(hub.sceneObject()));
                 return hub;
             }});
        ChatRouter::ServiceFactory() = [] { return std::make_unique<Chat::Application::ChatApplicationService>(); };
        GameUiManager& h = Build();
        h.Init();
        profile = HomeUiTests::MakeProfile();
        h.SetProfile(profile.get());
        home = &h;
        return h;
    }
    Chat::Presentation::ChatHubWindow* RealHub() {
        return dynamic_cast<Chat::Presentation::ChatHubWindow*>(home->Router<ChatRouter>().ChatHubWindow.Get());
    }
    GameUiManager* home = nullptr;
    std::shared_ptr<Profile::PlayerProfileV3> profile;
};

TEST_F(ChatHubHomeTest, TheChatIconOpensTheRealHubOnlyOnline) {
    Home();
    Chat::Presentation::ChatHubWindow* hub = RealHub();
    ASSERT_NE(hub, nullptr);
    home->SceneUiController->ChatBtnPressed.Raise();
    EXPECT_FALSE(hub->sceneObject().activeSelf());

    Connect();
    home->SceneUiController->ChatBtnPressed.Raise();
    EXPECT_TRUE(hub->sceneObject().activeSelf());
    EXPECT_EQ(hub->ChatService(), &home->Router<ChatRouter>().chatService());
    EXPECT_EQ(home->TopMostWindow(), hub);

    // The home's openers reach the hub's own navigation: a blank id changes nothing.
    home->Router<ChatRouter>().OpenGroupDetails(" ");
    EXPECT_TRUE(hub->Panel()->activeSelf());

    int closed = 0;
    hub->Closed.Subscribe([&] { ++closed; });
    home->Router<OnlineRouter>().ShowOnlineMatch3GameplayBackground(nullptr);
    EXPECT_EQ(closed, 0);
    EXPECT_FALSE(hub->sceneObject().activeSelf());
    EXPECT_TRUE(hub->leavingForGameplay());
}

TEST_F(ChatHubHomeTest, CoinsFeedbackGoesToTheHomeScreenRatherThanTheWindowsOwnText) {
    Home();
    Platform::SceneObject& object = MakeObject("ProbeWindow");
    auto& own = Platform::SceneObject::Create("Toast", &object).AddComponent<Platform::UI::TextLabel>();
    auto& probe = object.AddComponent<CoinsProbeWindow>();
    probe._insufficientCoinsTarget = &own;
    int started = 0;
    Platform::ScopedConnection counting = Economy::InsufficientCoinsFeedback::Started().Subscribe([&] { ++started; });
    probe.CoinsLow();
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(own.text().empty());
    Platform::UI::TextLabel* overlay = home->Router<ShopRouter>().globalInsufficientCoinsOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->text(), Economy::InsufficientCoinsFeedback::CoinText);
}

}  // namespace
}  // namespace Quillmoor::ChatUiTests
