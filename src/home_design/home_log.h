#pragma once
// The home game's log lines: through the game log, and through the logging facade so an observer
// (a test, the developer console) sees the same text.

#include <string_view>

namespace Quillmoor::HomeDesign::HomeLog {

void Error(std::string_view message);
void Warn(std::string_view message);

}  // namespace Quillmoor::HomeDesign::HomeLog
