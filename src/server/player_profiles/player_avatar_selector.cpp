/*
 * Keeps a filtered copy of the catalogue and an index into it, and pushes the indexed avatar to
 * the image, the name text and the public selected id. Enabling the component and SetAvatar
 * rebuild the copy, then apply the index silently; a button click moves the index and applies it
 * with the event. The rebuild comes before the index is used, because it can shrink the list the
 * index points into.
 */
#include "server/player_profiles/player_avatar_selector.h"

#include "platform/scene/scene_object.h"

namespace Quillmoor::Server {

void PlayerAvatarSelector::Awake() {
    EnsureCatalog();
    RebuildAvatarList();
}

void PlayerAvatarSelector::OnEnable() {
    // The callbacks capture this, so the connections are held in members and OnDisable cuts them.
    if (auto* b = _previousButton.Get()) _previousHook = b->onClick.Subscribe([this] { OnPreviousClicked(); });
    if (auto* b = _nextButton.Get()) _nextHook = b->onClick.Subscribe([this] { OnNextClicked(); });
    EnsureCatalog();
    RebuildAvatarList();
    ApplySelection(false);
}

void PlayerAvatarSelector::OnDisable() {
    _previousHook.Disconnect();
    _nextHook.Disconnect();
}

void PlayerAvatarSelector::OnDestroy() {
    OnDisable();
    AvatarSelected.Clear();
}

void PlayerAvatarSelector::EnsureCatalog() {
    if (!_catalog) _catalog = PlayerAvatarService::Catalog();
}

void PlayerAvatarSelector::RebuildAvatarList() {
    _orderedAvatars.clear();
    if (!_catalog) return;
    for (const AvatarDefinition& d : _catalog->GetOrderedAvatars())
        if (d.Sprite) _orderedAvatars.push_back(d);
    // Keeps the subscript in ApplySelection in range: with index 5 and only 3 avatars left, the
    // index becomes 0.
    if (_selectedIndex >= static_cast<int>(_orderedAvatars.size())) _selectedIndex = 0;
}

int PlayerAvatarSelector::FindIndexById(std::int32_t id) const {
    for (std::size_t i = 0; i < _orderedAvatars.size(); ++i)
        if (_orderedAvatars[i].Id == id) return static_cast<int>(i);
    return -1;
}

void PlayerAvatarSelector::SetAvatar(std::int32_t id) {
    EnsureCatalog();
    RebuildAvatarList();
    const std::int32_t normalized = PlayerAvatarService::NormalizeAvatarId(id);
    // A valid id can still be absent from this list, for instance when its avatar has no picture;
    // the first avatar is then selected.
    const int index = FindIndexById(normalized);
    _selectedIndex = index < 0 ? 0 : index;
    ApplySelection(false);
}

void PlayerAvatarSelector::ApplySelection(bool notify) {
    if (_orderedAvatars.empty()) {
        SelectedAvatarId = PlayerAvatarIds::Default;
        if (auto* image = _avatarImage.Get()) image->SetSprite(nullptr);
        if (auto* text = _avatarNameText.Get()) text->SetText(ProfileAvatarUiText::FormatAvatarName(PlayerAvatarIds::Default));
        UpdateNavigationButtons();
        return;
    }
    const AvatarDefinition& d = _orderedAvatars[static_cast<std::size_t>(_selectedIndex)];
    SelectedAvatarId = d.Id;
    if (auto* image = _avatarImage.Get()) image->SetSprite(d.Sprite);
    if (auto* text = _avatarNameText.Get()) text->SetText(ProfileAvatarUiText::FormatAvatarName(d.Id));
    UpdateNavigationButtons();
    if (notify) AvatarSelected.Raise(d.Id);
}

void PlayerAvatarSelector::Cycle(int step) {
    const int count = static_cast<int>(_orderedAvatars.size());
    // With one avatar a step would land on the same one, so nothing is raised.
    if (count <= 1) return;
    // Adding count keeps the remainder from going negative: with 7 avatars, stepping back from 0
    // gives (0 - 1 + 7) % 7 = 6, and forward from 6 gives 14 % 7 = 0.
    _selectedIndex = (_selectedIndex + step + count) % count;
    ApplySelection(true);
}

void PlayerAvatarSelector::UpdateNavigationButtons() {
    const bool many = _orderedAvatars.size() > 1;
    for (auto* b : {_previousButton.Get(), _nextButton.Get()}) {
        if (!b) continue;
        b->SetInteractable(many);
        b->sceneObject().SetActive(many);
    }
}

}  // namespace Quillmoor::Server
