#pragma once
// Key-value preferences (string, int, float) kept in SQLite. Reads come from memory; changes are
// written to the database by Save() (and when the object is closed), in one transaction.
// A damaged database is moved aside as "<file>.corrupt-<timestamp>" and a fresh one is used.
// Thread-safe.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;

namespace Quillmoor::Platform {

class Preferences {
public:
    static constexpr std::string_view DefaultFileName = "prefs.sqlite";

    // Opens (or creates) the database at `file`.
    explicit Preferences(std::filesystem::path file);
    // The form for tests: nothing touches the disk.
    static std::unique_ptr<Preferences> CreateInMemory();
    // "<data folder>/prefs.sqlite".
    static std::unique_ptr<Preferences> OpenInDataFolder();
    ~Preferences();  // saves pending changes

    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    void SetString(std::string_view key, std::string_view value);
    void SetInt(std::string_view key, int32_t value);
    void SetFloat(std::string_view key, float value);
    // A key holding another type reads as the default.
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    // Makes every change so far durable. False when the database could not be written (the values
    // stay in memory and are retried by the next Save).
    bool Save();

    bool IsInMemory() const { return inMemory_; }
    const std::filesystem::path& File() const { return file_; }
    // Keys in sorted order (for diagnostics and tests).
    std::vector<std::string> Keys() const;

private:
    struct InMemoryTag {};
    explicit Preferences(InMemoryTag);

    using Value = std::variant<std::string, int32_t, float>;
    struct Pending {
        bool clearAll = false;
        std::map<std::string, std::optional<Value>, std::less<>> changes;  // nullopt = delete
    };

    void OpenDatabase();
    bool OpenAndCheck(std::string& error);
    void MoveAsideAndRecreate(const std::string& reason);
    void LoadAll();
    bool WritePending(std::string& error, int& code);
    bool WriteEverything(std::string& error);
    void CloseDatabase();
    void SetValue(std::string_view key, Value value);

    mutable std::mutex mutex_;
    std::filesystem::path file_;
    bool inMemory_ = false;
    sqlite3* db_ = nullptr;
    std::map<std::string, Value, std::less<>> values_;
    Pending pending_;
};

}  // namespace Quillmoor::Platform
