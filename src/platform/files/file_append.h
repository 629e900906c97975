#pragma once
// Appending to a file, for logs of one line per entry (no fsync; use AtomicReplace for anything
// that must survive a crash).

#include <filesystem>
#include <string_view>

#include "platform/files/file_io.h"

namespace Quillmoor::Platform::Files {

// Appends to the file, created when missing. Each call is one write, so a line is never split by
// another writer appending to the same file.
FileResult AppendText(const std::filesystem::path& path, std::string_view text);

}  // namespace Quillmoor::Platform::Files
