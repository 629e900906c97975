#pragma once
// One cloud document as read from the game server: its value text and its update time.

#include <string>
#include <utility>

namespace Quillmoor::Nakama {

class NakamaStorageEntry {
public:
    NakamaStorageEntry(std::string value, std::string updateTime)
        : value_(std::move(value)), updateTime_(std::move(updateTime)) {}
    const std::string& Value() const { return value_; }
    const std::string& UpdateTime() const { return updateTime_; }
    bool IsEmpty() const { return value_.find_first_not_of(" \t\r\n") == std::string::npos; }

private:
    std::string value_, updateTime_;
};

}  // namespace Quillmoor::Nakama
