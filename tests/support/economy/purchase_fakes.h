#pragma once
// Small fakes of the purchase path: a profile (a wallet and string variables) whose wallet commits
// are counted as its saves, and an energy reward that records its grants. The fixture installs
// both and an in-memory preferences store, and reads the purchase log.

#include "economy/payment/iap_services.h"
#include "economy/payment/purchase_transaction_guard.h"
#include "economy/wallet.h"
#include "platform/analytics/recording_analytics_backend.h"
#include "platform/prefs/player_prefs.h"
#include "platform/prefs/preferences.h"
#include "support/reset_statics.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Quillmoor::Testing {

class FakePurchaseProfile : public Payment::IPurchaseProfile {
public:
    // Where every fake profile's wallet commits go (the environment's save counter).
    static inline Economy::Wallet::CommitSink commits;
    Economy::Wallet* Wallet() override {
        if (wallet) wallet->Init({}, commits);
        return wallet.get();
    }
    std::optional<std::string> FindStringVariable(const std::string& name) const override {
        auto it = strings.find(name);
        if (it == strings.end()) return std::nullopt;
        return it->second;
    }
    void SetStringVariable(const std::string& name, const std::string& value) override { strings[name] = value; }

    std::unique_ptr<Economy::Wallet> wallet = std::make_unique<Economy::Wallet>();
    std::map<std::string, std::string> strings;
};

class RecordingEnergyReward : public Payment::IPurchaseEnergyReward {
public:
    void GrantInfiniteEnergy(std::uint32_t minutes) override { grants.push_back(minutes); }
    std::vector<std::uint32_t> grants;
};

// In-memory preferences, the purchase log read into `log`, and the wallet commits, counted as saves
// with a cloud push (a purchase grant is written and pushed at once).
struct PurchaseEnvironment {
    void Install() {
        Quillmoor::Testing::ResetAllStatics();
        Platform::PlayerPrefs::Use(std::shared_ptr<Platform::Preferences>(Platform::Preferences::CreateInMemory()));
        Platform::AnalyticsLibrary::Use(std::make_unique<Platform::RecordingAnalyticsBackend>());
        Payment::IapPurchaseLogger::SetSink([this](std::string_view level, std::string_view, std::string_view message) {
            log.push_back(std::string(level) + ": " + std::string(message));
        });
        FakePurchaseProfile::commits = [this](const Economy::Wallet::Commit& commit) {
            ++saves;
            ++cloudPushes;
            lastCommit = commit;
            if (saveThrows) throw std::runtime_error("disk full");
            return saveWorks;
        };
    }
    void Uninstall() {
        FakePurchaseProfile::commits = nullptr;
        Quillmoor::Testing::ResetAllStatics();
    }
    std::uint32_t Gems() const { return profile.wallet->GetAmount(Economy::CurrencyName::Gem); }
    // "order id amount" of each revenue event so far.
    static std::vector<std::string> Revenues() {
        std::vector<std::string> out;
        auto* backend = dynamic_cast<Platform::RecordingAnalyticsBackend*>(Platform::AnalyticsLibrary::Current());
        if (backend)
            for (const auto& e : backend->revenues) out.push_back(e.orderId + " " + std::to_string(static_cast<long long>(e.amount)));
        return out;
    }

    FakePurchaseProfile profile;
    std::vector<std::string> log;
    int saves = 0, cloudPushes = 0;
    bool saveWorks = true, saveThrows = false;
    Economy::Wallet::Commit lastCommit;
};

class PurchaseFixture : public ::testing::Test, public PurchaseEnvironment {
protected:
    void SetUp() override { Install(); }
    void TearDown() override { Uninstall(); }
};

}  // namespace Quillmoor::Testing
