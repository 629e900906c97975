#include "core/serialization/message_pack_startup.h"

#include <mutex>

namespace Quillmoor::Serialization {
namespace {
bool g_registered = false;
std::int32_t g_registrations = 0;
std::mutex g_helperLock;
bool g_configDone = false;
}  // namespace

void MessagePackStartup::Initialize() {
    if (g_registered) return;
    ++g_registrations;
    g_registered = true;
}

bool MessagePackStartup::serializerRegistered() { return g_registered; }
std::int32_t MessagePackStartup::RegistrationCount() { return g_registrations; }
void MessagePackStartup::ResetForTests() {
    g_registered = false;
    g_registrations = 0;
}

void MessagePackHelper::ConfigMessagePack() {
    std::lock_guard lock(g_helperLock);
    if (!g_configDone) g_configDone = true;
}

bool MessagePackHelper::ConfigDone() {
    std::lock_guard lock(g_helperLock);
    return g_configDone;
}

void MessagePackHelper::ResetForTests() {
    std::lock_guard lock(g_helperLock);
    g_configDone = false;
}

}  // namespace Quillmoor::Serialization
