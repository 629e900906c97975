// Group creation: the local empty-name refusal, trimmed input, the coins-low path and its hint,
// other refusals, closing on success, and the input kept across reopenings.

#include "chat_group_windows_fixture.h"
#include "chat_ui/groups/group_create_window.h"
#include "economy/chat_ui_strings.h"

namespace Quillmoor::ChatUiTests {
namespace {

using Chat::Domain::ChatServiceResult;
using Chat::Presentation::ChatUiState;
using Chat::Presentation::GroupCreateWindow;
using Platform::SceneObject;
namespace UI = Platform::UI;

// Covers creating a group from the typed input to the service's reply. The set-up wires a window
// by hand and leaves it open; a test fills in the fields, starts the creation, and answers the
// recorded call itself. A blank name or an unavailable service stops the window before a call is
// made, while refusals and failures come back as text in the error state.
class ChatGroupCreateTest : public ChatGroupWindowsFixture {
protected:
    void SetUp() override {
        ChatGroupWindowsFixture::SetUp();
        window = &Window<GroupCreateWindow>("GroupCreateWindow");
        // The parts are hung under the window's first child, so the panel has to stay at index 0
        // in the shared window builder.
        SceneObject& panel = window->sceneObject().GetChild(0);
        window->nameInput = &Ui("Name", &panel).AddComponent<UI::InputField>();
        window->descriptionInput = &Ui("Description", &panel).AddComponent<UI::InputField>();
        SceneObject& create = Ui("Create", &panel);
        // A dark grey start colour, so the white expected in the first test can only come from the
        // window.
        create.AddComponent<UI::Image>().SetColor({0.2f, 0.2f, 0.2f, 1});
        window->createButton = &create.AddComponent<UI::Button>();
        window->createLabel = &Ui("Label", &create).AddComponent<UI::TextLabel>();
        window->titleText = &Ui("Title", &panel).AddComponent<UI::TextLabel>();
        window->_insufficientCoinsTarget = &Ui("Toast", &panel).AddComponent<UI::TextLabel>();
        window->BindService(&service);
        window->Init();
        window->OpenCreate();
    }
    // Reads the label whether or not the error state is showing, so visibility has to be checked
    // separately with Shows.
    const std::string& ErrorText() { return window->_screenState->_errorText->text(); }
    GroupCreateWindow* window = nullptr;
};

TEST_F(ChatGroupCreateTest, OpensWithItsTextsAndWhiteButton) {
    EXPECT_EQ(window->titleText->text(), "ساخت گروه");
    EXPECT_EQ(window->createLabel->text(), "ساخت گروه");
    EXPECT_EQ(window->createButton->sceneObject().GetComponent<UI::Image>()->color(), (Platform::Color{1, 1, 1, 1}));
    EXPECT_TRUE(Shows(*window->_screenState, ChatUiState::Content));
}

TEST_F(ChatGroupCreateTest, BlankNameIsRefusedLocallyAndInputIsSentTrimmed) {
    window->nameInput->SetText(" \t  ");
    window->createButton->onClick.Raise();
    EXPECT_EQ(service.creates.size(), 0u);
    EXPECT_EQ(ErrorText(), "نام گروه را وارد کنید.");
    EXPECT_TRUE(Shows(*window->_screenState, ChatUiState::Error));

    // Outer whitespace goes, the inner space stays. A description of spaces becomes empty and,
    // unlike the name, does not block the creation.
    window->nameInput->SetText("  Shiraz club \n");
    window->descriptionInput->SetText("   ");
    window->createButton->onClick.Raise();
    ASSERT_EQ(service.createArgs.size(), 1u);
    EXPECT_EQ(service.createArgs[0].first, "Shiraz club");
    EXPECT_EQ(service.createArgs[0].second, "");
    EXPECT_TRUE(Shows(*window->_screenState, ChatUiState::Loading));
    service.creates.CompleteLast(ChatServiceResult::Ok("g1"));
    EXPECT_FALSE(window->sceneObject().activeSelf());
}

TEST_F(ChatGroupCreateTest, RefusalsShowTheirTextAndKeepTheInput) {
    window->nameInput->SetText("Club");
    window->OnCreateClicked();
    // The refusal code selects the window's own text with the price, so the service's message
    // "poor" is not shown. Without a code, as in the next refusal, the service's text appears
    // unchanged.
    service.creates.CompleteLast(ChatServiceResult::Fail("poor", "INSUFFICIENT_COINS", true));
    EXPECT_EQ(ErrorText(), "سکه‌هامون کمه! (هزینه ساخت گروه: ۵۰۰ سکه)");
    EXPECT_FALSE(window->_insufficientCoinsTarget->text().empty());

    window->OnCreateClicked();
    service.creates.CompleteLast(ChatServiceResult::Fail("نام تکراری است."));
    EXPECT_EQ(ErrorText(), "نام تکراری است.");

    window->OnCreateClicked();
    // A failed call has no result to quote, so a general text is shown.
    service.creates.Fail(service.creates.size() - 1);
    EXPECT_EQ(ErrorText(), "بارگذاری نشد. دوباره تلاش کنید.");

    // Reopening clears the error but keeps the typed name.
    window->OnBackBtnPressed();
    window->OpenCreate();
    EXPECT_EQ(window->nameInput->text(), "Club");
    EXPECT_TRUE(Shows(*window->_screenState, ChatUiState::Content));
}

TEST_F(ChatGroupCreateTest, UnavailableServiceSendsNothing) {
    service.available = false;
    window->nameInput->SetText("Club");
    window->OnCreateClicked();
    EXPECT_EQ(service.creates.size(), 0u);
    EXPECT_TRUE(Shows(*window->_screenState, ChatUiState::Error));
}

}  // namespace
}  // namespace Quillmoor::ChatUiTests
