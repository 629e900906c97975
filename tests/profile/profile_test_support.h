#pragma once
// Shared pieces of the profile tests: a fresh save folder, in-memory preferences, a pinned clock
// and time zone, and helpers to build and compare profiles.

#include "platform/prefs/player_prefs.h"
#include "platform/prefs/preferences.h"
#include "platform/time/clock.h"
#include "platform/time/date_time.h"
#include "profile/player_profile.h"
#include "profile/profile_module.h"
#include "profile/profile_serializer.h"
#include "profile/save_codec.h"
#include "filled_profile.h"
#include "support/reset_statics.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace Quillmoor::Profile::Testing {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

inline Bytes Hex(const std::string& hex) {
    Bytes out;
    std::string digits;
    for (char c : hex)
        if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2) out.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}

inline std::string ToHex(const Bytes& bytes) {
    static const char* d = "0123456789abcdef";
    std::string out;
    for (auto b : bytes) {
        out += d[b >> 4];
        out += d[b & 15];
        out += ' ';
    }
    return out;
}

class TempFolder {
public:
    explicit TempFolder(const fs::path& base = fs::temp_directory_path()) {
        static std::atomic<int> counter{0};
        path_ = base /
                ("quillmoor-profile-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                 std::to_string(std::random_device{}()));
        fs::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& Path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

// Pins the clock (2024-03-14 10:00 UTC) and the local zone (+03:30) for one test.
class ProfileTestBase : public ::testing::Test {
protected:
    void SetUp() override {
        clock = Platform::Clock::InstallFake(Platform::DateTime(2024, 3, 14, 10, 0, 0, Platform::DateTimeKind::Utc));
        Platform::LocalTimeZone::SetFixedOffsetForTests(Platform::TimeSpan::FromMinutes(210));
        Platform::PlayerPrefs::ResetForTests();
        LuxurySaveMigration::ResetForTests();
    }
    void TearDown() override {
        Quillmoor::Testing::ResetAllStatics();
        Platform::LocalTimeZone::SetFixedOffsetForTests(std::nullopt);
        Platform::Clock::ResetForTests();
    }

    ProfileEnvironment Env(std::shared_ptr<Platform::Preferences> prefs = nullptr) {
        ProfileEnvironment env;
        env.dataDir = folder.Path();
        env.preferences = prefs ? prefs : std::shared_ptr<Platform::Preferences>(Platform::Preferences::CreateInMemory());
        env.deviceUid = [] { return std::string("device-1"); };
        env.appVersion = "2.4.1";
        env.realtimeSinceStartup = [this] { return realtimeSeconds; };
        return env;
    }

    std::shared_ptr<Platform::FakeClock> clock;
    TempFolder folder;
    double realtimeSeconds = 0;
};

inline Bytes BytesOf(const PlayerProfileV3& p) { return ProfileSerializer::ToBytes(&p); }

}  // namespace Quillmoor::Profile::Testing
