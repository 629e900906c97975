#pragma once
// The room-photo window as a prototype ("RoomPhotoContainer"): a canvas over the room holding the
// photo container (PhotoContainer), a tilted-then-settling polaroid frame with the photo inside its
// "PhotoSlot", and the share and close buttons with their Persian captions. Stage scenes name it;
// the home UI registers it at boot (and for the developer room).

#include <string_view>

namespace Quillmoor::HomeDesign::Ui_Menus {

inline constexpr std::string_view RoomPhotoPrototypeName = "RoomPhotoContainer";
inline constexpr std::string_view StoryButtonCaption = "اشتراک در استوری";
inline constexpr std::string_view CloseButtonCaption = "بستن";

// Registers the prototype with the running engine's scene tree (again replaces it).
void RegisterRoomPhotoPrototype();

}  // namespace Quillmoor::HomeDesign::Ui_Menus
