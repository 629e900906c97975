/*
 * Stands in for the match socket by answering each call at once with a finished or failed task,
 * chosen from public fields that a test sets beforehand. Outgoing calls are counted or stored, and
 * Inject, InjectText and LoseConnection raise the events that would come from the server. No call
 * waits, so the effects are visible as soon as it returns.
 */
#include "support/online/recording_match_network_client.h"

#include <stdexcept>

namespace Quillmoor::Online::Testing {

// Goes through SendCommandAsync, so state requests are recorded and made to fail like other
// commands.
Platform::Task<void> RecordingMatchNetworkClient::RequestStateAsync(OnlineMatch3CommandSender& sender) {
    return SendCommandAsync(sender.CreateRequestState());
}

Platform::Task<void> RecordingMatchNetworkClient::SendCommandAsync(const OnlineMatch3Protocol::ClientCommand& command) {
    // Noted before the failure checks. With failNextSends at 2, three sends leave three ids here
    // and one command in sent.
    attempted.push_back(command.commandId);
    // Counted failures come before sendError; if both are set, sendError takes over once the count
    // reaches 0.
    if (failNextSends > 0) {
        --failNextSends;
        return Platform::Task<void>::FromException(std::make_exception_ptr(std::runtime_error(failNextError)));
    }
    if (sendError)
        return Platform::Task<void>::FromException(std::make_exception_ptr(std::runtime_error(*sendError)));
    // Both lists grow together, so one index names the same command in each.
    sent.push_back(command);
    sentJson.push_back(OnlineMatch3CommandSender::Serialize(command));
    return Platform::CompletedTask();
}

Platform::Task<void> RecordingMatchNetworkClient::JoinMatchAsync(ServerClient, Session, std::string id) {
    // A failed join leaves connected, joined and matchId as they were.
    if (joinError)
        return Platform::Task<void>::FromException(std::make_exception_ptr(std::runtime_error(*joinError)));
    // A join connects the socket first.
    connected = true;
    // Copied here before the next line moves the id away.
    joined.push_back(id);
    matchId = std::move(id);
    return Platform::CompletedTask();
}

Platform::Task<Json> RecordingMatchNetworkClient::GetResumeInfoAsync(ServerClient, Session) {
    ++resumeCalls;
    // The count is already raised, so it is 1-based: with two answers, calls 1 and 2 take indexes
    // 0 and 1, and call 3 gets resumeInfo.
    if (resumeCalls <= static_cast<int>(resumeAnswers.size())) {
        const Json& answer = resumeAnswers[static_cast<std::size_t>(resumeCalls - 1)];
        if (answer.is_string())
            return Platform::Task<Json>::FromException(std::make_exception_ptr(std::runtime_error(answer.get<std::string>())));
        return Platform::Task<Json>::FromResult(answer);
    }
    return Platform::Task<Json>::FromResult(resumeInfo);
}

// Success changes neither matchId nor connected; a test sets those itself.
Platform::Task<bool> RecordingMatchNetworkClient::ConnectAndCreateMatchAsync(ServerClient, Session) {
    ++createCalls;
    if (createError)
        return Platform::Task<bool>::FromException(std::make_exception_ptr(std::runtime_error(*createError)));
    return Platform::Task<bool>::FromResult(createResult);
}

// The call is counted even when it fails, and the connection and match id stay unchanged.
Platform::Task<void> RecordingMatchNetworkClient::LeaveCurrentMatchIfAnyAsync() {
    ++leaveCalls;
    if (leaveError)
        return Platform::Task<void>::FromException(std::make_exception_ptr(std::runtime_error(*leaveError)));
    return Platform::CompletedTask();
}

// A deliberate disconnect raises no ConnectionLost, unlike LoseConnection.
Platform::Task<void> RecordingMatchNetworkClient::DisconnectAsync() {
    ++disconnectCalls;
    connected = false;
    return Platform::CompletedTask();
}

void RecordingMatchNetworkClient::Inject(const Json& event) { ServerEventReceived.Raise(event); }

bool RecordingMatchNetworkClient::InjectText(const std::string& text) {
    std::optional<Json> payload;
    std::string type;
    OnlineMatch3Protocol::TryParseServerEvent(text, payload, type);
    if (!payload) return false;
    ServerEventReceived.Raise(*payload);
    return true;
}

void RecordingMatchNetworkClient::LoseConnection(const std::string& reason) {
    // Cleared before the event, so handlers that ask IsConnected already get false.
    connected = false;
    ConnectionLost.Raise(reason);
}

std::vector<std::string> RecordingMatchNetworkClient::SentTypes() const {
    std::vector<std::string> types;
    for (const auto& c : sent) types.push_back(c.type);
    return types;
}

std::size_t RecordingMatchNetworkClient::CountSent(std::string_view type) const {
    std::size_t n = 0;
    for (const auto& c : sent) n += c.type == type;
    return n;
}

}  // namespace Quillmoor::Online::Testing
