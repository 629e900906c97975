#pragma once
// OnlineBoardSelectionPanel: the panel on which a player picks an arena for a chat challenge, or
// sees the arena of a received challenge and accepts or declines it. One card per arena (ordered
// by "displayNumber"), a picture per card loaded through the panel's own loader.
//   ShowAsync(parent, font, invitation) -> none (back, or the panel went away), 0 (declined),
//                                          or the arena id chosen or accepted
// `font` is a label whose text is the challenging friend's name; `invitation` is the received
// challenge (only its "boardId" is read) or none when the player is sending one.
// The prototype "Ui/Panels/OnlineBoardSelectionPanel": "Status", "Content", "CardTemplate" (a
// button with "Preview" and "Title"), "Confirm" (with "Label"), "Back", "Decline".

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "online_ui/arenas/online_visual_board_catalog.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/tasks/task.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "platform/util/event.h"

namespace Quillmoor::Platform {
class SceneObject;
}

namespace Quillmoor::OnlineUi {

// Where the panel's pictures come from: loads by content key, and lets go of all of them.
class IOnlineArenaPictureLoader {
public:
    virtual ~IOnlineArenaPictureLoader() = default;
    // None when the picture is missing.
    virtual Platform::Task<std::shared_ptr<Platform::UI::UiSprite>> Load(std::string key) = 0;
    virtual void ReleaseAll() = 0;
};

class OnlineBoardSelectionPanel : public Platform::Component {
public:
    static constexpr std::string_view PrototypeName = "Ui/Panels/OnlineBoardSelectionPanel";

    OnlineBoardSelectionPanel() = default;
    // One panel, one pending result: never cloned.
    OnlineBoardSelectionPanel(const OnlineBoardSelectionPanel&) = delete;
    OnlineBoardSelectionPanel& operator=(const OnlineBoardSelectionPanel&) = delete;

    static Platform::Task<std::optional<std::int32_t>> ShowAsync(Platform::SceneObject& parent,
                                                                 Platform::UI::TextLabel* font,
                                                                 std::optional<Json> invitation);
    static void RegisterPrototype();
    // The loader each new panel gets (default: the game's content loader).
    static void UsePictureLoaderFactory(std::function<std::shared_ptr<IOnlineArenaPictureLoader>()> factory);
    static void ResetStatics();

    // ---- the prototype's parts ----
    Platform::Ref<Platform::UI::TextLabel> status, confirmLabel;
    Platform::Ref<Platform::UI::Button> confirm, back, decline, cardTemplate;
    Platform::Ref<Platform::SceneObject> content;
    Platform::Color selectedColor{0.12f, 0.48f, 0.40f, 1};

    // ---- what tests and callers read ----
    const std::vector<Platform::Ref<Platform::UI::Button>>& Cards() const { return cards; }
    std::optional<std::int32_t> Selected() const { return selected; }
    bool Closed() const { return closed; }
    Platform::UI::Image* SelectedCard() const { return selectedCard.Get(); }
    Platform::Color CardColor() const { return cardColor; }

    void OnDisable() override;
    void OnDestroy() override;

private:
    void Build(const std::optional<Json>& invitation);
    void Complete(std::optional<std::int32_t> value);
    void FillCards(const Json& document, const std::optional<Json>& invitation);
    void Select(Platform::UI::Button& card, std::int32_t boardId, const std::string& name, bool incoming);
    std::string FriendName() const;
    void SetStatus(const std::string& text);
    static Platform::Task<void> PopulateAsync(Platform::Ref<OnlineBoardSelectionPanel> self, std::optional<Json> invitation);
    static Platform::Task<void> PreviewAsync(Platform::Ref<OnlineBoardSelectionPanel> self,
                                             std::shared_ptr<IOnlineArenaPictureLoader> assets,
                                             Platform::Ref<Platform::UI::Image> image, std::string key);

    std::shared_ptr<IOnlineArenaPictureLoader> assets;
    Platform::TaskCompletionSource<std::optional<std::int32_t>> completion;
    Platform::Ref<Platform::UI::TextLabel> font;
    Platform::Color cardColor{1, 1, 1, 1};
    std::optional<std::int32_t> selected;
    bool closed = false;
    Platform::Ref<Platform::UI::Image> selectedCard;
    std::vector<Platform::Ref<Platform::UI::Button>> cards;
    std::vector<Platform::ScopedConnection> connections;
};

}  // namespace Quillmoor::OnlineUi
