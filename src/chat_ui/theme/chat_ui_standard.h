#pragma once
// ChatUiStandard: one look for the same kind of control in every chat window: tab buttons, action
// buttons by role, the hub's two action rows, the panel header title, the panel chrome (header
// band and close button) and the content rectangles of list and chat panels. It picks the theme
// operation, the text and the size; colours, sprites and geometry come from ChatUiTheme.

#include <optional>
#include <string_view>

#include "platform/scene/scene_object.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"

namespace Quillmoor::Chat::Presentation {

class ChatUiStandard {
public:
    enum class ActionRole { Primary = 0, Secondary = 1, Destructive = 2 };

    static constexpr float HubActionRowLabelFontSize = 22;
    static constexpr float PanelActionLabelFontSize = 24;

    static void StyleTab(Platform::UI::Button* button, bool active,
                         const Platform::UI::TextLabel* fontReference = nullptr);
    // An empty text keeps the label's own.
    static void StyleAction(Platform::UI::Button* button, ActionRole role, std::string_view text = {},
                            const Platform::UI::TextLabel* fontReference = nullptr,
                            std::optional<float> labelFontSize = std::nullopt);
    static void StylePanelHeader(Platform::UI::TextLabel* title, std::string_view text,
                                 const Platform::UI::TextLabel* fontReference = nullptr);
    static void StyleHubActionRow(Platform::UI::Button* friendRequests, Platform::UI::Button* browseFriends,
                                  Platform::UI::Button* addFriend,
                                  const Platform::UI::TextLabel* fontReference = nullptr);
    static void StyleHubGroupsActions(Platform::UI::Button* browseGroups, Platform::UI::Button* createGroup,
                                      const Platform::UI::TextLabel* fontReference = nullptr);
    // The header band and close button of a window whose direct child "Panel" holds them.
    static void ApplyPanelChrome(Platform::SceneObject* windowRoot);
    static void ApplyPanelContentAreas(Platform::SceneObject* panel) { ApplyListPanelLayout(panel); }
    static void ApplyListPanelLayout(Platform::SceneObject* panel);
    static void ApplyListWindowContentArea(Platform::SceneObject* target);
    static void ApplyChatPanelLayout(Platform::SceneObject* panel);
};

}  // namespace Quillmoor::Chat::Presentation
