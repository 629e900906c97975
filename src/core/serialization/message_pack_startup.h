#pragma once
// One-time set-up of the game's MessagePack options at start. Our writers choose their forms
// explicitly, so the set-up only records that it ran; the helper's flag is kept for the
// callers that ask for it when a level starts.

#include <cstdint>

namespace Quillmoor::Serialization {

class MessagePackStartup {
public:
    // Registers the game's formatters once; later calls do nothing.
    static void Initialize();
    static bool serializerRegistered();
    static std::int32_t RegistrationCount();  // how many times the chain was registered
    static void ResetForTests();
};

class MessagePackHelper {
public:
    // Sets the configured flag under the helper's lock; nothing else.
    static void ConfigMessagePack();
    static bool ConfigDone();
    static void ResetForTests();
};

}  // namespace Quillmoor::Serialization
