#pragma once
// The executable's reset point: the developer room the command line chose. The wiring's other
// statics are connections made once per process at boot.

namespace Quillmoor::Main {

void ResetMainStatics();

}  // namespace Quillmoor::Main
