/*
 * Builds the commands a client sends and reads what the server sends back. Each Create function
 * passes its caller's id through one helper and fills in the fields its type uses; the rest keep
 * their defaults. ToJson writes the same eight members for every type, and Serialize turns them
 * into text. In the other direction, TryParseServerEvent limits and parses the raw text and picks
 * out the type, while BoardSnapshotDto::FromJson reads a board object leniently, replacing or
 * skipping what it cannot read.
 */
#include "online/online_match3_protocol.h"

#include "platform/util/json_reader.h"

namespace Quillmoor::Online {

namespace {
OnlineMatch3Protocol::ClientCommand Make(std::string commandId, std::string_view type) {
    OnlineMatch3Protocol::ClientCommand c;
    c.commandId = std::move(commandId);
    c.type = std::string(type);
    return c;
}
}  // namespace

// Members are written even when the type has no use for them, so a tap also carries toX and toY
// with their default values.
Json OnlineMatch3Protocol::ClientCommand::ToJson() const {
    Json j = Json::object();
    j["commandId"] = commandId;
    j["type"] = type;
    j["fromX"] = fromX;
    j["fromY"] = fromY;
    j["toX"] = toX;
    j["toY"] = toY;
    j["expectedStateVersion"] = expectedStateVersion;
    j["expectedTurnNumber"] = expectedTurnNumber;
    return j;
}

std::string OnlineMatch3Protocol::ClientCommand::Serialize() const {
    // Ids and types are the client's own ASCII, but a stray byte must not throw on the send path.
    return ToJson().dump(-1, ' ', false, Json::error_handler_t::replace);
}

OnlineMatch3Protocol::BoardSnapshotDto OnlineMatch3Protocol::BoardSnapshotDto::FromJson(const Json& board) {
    BoardSnapshotDto dto;
    dto.width = JsonRead::Int(board, "width").value_or(0);
    dto.height = JsonRead::Int(board, "height").value_or(0);
    if (const Json* cells = JsonRead::Array(board, "cells")) {
        dto.cells.reserve(cells->size());
        for (const Json& c : *cells) {
            // A dropped entry leaves no gap, so the list can be shorter than width times height
            // and an index says nothing about position; x and y do.
            if (!c.is_object()) continue;
            BoardCellDto cell;
            cell.x = JsonRead::Int(c, "x").value_or(0);
            cell.y = JsonRead::Int(c, "y").value_or(0);
            // Kept optional, unlike x and y, so that an absent blockTypeId stays distinct from a
            // blockTypeId of 0.
            cell.blockTypeId = JsonRead::Int(c, "blockTypeId");
            cell.boosterType = JsonRead::String(c, "boosterType");
            cell.jumboCount = JsonRead::Int(c, "jumboCount");
            dto.cells.push_back(std::move(cell));
        }
    }
    return dto;
}

OnlineMatch3Protocol::ClientCommand OnlineMatch3Protocol::CreateSwapCommand(std::string commandId, std::int32_t fromX,
                                                                            std::int32_t fromY, std::int32_t toX,
                                                                            std::int32_t toY, std::int32_t stateVersion,
                                                                            std::int32_t turnNumber) {
    auto c = Make(std::move(commandId), TypeSwap);
    c.fromX = fromX;
    c.fromY = fromY;
    c.toX = toX;
    c.toY = toY;
    c.expectedStateVersion = stateVersion;
    c.expectedTurnNumber = turnNumber;
    return c;
}

OnlineMatch3Protocol::ClientCommand OnlineMatch3Protocol::CreateTapCommand(std::string commandId, std::int32_t x,
                                                                           std::int32_t y, std::int32_t stateVersion,
                                                                           std::int32_t turnNumber) {
    auto c = Make(std::move(commandId), TypeTap);
    c.fromX = x;
    c.fromY = y;
    c.expectedStateVersion = stateVersion;
    c.expectedTurnNumber = turnNumber;
    return c;
}

OnlineMatch3Protocol::ClientCommand OnlineMatch3Protocol::CreatePresentationAck(std::string commandId,
                                                                                std::int32_t stateVersion,
                                                                                std::int32_t turnNumber) {
    auto c = Make(std::move(commandId), TypePresentationAck);
    c.expectedStateVersion = stateVersion;
    c.expectedTurnNumber = turnNumber;
    return c;
}

OnlineMatch3Protocol::ClientCommand OnlineMatch3Protocol::CreateRequestStateCommand(std::string commandId) {
    return Make(std::move(commandId), TypeRequestState);
}

OnlineMatch3Protocol::ClientCommand OnlineMatch3Protocol::CreateForfeitCommand(std::string commandId) {
    return Make(std::move(commandId), TypeForfeit);
}

// The id depends on nothing but the two numbers, so a repeated acknowledgement of one state gets
// the same id. The dash keeps pairs apart: 1 and 23 give "ack-1-23", 12 and 3 give "ack-12-3".
std::string OnlineMatch3Protocol::PresentationAckId(std::int32_t stateVersion, std::int32_t turnNumber) {
    return "ack-" + std::to_string(stateVersion) + "-" + std::to_string(turnNumber);
}

bool OnlineMatch3Protocol::TryParseServerEvent(std::string_view text, std::optional<Json>& payload,
                                               std::string& eventType) {
    // Cleared first so that a refused text cannot leave the previous event in the caller's
    // variables.
    payload.reset();
    eventType.clear();
    if (text.empty() || text.size() > MaxMessageBytes) return false;
    Json parsed;
    if (!Platform::ParseJsonWithin(text, MaxEventDepth, parsed) || !parsed.is_object()) return false;
    // Read before the move below takes the contents of parsed. An object without a type still
    // fills payload although the result is false, so callers must go by the return value and not
    // by payload.
    eventType = JsonRead::String(parsed, "type").value_or("");
    payload = std::move(parsed);
    return !eventType.empty();
}

}  // namespace Quillmoor::Online
