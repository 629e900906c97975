/*
 * Runs a real NakamaController against the fake server without sockets or waiting. SetUp replaces
 * the process-wide services with fresh fakes, MakeHub builds a hub on the server's transports and
 * the manual clock, and Advance or Finish moves that clock while emptying the main-thread queue,
 * which is how timeouts and continuations get to run. Tests then look at the requests the server
 * recorded and at the lines in the log buffer. Much of the state is static, so a test relies on
 * SetUp and TearDown to keep it apart from its neighbours.
 */
#pragma once
// A hub on the in-memory fake game server and a virtual clock, with in-memory preferences and
// credentials, a recording device and a chosen launch mode.
#include <gtest/gtest.h>

#include <regex>

#include "core/app/app.h"
#include "core/logging/game_log.h"
#include "core/logging/log_buffer.h"
#include "economy/economy_service.h"
#include "platform/device/device.h"
#include "platform/nakama/timer_clock.h"
#include "platform/prefs/credential_store.h"
#include "platform/prefs/player_prefs.h"
#include "platform/prefs/preferences.h"
#include "platform/tasks/main_thread_queue.h"
#include "server/cloud/cloud_sync_coordinator.h"
#include "server/cloud/connectivity_service.h"
#include "server/hub/game_server_config.h"
#include "server/hub/standin_hub_log.h"
#include "server/hub/nakama_controller.h"
#include "server/hub/nakama_controller_notify.h"
#include "server/hub/nakama_controller_settings.h"
#include "server/hub/nakama_server_time.h"
#include "server/gates/game_access_service.h"
#include "server/gates/player_message_service.h"
#include "support/fake_nakama_server.h"
#include "support/reset_statics.h"

namespace HubTest {

using namespace Quillmoor;
using namespace Quillmoor::Nakama;
using namespace std::chrono_literals;
using HomeDesign::Controllers::GameMode;
using Networking::ConnectivityService;
using Networking::ConnectivityState;

// An action may post another, so the queue is checked again after each pass. The limit of 1000
// passes ends the loop even if actions keep posting new ones.
inline void Drain() {
    for (int i = 0; i < 1000 && Platform::MainThreadQueue::Instance().Pending() > 0; ++i)
        Platform::MainThreadQueue::Instance().Drain();
}

class HubFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Tolme::Logging::GameLog::SetSettingsSource(
            [] { return std::optional<Tolme::Logging::GameLogSettings>(Tolme::Logging::GameLogSettings{}); });
        // Keeps the test output quiet; log lines are read from the LogBuffer instead, through
        // Lines().
        Tolme::Logging::GameLog::SetConsoleSink([](auto, std::string_view) {});
        Tolme::Logging::LogBuffer::Clear();
        Platform::PlayerPrefs::Use(std::shared_ptr<Platform::Preferences>(Platform::Preferences::CreateInMemory()));
        Platform::CredentialStore::Use(std::shared_ptr<Platform::CredentialStore>(Platform::CredentialStore::CreateInMemory()));
        device = std::make_shared<Platform::RecordingDevice>("0b6f2c1e-4d3a-4e8f-9a61-2f3b4c5d6e7f");
        Platform::Device::Use(device);
        // A mode in which the hub may go online. Tests of the closed gate switch to Offline
        // afterwards.
        AppLifeCycle::App::SetBootstrapLaunchMode(GameMode::RemoteHost);
        NakamaEnvironment::ResetForTests();
        NakamaEnvironment::UseRecord(std::nullopt);
        HubNeighbourLog::Clear();
        CloudSyncCoordinator::DestroyInstance();
        NakamaControllerSettings::UseRecord(std::nullopt);
        NakamaServerTime::ResetForTests();
        Nakama::GameAccessService::ResetForTests();
        Nakama::PlayerMessageService::ResetForTests();
        Economy::EconomyService::ResetForTests();
    }
    // The order matters: the coordinator goes before the hub, and the hub while the services and
    // statics around it still stand. The drain then runs what their destruction posted, before the
    // statics are reset.
    void TearDown() override {
        CloudSyncCoordinator::DestroyInstance();
        hub.reset();
        ConnectivityService::DestroyInstance();
        Drain();
        AppLifeCycle::App::SetBootstrapLaunchMode(GameMode::None);
        Quillmoor::Testing::ResetAllStatics();
        Tolme::Logging::LogBuffer::Clear();
    }

    // A second call replaces the hub, so a reference from an earlier call is dangling afterwards.
    NakamaController& MakeHub(std::chrono::milliseconds requestTimeout = 10s) {
        NakamaControllerOptions o;
        o.http = server.HttpTransport();
        o.ws = server.WebSocketTransport();
        o.clock = clock;
        o.requestTimeout = requestTimeout;
        const auto base = std::chrono::system_clock::now();
        // The wall clock is sampled once and then moves only with the virtual clock. The lambda
        // shares ownership of that clock and does not refer to the fixture.
        o.utcNow = [base, c = clock] { return base + c->Now(); };
        hub = std::make_unique<NakamaController>(o);
        hub->serverKey = server.ServerKey();
        return *hub;
    }
    // Advances the virtual clock in small steps, draining the queue between them.
    void Advance(std::chrono::milliseconds total, std::chrono::milliseconds step = 100ms) {
        // Actions already queued run first, so the timers they start are counted from before the
        // step. Time moves in whole steps: 250 ms at the default step advances 300 ms.
        Drain();
        for (auto t = 0ms; t < total; t += step) {
            clock->Advance(step);
            Drain();
        }
    }
    // Up to 400 steps of 50 ms are 20 s of virtual time, twice the default request timeout, so a
    // request that times out also finishes. False means the task is still pending.
    template <typename T>
    bool Finish(const Platform::Task<T>& task) {
        for (int i = 0; i < 400 && !task.IsCompleted(); ++i) Advance(50ms, 50ms);
        return task.IsCompleted();
    }
    std::size_t DeviceLogins() const {
        std::size_t n = 0;
        for (auto& r : server.Requests("http", "POST")) n += r.path == "/v2/account/authenticate/device";
        return n;
    }
    static std::vector<std::string> Lines() {
        std::vector<Tolme::Logging::LogEntry> out;
        Tolme::Logging::LogBuffer::CopyTo(out, false);
        std::vector<std::string> lines;
        for (auto& e : out) lines.push_back(e.Message);
        return lines;
    }
    // Counts lines, not occurrences, over everything logged since the buffer was last cleared.
    static int LinesContaining(std::string_view part) {
        int n = 0;
        for (auto& l : Lines()) n += l.find(part) != std::string::npos;
        return n;
    }

    // Members are destroyed in reverse order, so the hub, declared last, never outlives the server
    // and clock it was built on.
    Testing::FakeNakamaServer server;
    std::shared_ptr<Platform::Nakama::ManualTimerClock> clock = std::make_shared<Platform::Nakama::ManualTimerClock>();
    std::shared_ptr<Platform::RecordingDevice> device;
    std::unique_ptr<NakamaController> hub;
};

}  // namespace HubTest
