#pragma once
// Registers the home tutorial's component readers of stage scene files (see the .cpp's head).

namespace Quillmoor::HomeDesign::Tutorial {

void RegisterTutorialReaders();

}  // namespace Quillmoor::HomeDesign::Tutorial
