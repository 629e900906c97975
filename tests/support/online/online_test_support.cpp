/*
 * Runs a session without a server: events go straight into the controller, and its commands end in
 * the recording client. SetUp starts the engine, resets the online statics, then installs the log
 * sink and builds the controller; TearDown removes the sink first. Join and JoinAndSync bring a
 * match to a known point and wipe the recorded commands, so a test sees only what it causes
 * itself.
 */
#include "support/online/online_test_support.h"

#include <cstdio>

#include "online/online_statics.h"
#include "platform/util/diag.h"

namespace Quillmoor::Online::Testing {

// Each call starts a new count at 1, while copies of one returned source share it. The modulo caps
// the number at nine digits, so the padded tail is 12 characters and fits the buffer.
OnlineMatch3CommandSender::IdSource SequenceIds() {
    auto next = std::make_shared<unsigned>(0);
    return [next] {
        char tail[16];
        std::snprintf(tail, sizeof tail, "%012u", ++*next % 1000000000u);
        return "00000000-0000-4000-8000-" + std::string(tail);
    };
}

Json Snapshot(std::int32_t version, std::string currentPlayer) {
    Json s = Json::object();
    s["type"] = "state_sync";
    s["stateVersion"] = version;
    s["turnNumber"] = version;
    s["currentPlayerId"] = std::move(currentPlayer);
    s["gamePhase"] = "playing";
    s["lifecycle"] = "turn_active";
    s["playerOrder"] = Json::array({"me", "rival"});
    s["scores"] = {{"me", 0}, {"rival", 0}};
    s["turnsRemaining"] = {{"me", 15}, {"rival", 15}};
    s["board"] = {{"width", 8}, {"height", 8}, {"cells", Json::array()}};
    return s;
}

Json Event(std::string_view type, std::optional<std::int32_t> version) {
    Json e = Json::object();
    e["type"] = std::string(type);
    // Without a version the key is left out altogether, not set to null.
    if (version) e["stateVersion"] = *version;
    return e;
}

void OnlineSessionFixture::SetUp() {
    HeadlessFixture::SetUp();
    ResetOnlineStatics();
    Platform::Diag::SetSink([this](Platform::Diag::Level, std::string_view, std::string_view m) {
        logLines.emplace_back(m);
    });
    network = std::make_shared<RecordingMatchNetworkClient>();
    OnlineMatch3Hub hub;
    // These read the fixture's members at call time, so a test can change hubConnected or
    // localUserId midway.
    hub.isConnected = [this] { return hubConnected; };
    hub.localUserId = [this] { return localUserId; };
    hub.client = [] { return IOnlineMatch3NetworkClient::ServerClient(); };
    hub.session = [this]() -> std::optional<IOnlineMatch3NetworkClient::Session> {
        if (!hubConnected) return std::nullopt;
        // A token of user "me" that expires in 2100 (clients do not check the signature).
        return Platform::Nakama::Session::Restore(
            "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJ1aWQiOiJtZSIsInVzbiI6Im1lIiwiZXhwIjo0MTAyNDQ0ODAwfQ.c2ln", "");
    };
    auto& object = MakeObject("OnlineMatch3Root");
    controller = &object.AddComponent<OnlineMatch3Controller>(network, hub, OnlineMatch3CommandSender(SequenceIds()));
    // Rebuilds are counted, not carried out.
    controller->Handoffs().rebuildFromSnapshot = [this](const Json&) { ++rebuilds; };
}

void OnlineSessionFixture::TearDown() {
    // The sink captures the fixture, so it is removed before anything else is taken down.
    Platform::Diag::SetSink(nullptr);
    HeadlessFixture::TearDown();
    ResetOnlineStatics();
}

void OnlineSessionFixture::Join(std::string matchId) {
    auto begun = controller->BeginMatchAfterJoin(std::move(matchId));
    // The task must be finished with no engine step in between. A failure here leaves Join alone;
    // a caller such as JoinAndSync carries on.
    ASSERT_TRUE(begun.IsCompleted());
    network->sent.clear();
    network->sentJson.clear();
    network->attempted.clear();
}

void OnlineSessionFixture::JoinAndSync(std::int32_t version) {
    Join();
    Send(Snapshot(version));
    // Also forgets what the controller sent in answer to the snapshot.
    network->sent.clear();
    network->sentJson.clear();
    network->attempted.clear();
}

bool OnlineSessionFixture::Logged(std::string_view text) const {
    for (const auto& line : logLines)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace Quillmoor::Online::Testing
