#pragma once
// The game's side of a benchmark against the local server program: a remote-host launch on
// in-memory preferences and credentials, with the hub aimed at the server on loopback, and the
// main thread's queue pumped while a round trip is under way.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "core/app/app.h"
#include "platform/prefs/credential_store.h"
#include "platform/prefs/player_prefs.h"
#include "platform/prefs/preferences.h"
#include "platform/tasks/main_thread_queue.h"
#include "server/hub/game_server_config.h"

inline void UseLocalServer(int port) {
    using namespace Quillmoor;
    AppLifeCycle::App::SetBootstrapLaunchMode(HomeDesign::Controllers::GameMode::RemoteHost);
    Platform::PlayerPrefs::Use(std::shared_ptr<Platform::Preferences>(Platform::Preferences::CreateInMemory()));
    Platform::CredentialStore::Use(std::shared_ptr<Platform::CredentialStore>(Platform::CredentialStore::CreateInMemory()));
    Nakama::NakamaEnvironment::UseRecord(std::nullopt);
    Nakama::NakamaEnvironment::SetServerOverride(Nakama::ServerOverride::Parse("http://127.0.0.1:" + std::to_string(port)));
}

inline void PumpUntil(const std::function<bool()>& done) {
    while (!done())
        if (Quillmoor::Platform::MainThreadQueue::Instance().Drain() == 0) std::this_thread::yield();
}
