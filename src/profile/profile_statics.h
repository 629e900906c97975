#pragma once
// The profile's one reset point: the login-log observer, the luxury-save migration's canceller,
// the packs' defaults.

namespace Quillmoor::Profile {

void ResetProfileStatics();

}  // namespace Quillmoor::Profile
