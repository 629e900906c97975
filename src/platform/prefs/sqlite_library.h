#pragma once
// SqliteLibrary: SQLite opened with dlopen when the preferences first open their file, so a start
// that reads none (--help, the tools) does without it.
//   Get(), LoadError(): OnDemandLibrary (platform/util/shared_library.h).

#include <sqlite3.h>

#include <string>

#include "platform/util/shared_library.h"

namespace Quillmoor::Platform {

#define QUILL_SQLITE_FUNCTIONS(X)                                                                                  \
    X(sqlite3_bind_double) X(sqlite3_bind_int) X(sqlite3_bind_int64) X(sqlite3_bind_text) X(sqlite3_busy_timeout) \
    X(sqlite3_clear_bindings) X(sqlite3_close_v2) X(sqlite3_column_bytes) X(sqlite3_column_double)                \
    X(sqlite3_column_int) X(sqlite3_column_int64) X(sqlite3_column_text) X(sqlite3_errmsg) X(sqlite3_errstr)      \
    X(sqlite3_exec) X(sqlite3_extended_errcode) X(sqlite3_extended_result_codes) X(sqlite3_finalize)              \
    X(sqlite3_free) X(sqlite3_open_v2) X(sqlite3_prepare_v2) X(sqlite3_reset) X(sqlite3_step)

struct SqliteLibrary : OnDemandLibrary<SqliteLibrary> {
    QUILL_SQLITE_FUNCTIONS(QUILL_LIBRARY_MEMBER)

    static bool Open(SharedLibrary& library, SqliteLibrary& table, std::string& error);
};

}  // namespace Quillmoor::Platform
