#pragma once
// The store layer's lines in the game log (category IAP), where the store debug panel reads them.
// Like every game-log call they are compiled out of builds without game logs.

#include <string_view>

namespace Quillmoor::Store::StoreLog {

void Info(std::string_view source, std::string_view text);
void Warning(std::string_view source, std::string_view text);
void Error(std::string_view source, std::string_view text);

}  // namespace Quillmoor::Store::StoreLog
