#pragma once
// PlayerAvatarSelector: the own-profile window's avatar picker. The window gives it an image, a
// name text and a previous and a next button; the picker steps round the catalogue's avatars
// that have a picture, in id order. Stepping raises AvatarSelected; SetAvatar never does.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "platform/util/event.h"
#include "server/player_profiles/player_avatars.h"

namespace Quillmoor::Server {

class PlayerAvatarSelector : public Platform::Component {
public:
    // Set by the window's layout.
    std::shared_ptr<PlayerAvatarCatalog> _catalog;  // none: the service's catalogue
    Platform::Ref<Platform::UI::Image> _avatarImage;
    Platform::Ref<Platform::UI::TextLabel> _avatarNameText;
    Platform::Ref<Platform::UI::Button> _previousButton;
    Platform::Ref<Platform::UI::Button> _nextButton;

    std::int32_t SelectedAvatarId = PlayerAvatarIds::Default;
    Platform::Event<std::int32_t> AvatarSelected;

    void SetAvatar(std::int32_t id);
    void OnPreviousClicked() { Cycle(-1); }
    void OnNextClicked() { Cycle(+1); }

    const std::vector<AvatarDefinition>& OrderedAvatars() const { return _orderedAvatars; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void EnsureCatalog();
    void RebuildAvatarList();
    void ApplySelection(bool notify);
    void Cycle(int step);
    void UpdateNavigationButtons();
    int FindIndexById(std::int32_t id) const;

    std::vector<AvatarDefinition> _orderedAvatars;
    int _selectedIndex = 0;
    Platform::ScopedConnection _previousHook, _nextHook;
};

}  // namespace Quillmoor::Server
