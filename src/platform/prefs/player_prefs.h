#pragma once
// The static preferences facade game code uses. It forwards to the Preferences object the app
// opened at start (PlayerPrefs::Use); before that, and after ResetForTests, it holds an in-memory
// store so nothing is written to the player's disk by accident.

#include <memory>
#include <string>
#include <string_view>

#include "platform/prefs/preferences.h"

namespace Quillmoor::Platform {

class PlayerPrefs {
public:
    static void Use(std::shared_ptr<Preferences> preferences);
    static Preferences& Instance();
    // The reset point: a fresh in-memory store.
    static void ResetForTests();

    static void SetString(std::string_view key, std::string_view value) { Instance().SetString(key, value); }
    static void SetInt(std::string_view key, int32_t value) { Instance().SetInt(key, value); }
    static void SetFloat(std::string_view key, float value) { Instance().SetFloat(key, value); }
    static std::string GetString(std::string_view key, std::string_view defaultValue = {}) {
        return Instance().GetString(key, defaultValue);
    }
    static int32_t GetInt(std::string_view key, int32_t defaultValue = 0) {
        return Instance().GetInt(key, defaultValue);
    }
    static float GetFloat(std::string_view key, float defaultValue = 0.0f) {
        return Instance().GetFloat(key, defaultValue);
    }
    static bool HasKey(std::string_view key) { return Instance().HasKey(key); }
    static void DeleteKey(std::string_view key) { Instance().DeleteKey(key); }
    static void DeleteAll() { Instance().DeleteAll(); }
    static bool Save() { return Instance().Save(); }
};

}  // namespace Quillmoor::Platform
