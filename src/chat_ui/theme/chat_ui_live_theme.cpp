#include "chat_ui/theme/chat_ui_live_theme.h"

#include "chat_ui/direct/chat_input_view.h"
#include "chat_ui/rows/conversation_item_view.h"
#include "chat_ui/rows/friend_item_view.h"
#include "chat_ui/rows/group_item_view.h"
#include "chat_ui/windows/chat_hub_window.h"
#include "platform/scene/scene_object.h"

namespace Quillmoor::Chat::Presentation {

namespace {

template <typename View>
void LiveThemeRestyleAll() {
    for (View* view : Platform::SceneObject::FindObjectsOfType<View>(true))
        if (view) view->ApplyLiveThemeColors();
}

}  // namespace

void ChatUiLiveTheme::ApplyToOpenUi() {
    LiveThemeRestyleAll<ChatHubWindow>();
    LiveThemeRestyleAll<FriendItemView>();
    LiveThemeRestyleAll<ConversationItemView>();
    LiveThemeRestyleAll<GroupItemView>();
    LiveThemeRestyleAll<ChatInputView>();
}

}  // namespace Quillmoor::Chat::Presentation
