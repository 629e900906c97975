#pragma once
// Stage scene readers of the room photo's components: "FinalPhotoSequence" (references and lists as
// paths from the root; "photoContainerPrototype" names a registered prototype built under the root
// as the photo container), "RewardController", "CameraTimeline" and "RewardCamera".

namespace Quillmoor::HomeDesign {

void RegisterPhotoSceneComponents();

}  // namespace Quillmoor::HomeDesign
