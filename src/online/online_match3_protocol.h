#pragma once
// The online match's message format on the match socket: op code 1 carries one client command,
// op code 2 one server event, each the UTF-8 text of a compact JSON object.
//   OnlineMatch3Protocol        - op codes, the command record and its builders, the board
//                                 snapshot records, the event parser
//   OnlineMatch3ProtocolPolicy  - four small rules the socket, the session and the replay share

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "online/online_json.h"

namespace Quillmoor::Online {

class OnlineMatch3Protocol {
public:
    static constexpr std::int64_t OpCodeClientCommand = 1;
    static constexpr std::int64_t OpCodeServerEvent = 2;
    static constexpr std::string_view RpcCreateMatch = "match3_create";
    // The largest message the match socket takes, and how deeply an event may nest before it is
    // refused unparsed.
    static constexpr std::size_t MaxMessageBytes = 262144;
    static constexpr int MaxEventDepth = 64;

    // The whole data of an op-code-1 message; all eight members are always written, in order.
    struct ClientCommand {
        std::string commandId;
        std::string type;
        std::int32_t fromX = 0;
        std::int32_t fromY = 0;
        std::int32_t toX = 0;
        std::int32_t toY = 0;
        std::int32_t expectedStateVersion = 0;
        std::int32_t expectedTurnNumber = 0;

        Json ToJson() const;
        // Compact JSON, the bytes of the message.
        std::string Serialize() const;
        friend bool operator==(const ClientCommand&, const ClientCommand&) = default;
    };

    struct BoardCellDto {
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::optional<std::int32_t> blockTypeId;  // none: the cell holds no block
        std::optional<std::string> boosterType;
        std::optional<std::int32_t> jumboCount;
    };

    struct BoardSnapshotDto {
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::vector<BoardCellDto> cells;  // the occupied cells; others are empty

        // Tolerant: members of the wrong type read as missing, cells that are not objects are skipped.
        static BoardSnapshotDto FromJson(const Json& board);
    };

    static constexpr std::string_view TypeSwap = "swap";
    static constexpr std::string_view TypeTap = "tap";
    static constexpr std::string_view TypePresentationAck = "presentation_ack";
    static constexpr std::string_view TypeRequestState = "request_state";
    static constexpr std::string_view TypeForfeit = "forfeit";

    static ClientCommand CreateSwapCommand(std::string commandId, std::int32_t fromX, std::int32_t fromY,
                                           std::int32_t toX, std::int32_t toY, std::int32_t stateVersion,
                                           std::int32_t turnNumber);
    static ClientCommand CreateTapCommand(std::string commandId, std::int32_t x, std::int32_t y,
                                          std::int32_t stateVersion, std::int32_t turnNumber);
    static ClientCommand CreatePresentationAck(std::string commandId, std::int32_t stateVersion,
                                               std::int32_t turnNumber);
    static ClientCommand CreateRequestStateCommand(std::string commandId);
    static ClientCommand CreateForfeitCommand(std::string commandId);
    // "ack-<version>-<turn>": every acknowledgement of one turn carries the same id.
    static std::string PresentationAckId(std::int32_t stateVersion, std::int32_t turnNumber);

    // False with both outputs cleared for an empty text or one that is not a JSON object (or nests
    // too deeply); an object is given out, and the answer is whether its "type" is non-empty.
    // Never throws.
    static bool TryParseServerEvent(std::string_view text, std::optional<Json>& payload, std::string& eventType);
};

struct OnlineMatch3ProtocolPolicy {
    // A message reaches the session only from the match it accepted.
    static bool ShouldDeliverMatchMessage(std::string_view acceptedMatchId, std::string_view messageMatchId) {
        return !acceptedMatchId.empty() && acceptedMatchId == messageMatchId;
    }
    static bool ShouldCompleteReplay(std::int32_t generation, std::int32_t animationGeneration,
                                     std::int32_t completedGeneration) {
        return generation == animationGeneration && generation != completedGeneration;
    }
    // A snapshot settles a command sent at an older version.
    static bool ShouldClearPendingCommand(std::string_view pendingCommandId, std::int32_t pendingVersion,
                                          std::int32_t incomingVersion) {
        return !pendingCommandId.empty() && pendingVersion < incomingVersion;
    }
    static bool ShouldApplyOptimisticSwapCompletion(std::int32_t liveEpoch, std::int32_t callbackEpoch,
                                                    bool trackingActive) {
        return callbackEpoch > 0 && callbackEpoch == liveEpoch && trackingActive;
    }
};

}  // namespace Quillmoor::Online
