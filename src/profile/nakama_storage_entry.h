#pragma once
// One cloud document as read from the game server's storage: its JSON text and the update time
// the server stamped on it. A document that does not exist, or whose value is blank, is an absent
// entry (std::nullopt), never an empty one.

#include <optional>
#include <string>

namespace Quillmoor::Profile {

struct NakamaStorageEntry {
    NakamaStorageEntry() = default;
    NakamaStorageEntry(std::string value, std::string updateTime) : Value(std::move(value)), UpdateTime(std::move(updateTime)) {}

    std::string Value;
    std::string UpdateTime;

    bool IsEmpty() const { return Value.find_first_not_of(" \t\r\n\f\v") == std::string::npos; }
};

using OptionalStorageEntry = std::optional<NakamaStorageEntry>;

}  // namespace Quillmoor::Profile
