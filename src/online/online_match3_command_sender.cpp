/*
 * Builds the commands the local player sends, by passing an id, the coordinates and the state
 * version and turn on to OnlineMatch3Protocol. Moves, state requests and forfeits draw an id from
 * _ids on each call, while a presentation acknowledgement derives its id from its arguments and
 * needs no sender object.
 */
#include "online/online_match3_command_sender.h"

#include <cctype>

#include "platform/device/device.h"

namespace Quillmoor::Online {

OnlineMatch3CommandSender::OnlineMatch3CommandSender() : _ids(&NewGuid) {}

// An empty function is replaced by NewGuid, since calling an empty std::function would throw
// std::bad_function_call.
OnlineMatch3CommandSender::OnlineMatch3CommandSender(IdSource ids) : _ids(ids ? std::move(ids) : IdSource(&NewGuid)) {}

std::string OnlineMatch3CommandSender::NewGuid() {
    std::string id = Platform::NewRandomUuid();
    // tolower takes an unsigned char value or EOF, so a negative char has to be converted first.
    for (char& c : id) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return id;
}

OnlineMatch3CommandSender::Command OnlineMatch3CommandSender::CreateSwap(std::int32_t fromX, std::int32_t fromY,
                                                                         std::int32_t toX, std::int32_t toY,
                                                                         std::int32_t stateVersion,
                                                                         std::int32_t turnNumber) {
    return OnlineMatch3Protocol::CreateSwapCommand(_ids(), fromX, fromY, toX, toY, stateVersion, turnNumber);
}

OnlineMatch3CommandSender::Command OnlineMatch3CommandSender::CreateTap(std::int32_t x, std::int32_t y,
                                                                        std::int32_t stateVersion,
                                                                        std::int32_t turnNumber) {
    return OnlineMatch3Protocol::CreateTapCommand(_ids(), x, y, stateVersion, turnNumber);
}

OnlineMatch3CommandSender::Command OnlineMatch3CommandSender::CreateRequestState() {
    return OnlineMatch3Protocol::CreateRequestStateCommand(_ids());
}

OnlineMatch3CommandSender::Command OnlineMatch3CommandSender::CreateForfeit() {
    return OnlineMatch3Protocol::CreateForfeitCommand(_ids());
}

OnlineMatch3CommandSender::Command OnlineMatch3CommandSender::CreatePresentationAck(std::int32_t stateVersion,
                                                                                    std::int32_t turnNumber) {
    // The same version and turn give the same id, so an acknowledgement sent twice carries one id
    // both times.
    return OnlineMatch3Protocol::CreatePresentationAck(OnlineMatch3Protocol::PresentationAckId(stateVersion, turnNumber),
                                                       stateVersion, turnNumber);
}

}  // namespace Quillmoor::Online
