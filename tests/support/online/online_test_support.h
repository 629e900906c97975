#pragma once
// The online session's test bench: a headless engine, a controller on a scene object with a
// recording socket, a scripted hub (connected, local player "me"), numbered command ids, and the
// online log lines captured.
//   SequenceIds()                    - lower-case GUIDs ...-000000000001, ...-000000000002, ...
//   OnlineSessionFixture::Join()     - BeginMatchAfterJoin("match-1"), the request cleared
//   Snapshot(version)                - a playing two-player "state_sync" with a board, my turn
//   Event(type, version)             - a bare event of that type

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "online/online_match3_controller.h"
#include "support/headless_fixture.h"
#include "support/online/recording_match_network_client.h"

namespace Quillmoor::Online::Testing {

// The log line of a board that disagrees with the server's snapshot.
inline constexpr const char* kDesync = "[OnlineMatch3] Desync detected — rebuilding from authoritative snapshot.";

OnlineMatch3CommandSender::IdSource SequenceIds();

Json Snapshot(std::int32_t version, std::string currentPlayer = "me");
Json Event(std::string_view type, std::optional<std::int32_t> version);

class OnlineSessionFixture : public Quillmoor::Testing::HeadlessFixture {
protected:
    void SetUp() override;
    void TearDown() override;

public:  // table rows reach the bench through a reference

    // The controller of a joined match with its first snapshot not yet applied; commands sent
    // so far are forgotten.
    void Join(std::string matchId = "match-1");
    // Joined and in play: the first snapshot (my turn, lifecycle "turn_active") applied.
    void JoinAndSync(std::int32_t version = 1);
    void Send(const Json& event) { controller->OnServerEvent(event); }
    bool Logged(std::string_view text) const;

    std::shared_ptr<RecordingMatchNetworkClient> network;
    OnlineMatch3Controller* controller = nullptr;
    bool hubConnected = true;
    std::string localUserId = "me";
    std::vector<std::string> logLines;
    int rebuilds = 0;
    // A presentation a test holds open.
    std::function<void()> heldDone;
};

}  // namespace Quillmoor::Online::Testing
