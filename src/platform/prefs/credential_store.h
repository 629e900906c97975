#pragma once
// Secrets such as session tokens, kept apart from the preferences in a file only its owner can
// read (mode 0600, written atomically with that mode). Values are never logged. Thread-safe.

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace Quillmoor::Platform {

class CredentialStore {
public:
    static constexpr std::string_view DefaultFileName = "credentials.json";

    explicit CredentialStore(std::filesystem::path file);
    static std::unique_ptr<CredentialStore> CreateInMemory();
    // "<data folder>/credentials.json".
    static std::unique_ptr<CredentialStore> OpenInDataFolder();

    std::optional<std::string> Get(std::string_view key) const;
    // Written through at once; false when the file could not be written (the value is kept in memory).
    bool Set(std::string_view key, std::string_view secret);
    bool Delete(std::string_view key);
    bool Has(std::string_view key) const;

    const std::filesystem::path& File() const { return file_; }

    // The app's store for code that cannot have it injected; in-memory until Use is called.
    static void Use(std::shared_ptr<CredentialStore> store);
    static CredentialStore& Instance();
    static void ResetForTests();

private:
    struct InMemoryTag {};
    explicit CredentialStore(InMemoryTag);
    void Load();
    bool Persist();

    mutable std::mutex mutex_;
    std::filesystem::path file_;
    bool inMemory_ = false;
    std::map<std::string, std::string, std::less<>> secrets_;
};

}  // namespace Quillmoor::Platform
