#pragma once
// PreloadUpdatePrompt: the start-up screen's notice of a newer release published on the game
// server. While enabled it listens to the hub's OnAppUpdateRequired (and shows a pending one at
// once): the release note, a close button for optional updates only, and one store button per
// download source. It never holds start-up back by itself.
// Server-supplied links open only when they are https or a market link (bazaar://, myket://);
// any other source gets no button.

#include <string>
#include <string_view>

#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "platform/util/event.h"
#include "server/app_update/nakama_app_update.h"

namespace Quillmoor::Platform {
class Scene;
}

namespace Quillmoor::Nakama {
class NakamaControllerHost;
}

namespace Quillmoor::Nakama::AppUpdate {

class PreloadUpdatePrompt : public Platform::Component {
public:
    static constexpr std::string_view DefaultStoreButtonLabel = "رفتن به استور";

    Platform::Ref<NakamaControllerHost> nakamaController;  // empty: the hub's single instance
    Platform::Ref<Platform::SceneObject> panelRoot;
    Platform::Ref<Platform::UI::TextLabel> releaseNoteText;
    Platform::Ref<Platform::UI::Button> closeButton;
    Platform::Ref<Platform::SceneObject> storeButtonsParent;
    Platform::Ref<Platform::SceneObject> storeLinkButtonTemplate;
    Platform::Ref<Platform::UI::Button> singleStoreButton;
    Platform::Ref<Platform::UI::TextLabel> singleStoreButtonLabel;

    void HandleAppUpdateRequired(const Brassloft::Kettlerun::AppUpdate::UpdateResult& result);
    void BuildStoreButtons(const Brassloft::Kettlerun::AppUpdate::UpdateResult& result);
    void ClearStoreButtonChildren();
    void ClosePanel();

    // Only these links are opened: https and the two markets.
    static bool IsAllowedStoreUrl(std::string_view url);
    // The prompt in its own canvas above the preload screen, panel hidden.
    static PreloadUpdatePrompt& BuildInScene(Platform::Scene& scene);

protected:
    void OnEnable() override;
    void OnDisable() override;
    // The hub is made while the preload scene starts (or when the chooser is confirmed): bind late.
    void Update() override;

private:
    void Bind();
    Platform::ScopedConnection subscription_;
};

}  // namespace Quillmoor::Nakama::AppUpdate
