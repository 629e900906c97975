#include "platform/prefs/preferences.h"

#include "platform/files/durable_writes.h"

#include <cstdio>
#include <system_error>

#include "platform/files/app_paths.h"
#include "platform/files/file_io.h"
#include "platform/prefs/sqlite_library.h"
#include "platform/time/date_time.h"
#include "platform/util/diag.h"

namespace Quillmoor::Platform {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kPreferencesCategory = "Preferences";

enum ValueType : int { TypeString = 0, TypeInt = 1, TypeFloat = 2 };

// Every call goes to an open database, and only a loaded library opens one (OpenAndCheck).
const SqliteLibrary& Sql() { return *SqliteLibrary::Get(); }

bool IsCorruption(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// A prepared statement that finalises itself.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { code_ = Sql().sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { Sql().sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool Ok() const { return code_ == SQLITE_OK && stmt_ != nullptr; }
    int Code() const { return code_; }
    sqlite3_stmt* Get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int code_ = SQLITE_ERROR;
};

int Exec(sqlite3* db, const char* sql, std::string& error) {
    char* message = nullptr;
    const int code = Sql().sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (code != SQLITE_OK) {
        error = message ? message : Sql().sqlite3_errstr(code);
    }
    Sql().sqlite3_free(message);
    return code;
}

fs::path WithSuffix(const fs::path& file, std::string_view suffix) {
    fs::path p = file;
    p += std::string(suffix);
    return p;
}

}  // namespace

Preferences::Preferences(fs::path file) : file_(std::move(file)) {
    OpenDatabase();
}

Preferences::Preferences(InMemoryTag) : inMemory_(true) {}

std::unique_ptr<Preferences> Preferences::CreateInMemory() {
    return std::unique_ptr<Preferences>(new Preferences(InMemoryTag{}));
}

std::unique_ptr<Preferences> Preferences::OpenInDataFolder() {
    return std::make_unique<Preferences>(AppPaths::DataDir() / std::string(DefaultFileName));
}

Preferences::~Preferences() {
    Save();
    std::lock_guard lock(mutex_);
    CloseDatabase();
}

void Preferences::CloseDatabase() {
    if (db_) Sql().sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool Preferences::OpenAndCheck(std::string& error) {
    if (!SqliteLibrary::Get()) {
        error = SqliteLibrary::LoadError();
        return false;
    }
    if (!file_.parent_path().empty()) Files::EnsureDirectory(file_.parent_path());
    int code = Sql().sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (code != SQLITE_OK) {
        error = db_ ? Sql().sqlite3_errmsg(db_) : Sql().sqlite3_errstr(code);
        return false;
    }
    Sql().sqlite3_extended_result_codes(db_, 1);
    Sql().sqlite3_busy_timeout(db_, 2000);
    // Checking first: garbage bytes only show when the first page is read. The full check also
    // compares the key index with the table; the file is small, so it is cheap.
    {
        Statement check(db_, "PRAGMA integrity_check");
        if (!check.Ok()) {
            error = Sql().sqlite3_errmsg(db_);
            return false;
        }
        code = Sql().sqlite3_step(check.Get());
        if (code != SQLITE_ROW) {
            error = Sql().sqlite3_errmsg(db_);
            return false;
        }
        const auto* text = reinterpret_cast<const char*>(Sql().sqlite3_column_text(check.Get(), 0));
        if (!text || std::string_view(text) != "ok") {
            error = std::string("integrity check failed: ") + (text ? text : "?");
            return false;
        }
    }
    // Write-ahead log: a commit is one fsync of the log instead of the rollback journal's several,
    // and with synchronous FULL it is just as durable. Where the log cannot be used the default
    // journal stays.
    std::string walError;
    if (Exec(db_, "PRAGMA journal_mode=WAL", walError) != SQLITE_OK)
        Diag::Warn(kPreferencesCategory, "write-ahead log unavailable for " + file_.string() + ": " + walError);
    if (Exec(db_, "PRAGMA synchronous=FULL", error) != SQLITE_OK) return false;
    if (Exec(db_,
             "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)",
             error) != SQLITE_OK) {
        return false;
    }
    return true;
}

void Preferences::OpenDatabase() {
    std::string error;
    if (OpenAndCheck(error)) {
        LoadAll();
        return;
    }
    const int code = db_ ? Sql().sqlite3_extended_errcode(db_) : SQLITE_CANTOPEN;
    const bool corrupt = IsCorruption(code) || error.rfind("integrity check failed", 0) == 0;
    CloseDatabase();
    if (corrupt) {
        MoveAsideAndRecreate(error);
        return;
    }
    // Not damage (no permission, no space...): keep going in memory; Save retries the open.
    Diag::Error(kPreferencesCategory, "cannot open " + file_.string() + ": " + error + "; values kept in memory only");
}

void Preferences::MoveAsideAndRecreate(const std::string& reason) {
    CloseDatabase();
    const std::string stamp = DateTime::UtcNow().ToString("yyyyMMdd'T'HHmmss'Z'");
    fs::path aside = WithSuffix(file_, ".corrupt-" + stamp);
    for (int n = 1; Files::Exists(aside); ++n)
        aside = WithSuffix(file_, ".corrupt-" + stamp + "-" + std::to_string(n));
    std::error_code ec;
    fs::rename(file_, aside, ec);
    if (ec && Files::Exists(file_)) {
        // Cannot move it: the damaged file must not be reused, so drop it.
        fs::remove(file_, ec);
    }
    // A leftover journal belongs to the damaged file; next to a fresh file it would be replayed.
    for (const char* side : {"-journal", "-wal", "-shm"}) {
        const fs::path sideFile = WithSuffix(file_, side);
        if (Files::Exists(sideFile)) {
            fs::rename(sideFile, WithSuffix(aside, side), ec);
            if (ec) fs::remove(sideFile, ec);
        }
    }
    Diag::Warn(kPreferencesCategory, "preferences database " + file_.string() + " is damaged (" + reason +
                             "); moved to " + aside.filename().string() + " and starting fresh");
    std::string error;
    if (!OpenAndCheck(error)) {
        CloseDatabase();
        Diag::Error(kPreferencesCategory,
                    "cannot create a fresh preferences database: " + error + "; values kept in memory only");
    }
}

void Preferences::LoadAll() {
    Statement select(db_, "SELECT key, type, value FROM prefs");
    if (!select.Ok()) return;
    while (Sql().sqlite3_step(select.Get()) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(Sql().sqlite3_column_text(select.Get(), 0));
        if (!key) continue;
        const int type = Sql().sqlite3_column_int(select.Get(), 1);
        switch (type) {
            case TypeString: {
                const auto* text = reinterpret_cast<const char*>(Sql().sqlite3_column_text(select.Get(), 2));
                const int size = Sql().sqlite3_column_bytes(select.Get(), 2);
                values_[key] = std::string(text ? text : "", text ? static_cast<size_t>(size) : 0);
                break;
            }
            case TypeInt:
                values_[key] = static_cast<int32_t>(Sql().sqlite3_column_int64(select.Get(), 2));
                break;
            case TypeFloat:
                values_[key] = static_cast<float>(Sql().sqlite3_column_double(select.Get(), 2));
                break;
            default:
                break;  // written by something newer: ignored
        }
    }
}

namespace {

int BindValue(sqlite3_stmt* stmt, const std::string& key,
              const std::variant<std::string, int32_t, float>& value) {
    Sql().sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (const auto* s = std::get_if<std::string>(&value)) {
        Sql().sqlite3_bind_int(stmt, 2, TypeString);
        Sql().sqlite3_bind_text(stmt, 3, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
    } else if (const auto* i = std::get_if<int32_t>(&value)) {
        Sql().sqlite3_bind_int(stmt, 2, TypeInt);
        Sql().sqlite3_bind_int64(stmt, 3, *i);
    } else {
        Sql().sqlite3_bind_int(stmt, 2, TypeFloat);
        Sql().sqlite3_bind_double(stmt, 3, static_cast<double>(std::get<float>(value)));
    }
    const int code = Sql().sqlite3_step(stmt);
    Sql().sqlite3_reset(stmt);
    Sql().sqlite3_clear_bindings(stmt);
    return code;
}

}  // namespace

bool Preferences::WritePending(std::string& error, int& code) {
    code = Exec(db_, "BEGIN IMMEDIATE", error);
    if (code != SQLITE_OK) return false;
    auto fail = [&](int c) {
        code = c;
        error = Sql().sqlite3_errmsg(db_);
        std::string ignored;
        Exec(db_, "ROLLBACK", ignored);
        return false;
    };
    if (pending_.clearAll) {
        code = Exec(db_, "DELETE FROM prefs", error);
        if (code != SQLITE_OK) return fail(code);
    }
    Statement upsert(db_, "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)");
    Statement remove(db_, "DELETE FROM prefs WHERE key = ?1");
    if (!upsert.Ok()) return fail(upsert.Code());
    if (!remove.Ok()) return fail(remove.Code());
    for (const auto& [key, change] : pending_.changes) {
        int c;
        if (change) {
            c = BindValue(upsert.Get(), key, *change);
        } else {
            Sql().sqlite3_bind_text(remove.Get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            c = Sql().sqlite3_step(remove.Get());
            Sql().sqlite3_reset(remove.Get());
        }
        if (c != SQLITE_DONE) return fail(c);
    }
    code = Exec(db_, "COMMIT", error);
    if (code != SQLITE_OK) return fail(code);
    return true;
}

bool Preferences::WriteEverything(std::string& error) {
    pending_.clearAll = true;
    pending_.changes.clear();
    for (const auto& [key, value] : values_) pending_.changes[key] = value;
    int code = 0;
    return WritePending(error, code);
}

bool Preferences::Save() {
    std::lock_guard lock(mutex_);
    if (inMemory_) {
        pending_ = {};
        return true;
    }
    const bool nothingPending = !pending_.clearAll && pending_.changes.empty();
    if (!db_) {
        if (nothingPending) return false;
        std::string error;
        if (!OpenAndCheck(error)) {
            CloseDatabase();
            Diag::Error(kPreferencesCategory, "cannot save preferences: " + error);
            return false;
        }
        // Every change since start is still pending: apply them over what the file holds.
        int code = 0;
        if (!WritePending(error, code)) {
            Diag::Error(kPreferencesCategory, "cannot save preferences: " + error);
            return false;
        }
        pending_ = {};
        values_.clear();
        LoadAll();
        DurableWrites::Notify("prefs");
        return true;
    }
    if (nothingPending) return true;
    std::string error;
    int code = 0;
    if (WritePending(error, code)) {
        pending_ = {};
        DurableWrites::Notify("prefs");
        return true;
    }
    if (IsCorruption(code)) {
        MoveAsideAndRecreate(error);
        if (db_ && WriteEverything(error)) {
            pending_ = {};
            DurableWrites::Notify("prefs");
            return true;
        }
    }
    Diag::Error(kPreferencesCategory, "cannot save preferences: " + error);
    return false;
}

void Preferences::SetValue(std::string_view key, Value value) {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    // What the key holds already is on its way to the file or in it: nothing to write again.
    if (it != values_.end() && it->second == value) return;
    if (it == values_.end())
        it = values_.emplace(std::string(key), value).first;
    else
        it->second = value;
    pending_.changes[std::string(key)] = std::move(value);
}

void Preferences::SetString(std::string_view key, std::string_view value) {
    {
        // The profile's copy, a hundred kilobytes or more, is set at every save and mostly holds
        // the same text: compared before it is copied.
        std::lock_guard lock(mutex_);
        const auto it = values_.find(key);
        if (it != values_.end())
            if (const auto* held = std::get_if<std::string>(&it->second); held && *held == value) return;
    }
    SetValue(key, std::string(value));
}
void Preferences::SetInt(std::string_view key, int32_t value) {
    SetValue(key, value);
}
void Preferences::SetFloat(std::string_view key, float value) {
    SetValue(key, value);
}

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) const {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    if (it != values_.end()) {
        if (const auto* s = std::get_if<std::string>(&it->second)) return *s;
    }
    return std::string(defaultValue);
}

int32_t Preferences::GetInt(std::string_view key, int32_t defaultValue) const {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    if (it != values_.end()) {
        if (const auto* i = std::get_if<int32_t>(&it->second)) return *i;
    }
    return defaultValue;
}

float Preferences::GetFloat(std::string_view key, float defaultValue) const {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    if (it != values_.end()) {
        if (const auto* f = std::get_if<float>(&it->second)) return *f;
    }
    return defaultValue;
}

bool Preferences::HasKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    return values_.find(key) != values_.end();
}

void Preferences::DeleteKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    pending_.changes[std::string(key)] = std::nullopt;
}

void Preferences::DeleteAll() {
    std::lock_guard lock(mutex_);
    values_.clear();
    pending_.changes.clear();
    pending_.clearAll = true;
}

std::vector<std::string> Preferences::Keys() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> keys;
    keys.reserve(values_.size());
    for (const auto& [key, value] : values_) keys.push_back(key);
    return keys;
}

}  // namespace Quillmoor::Platform
