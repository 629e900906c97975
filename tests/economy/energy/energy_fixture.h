/*
 * Builds a fresh profile, wallet and data folder for each test and gives the test control over
 * time. SetUp prepares everything except the module, so a test can edit State() and tuning first;
 * StartModule then sets the balance, attaches the fake timers and runs Init. Calls the module
 * schedules land in a list shared with the fixture, which PendingOf reads and Fire runs by hand.
 * Advancing the clock runs nothing in that list, so a test moves time and fires calls as two
 * separate steps.
 */
#pragma once
// A profile with a wallet, an energy module on a headless engine, a fake clock, hand-fired
// timers and a recording notifier.

#include "core/di/context.h"
#include "core/di/module_factory.h"
#include "economy/energy/energy_module.h"
#include "economy/wallet.h"
#include "support/headless_fixture.h"
#include "platform/device/local_notifications.h"
#include "platform/prefs/preferences.h"
#include "platform/time/clock.h"
#include "profile/game_state.h"
#include "profile/player_profile.h"
#include "profile/profile_module.h"
#include "support/reset_statics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace Quillmoor::Economy::Testing {

using Platform::DateTime;
using Platform::DateTimeKind;
using Platform::TimeSpan;

// Stores each request instead of waiting for it. The delay is kept only for tests to check;
// nothing here compares it with the clock.
class FakeEnergyTimers : public IEnergyTimers {
public:
    struct Pending {
        EnergyTimerKind kind;
        double seconds;
        std::function<void()> call;
    };
    // Appends without replacing, so two calls of one kind can wait together, in the order they
    // were asked for.
    void After(EnergyTimerKind kind, double seconds, std::function<void()> call) override {
        pending->push_back({kind, seconds, std::move(call)});
    }
    void CancelPending(EnergyTimerKind kind) override {
        std::erase_if(*pending, [kind](const Pending& p) { return p.kind == kind; });
    }
    // Shared so that the fixture can still reach the list once the timers object has been moved
    // into the module.
    std::shared_ptr<std::vector<Pending>> pending = std::make_shared<std::vector<Pending>>();
};

class EnergyFixture : public Quillmoor::Testing::HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        clock = Platform::Clock::InstallFake(DateTime(2024, 3, 14, 10, 0, 0, DateTimeKind::Utc));
        notifier = std::make_shared<Notifications::RecordingLocalNotifications>();
        Notifications::NotificationManager::Use(notifier);
        dataDir = std::filesystem::temp_directory_path() / ("quillmoor-energy-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                                            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left over from an earlier run under the same name would mix its files into this
        // test's profile.
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        context = std::make_shared<Core::DI::Context>(std::make_shared<Core::DI::ModuleFactory>());
        profiles = context->Register<Profile::ProfileModule>();
        Profile::ProfileEnvironment env;
        env.dataDir = dataDir;
        env.preferences = std::shared_ptr<Platform::Preferences>(Platform::Preferences::CreateInMemory());
        env.deviceUid = [] { return std::string("device-1"); };
        profiles->SetEnvironment(env);
        profile = profiles->Create();
        profile->BindWallet();
        // A borrowed pointer: the profile holds the wallet, so this is valid only as long as the
        // profile keeps it.
        wallet = profile->Wallet.get();
        // With these numbers an empty bar needs 5 x 30 = 150 minutes to fill.
        tuning.MaximumEnergy = 5;
        tuning.EnergyInterval = 30;
        tuning.EnergyRefillPrice = 20;
    }
    void TearDown() override {
        Quillmoor::Testing::ResetAllStatics();
        std::error_code ec;
        // The error_code overload reports a failed removal through ec instead of throwing out of
        // TearDown.
        std::filesystem::remove_all(dataDir, ec);
        HeadlessFixture::TearDown();
    }

    Profile::GameState& State() { return *profile->State; }
    // Energy `amount` of the capacity, then the module's Init.
    EnergyModule& StartModule(std::uint32_t amount) {
        wallet->SetCapacity(CurrencyName::Energy, tuning.MaximumEnergy);
        wallet->SetValue(CurrencyName::Energy, amount);
        module = &MakeObject("Modules").AddComponent<EnergyModule>();
        auto timers = std::make_unique<FakeEnergyTimers>();
        // Taken before the move below, which leaves the local pointer empty.
        pending = timers->pending;
        module->SetTimers(std::move(timers));
        module->OnRegister(*context);
        module->Init(tuning);
        return *module;
    }
    // Returns copies, so a result stays valid while Fire or the module changes the list.
    std::vector<FakeEnergyTimers::Pending> PendingOf(EnergyTimerKind kind) const {
        std::vector<FakeEnergyTimers::Pending> out;
        for (const auto& p : *pending)
            if (p.kind == kind) out.push_back(p);
        return out;
    }
    // Runs the pending call of that kind (the first one), as the timer would.
    void Fire(EnergyTimerKind kind) {
        for (auto it = pending->begin(); it != pending->end(); ++it) {
            if (it->kind != kind) continue;
            // The call is moved out and its entry erased before it runs, because it may schedule a
            // follow-up. That push_back into the same vector could invalidate the iterator.
            auto call = std::move(it->call);
            pending->erase(it);
            call();
            return;
        }
        // FAIL returns from this function only; the calling test is marked failed but goes on.
        FAIL() << "no pending call of that kind";
    }
    std::uint32_t Energy() const { return wallet->GetAmount(CurrencyName::Energy); }
    // Gives nullopt both when there is no variable map and when the key is missing, so a test can
    // tell an absent variable from one that holds 0.
    std::optional<std::int32_t> IntVar(const std::string& key) const {
        if (!profile->IntVariables || !profile->IntVariables->count(key)) return std::nullopt;
        return profile->IntVariables->at(key);
    }

    std::shared_ptr<Platform::FakeClock> clock;
    std::shared_ptr<Notifications::RecordingLocalNotifications> notifier;
    std::filesystem::path dataDir;
    std::shared_ptr<Core::DI::Context> context;
    std::shared_ptr<Profile::ProfileModule> profiles;
    std::shared_ptr<Profile::PlayerProfileV3> profile;
    Wallet* wallet = nullptr;
    Profile::GameData tuning;
    EnergyModule* module = nullptr;
    std::shared_ptr<std::vector<FakeEnergyTimers::Pending>> pending;
};

}  // namespace Quillmoor::Economy::Testing
