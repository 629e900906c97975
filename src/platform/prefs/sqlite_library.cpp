#include "platform/prefs/sqlite_library.h"

namespace Quillmoor::Platform {

bool SqliteLibrary::Open(SharedLibrary& library, SqliteLibrary& table, std::string& error) {
    constexpr std::string_view what = "SQLite";
    if (!library.Open("libsqlite3.so.0", what, error)) return false;
    QUILL_SQLITE_FUNCTIONS(QUILL_LIBRARY_LOOKUP)
    return true;
}

}  // namespace Quillmoor::Platform
