#include "chat_ui/theme/chat_ui_live_theme.h"

#include <cstdint>
#include <vector>

#include "chat_ui/direct/chat_input_view.h"
#include "chat_ui/rows/conversation_item_view.h"
#include "chat_ui/rows/friend_item_view.h"
#include "chat_ui/rows/group_item_view.h"
#include "chat_ui/windows/chat_hub_window.h"
#include "platform/scene/scene_object.h"

namespace Quillmoor::Chat::Presentation {

namespace {

// The views of one scene walk, by type; a tool calls the entry again and again while the tree
// stands still, so the walk is kept until the tree's version moves.
struct LiveThemeViews {
    std::vector<Platform::Ref<ChatHubWindow>> hubs;
    std::vector<Platform::Ref<FriendItemView>> friends;
    std::vector<Platform::Ref<ConversationItemView>> conversations;
    std::vector<Platform::Ref<GroupItemView>> groups;
    std::vector<Platform::Ref<ChatInputView>> inputs;
    std::uint64_t treeVersion = 0;
    bool walked = false;
};

LiveThemeViews& LiveThemeCache() {
    static LiveThemeViews views;
    return views;
}

template <typename View>
void LiveThemeCollect(Platform::Component* component, std::vector<Platform::Ref<View>>& into) {
    if (auto* view = dynamic_cast<View*>(component)) into.emplace_back(view);
}

void LiveThemeWalk(LiveThemeViews& views) {
    views = LiveThemeViews{};
    // One walk, inactive objects included.
    Platform::SceneObject::ForEachLoaded([&views](Platform::SceneObject& object) {
        for (Platform::Component* component : object.GetComponents<Platform::Component>()) {
            LiveThemeCollect(component, views.hubs);
            LiveThemeCollect(component, views.friends);
            LiveThemeCollect(component, views.conversations);
            LiveThemeCollect(component, views.groups);
            LiveThemeCollect(component, views.inputs);
        }
        return true;
    });
    views.treeVersion = Platform::SceneObject::TreeVersion();
    views.walked = true;
}

template <typename View>
void LiveThemeRestyle(const std::vector<Platform::Ref<View>>& views) {
    for (const auto& view : views)
        if (View* v = view.Get()) v->ApplyLiveThemeColors();
}

}  // namespace

void ChatUiLiveTheme::ApplyToOpenUi() {
    LiveThemeViews& views = LiveThemeCache();
    if (!views.walked || views.treeVersion != Platform::SceneObject::TreeVersion()) LiveThemeWalk(views);
    // By type in this order: the hub first, then the rows, then the composers.
    LiveThemeRestyle(views.hubs);
    LiveThemeRestyle(views.friends);
    LiveThemeRestyle(views.conversations);
    LiveThemeRestyle(views.groups);
    LiveThemeRestyle(views.inputs);
    // Restyling may show or hide parts: then the next call walks again.
    if (views.treeVersion != Platform::SceneObject::TreeVersion()) views.walked = false;
}

void ChatUiLiveTheme::ResetForTests() { LiveThemeCache() = LiveThemeViews{}; }

}  // namespace Quillmoor::Chat::Presentation
