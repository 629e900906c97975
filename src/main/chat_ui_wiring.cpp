#include "main/chat_ui_wiring.h"

#include "chat_ui/theme/chat_ui_theme.h"
#include "home_ui/icons/icon_buttons.h"
#include "online/presentation/online_visual_board_background.h"

namespace Quillmoor::Main {

void InstallChatUiTheme() {
    using Chat::Presentation::ChatUiTheme;
    HomeDesign::Ui_Menus::ChatBadgeTheme::CountBadgeSlot() = [](Platform::UI::Image& image) {
        ChatUiTheme::ApplyCountBadge(&image);
    };
    HomeDesign::Ui_Menus::ChatBadgeTheme::PresenceDotSpriteSlot() = [] { return ChatUiTheme::GetPresenceDotSprite(); };
    Online::OnlineBackgroundStatusStyle::Apply() = [](Platform::UI::TextLabel& label) {
        ChatUiTheme::ApplyBodyFont(&label);
        ChatUiTheme::StyleBodyLabel(&label);
    };
}

}  // namespace Quillmoor::Main
