#include "platform/prefs/player_prefs.h"

#include <mutex>

namespace Quillmoor::Platform {
namespace {
std::mutex g_mutex;
std::shared_ptr<Preferences> g_prefs;
}  // namespace

void PlayerPrefs::Use(std::shared_ptr<Preferences> preferences) {
    std::lock_guard lock(g_mutex);
    g_prefs = std::move(preferences);
}

Preferences& PlayerPrefs::Instance() {
    std::lock_guard lock(g_mutex);
    if (!g_prefs) g_prefs = Preferences::CreateInMemory();
    return *g_prefs;
}

void PlayerPrefs::ResetForTests() {
    std::lock_guard lock(g_mutex);
    g_prefs = Preferences::CreateInMemory();
}

}  // namespace Quillmoor::Platform
