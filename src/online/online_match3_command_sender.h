#pragma once
// The factory of the local player's commands: fresh ids from an id source (random GUIDs unless a
// test gives its own), the mirror's version and turn on moves, and the fixed id of an
// acknowledgement.

#include <cstdint>
#include <functional>
#include <string>

#include "online/online_match3_protocol.h"

namespace Quillmoor::Online {

class OnlineMatch3CommandSender {
public:
    using Command = OnlineMatch3Protocol::ClientCommand;
    using IdSource = std::function<std::string()>;

    OnlineMatch3CommandSender();
    explicit OnlineMatch3CommandSender(IdSource ids);

    // A random GUID in its lower-case 8-4-4-4-12 form.
    static std::string NewGuid();

    Command CreateSwap(std::int32_t fromX, std::int32_t fromY, std::int32_t toX, std::int32_t toY,
                       std::int32_t stateVersion, std::int32_t turnNumber);
    Command CreateTap(std::int32_t x, std::int32_t y, std::int32_t stateVersion, std::int32_t turnNumber);
    Command CreateRequestState();
    Command CreateForfeit();
    static Command CreatePresentationAck(std::int32_t stateVersion, std::int32_t turnNumber);
    static std::string Serialize(const Command& command) { return command.Serialize(); }

private:
    IdSource _ids;
};

}  // namespace Quillmoor::Online
