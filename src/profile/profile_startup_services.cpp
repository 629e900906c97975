#include "profile/profile_startup_services.h"

#include "core/app/app.h"
#include "core/app/game_time.h"
#include "core/content/asset_loader.h"
#include "economy/currency_name.h"
#include "economy/energy_capacity_rules.h"
#include "economy/wallet_transaction.h"
#include "economy/payment/billing_client_provider.h"
#include "profile/game_data.h"
#include "profile/player_data_login_log.h"
#include "profile/profile_module.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace Quillmoor::Profile {

std::string ProfileStartupServices::ActiveMarketName() {
    return Store::ToString(Payment::BillingClientProvider::GetActiveMarket());
}

using HomeDesign::Controllers::GameMode;

namespace {

std::shared_ptr<PlayerProfileV3> ProfileOf(Core::DI::IContext& context) {
    auto pm = context.Get<ProfileModule>();
    return pm ? pm->GetLatestActiveProfile() : nullptr;
}

StringVariableMap& StringVariablesOf(PlayerProfileV3& p) {
    if (!p.StringVariables) p.StringVariables = StringVariableMap{};
    return *p.StringVariables;
}

bool IsBlankValue(const StringVariableMap& map, const std::string& key) {
    auto it = map.find(key);
    if (it == map.end() || !it->second) return true;
    return std::all_of(it->second->begin(), it->second->end(), [](unsigned char c) { return std::isspace(c); });
}

}  // namespace

void ProfileStartupServices::RegisterProfileModule(Core::DI::IContext& context) {
    auto pm = context.Register<ProfileModule>();
    if (!pm) return;
    ProfileEnvironment env = pm->Environment();
    env.isOfflineGameProfileMode = [] {
        auto* app = AppLifeCycle::App::Instance();
        return app && app->Settings() && app->Settings()->mode == GameMode::Offline;
    };
    Core::DI::IContext* ctx = &context;
    env.setAbGroup = [ctx](const std::string& group) {
        if (auto loader = ctx->Get<Core::AssetStreaming::AssetLoader>()) loader->SetAbGroup(group);
    };
    pm->SetEnvironment(std::move(env));
    pm->EnsureLifecycleFlushHooks(AppLifeCycle::App::UnFocus(), AppLifeCycle::App::Quitting());
}

void ProfileStartupServices::LoadProfile(Core::DI::IContext& context, std::function<void()> onLoaded) {
    auto pm = context.Get<ProfileModule>();
    if (!pm) {
        if (onLoaded) onLoaded();
        return;
    }
    pm->Load([onLoaded](Core::DI::IModule&) {
        if (onLoaded) onLoaded();
    });
}

void ProfileStartupServices::PrepareProfileForRun(Core::DI::IContext& context, double realtimeSinceStartup) {
    auto pm = context.Get<ProfileModule>();
    if (!pm) return;
    PlayerDataLoginLog::Step("Preload.OnProfileLoaded", "profile loaded");
    auto profile = pm->GetLatestActiveProfile();
    bool firstTime = !profile;
    if (firstTime) {
        profile = pm->Create();
        if (profile->State) profile->State->EnergyCollectStartTime = Timers::GameTime::Now();
        if (!profile->IntVariables) profile->IntVariables = IntVariableMap{};
        if (!profile->StringVariables) profile->StringVariables = StringVariableMap{};
    }
    pm->BindWallet();
    {
        // The preparation's saves, the first coins included, are one write.
        ProfileModule::SaveBatch batch(pm.get());
        if (!profile->UserConfig) profile->UserConfig = UserConfig{};

        // Other tuning records come from the server later; the rest of the preparation runs for them too.
        if (profile->UserConfig->GameDataName.value_or("") == "Default") {
            GameData gameData = GameData::Load();
            if (auto& wallet = profile->Wallet) {
                if (wallet->Currencies() && wallet->Currencies()->count(Economy::CurrencyName::Energy))
                    Economy::EnergyCapacityRules::ApplyFromGameData(wallet.get(), gameData.MaximumEnergy);
                if (firstTime) {
                    Economy::WalletTransaction tx(*wallet, StartingGrantReason);
                    tx.Earn(Economy::CurrencyName::Coin, gameData.InitialCoins, "Initial", -1);
                    tx.Earn(Economy::CurrencyName::Energy, gameData.InitialEnergy, "Initial", -1);
                }
            }
            if (IsBlankValue(StringVariablesOf(*profile), "MarketName"))
                StringVariablesOf(*profile)["MarketName"] = ActiveMarketName();
            pm->Save(SaveReason::StartupPrepared);
        }

        if (!profile->ProfileSceneDatas) profile->ProfileSceneDatas = std::vector<Nullable<ProfileSceneData>>{};
        if (!profile->ProfileEventDatas) profile->ProfileEventDatas = std::vector<Nullable<ProfileEventData>>{};
        if (IsBlankValue(StringVariablesOf(*profile), "MarketName")) {
            StringVariablesOf(*profile)["MarketName"] = ActiveMarketName();
            pm->Save(SaveReason::StartupPrepared);
        }
    }

    if (profile->State && profile->State->StageStates) {
        for (const auto& [key, stage] : *profile->State->StageStates) {
            if (!stage) continue;
            if (stage->IsChallenge) {
                auto& list = *profile->ProfileEventDatas;
                bool present = std::any_of(list.begin(), list.end(), [&](const auto& e) { return e && e->EventName == key; });
                if (present) continue;
                ProfileEventData e;
                e.EventName = key;
                e.CurrentMatch3LevelAtUnlock = e.CurrentPlayerSessionLengthAtUnlock = e.CurrentPlayerSessionCounAtUnlock = -1;
                e.NumberOfFurnituresPlaced = e.TotalTriesAtUnlock = e.CurrentMatch3LvAtEnter = -1;
                list.emplace_back(std::move(e));
            } else {
                auto& list = *profile->ProfileSceneDatas;
                bool present = std::any_of(list.begin(), list.end(), [&](const auto& s) { return s && s->SceneName == key; });
                if (present) continue;
                ProfileSceneData s;
                s.SceneName = key;
                s.CurrentMatch3LevelAtUnlock = s.CurrentPlayerSessionLengthAtUnlock = s.CurrentPlayerSessionCounAtUnlock = -1;
                s.NumberOfFurnituresPlaced = s.TotalTriesAtUnlock = s.CurrentMatch3LvAtEnter = -1;
                list.emplace_back(std::move(s));
            }
        }
    }

    profile->EnsureIntVariable("ThisSessionTimePassedSync");
    profile->SetIntVariable("ThisSessionTimePassedSync", static_cast<std::int32_t>(std::floor(realtimeSinceStartup / 60.0)));
    profile->AddToIntVariable("TotalSessionCount", 1);
    for (const char* key : {"TotalSessionsLengthMinute", "ShopVisitsCount", "ShopOfferVisitsCount", "NumberOfMatch3Retries"})
        profile->EnsureIntVariable(key);
    if (!profile->IntVariables || !profile->IntVariables->count("FurniturePlacedCount")) {
        profile->EnsureIntVariable("FurniturePlacedCount");
        if (profile->State && profile->State->StageStates) {
            for (const auto& [key, stage] : *profile->State->StageStates) {
                if (!stage || !stage->ActionStates) continue;
                for (const auto& [spot, action] : *stage->ActionStates)
                    if (action && action->IsPurchased) profile->AddToIntVariable("FurniturePlacedCount", 1);
            }
        }
    }
    if (auto loader = context.Get<Core::AssetStreaming::AssetLoader>()) loader->SetAbGroup(profile->AbGroup.value_or(""));
    profile->launchCount += 1;
}

bool ProfileStartupServices::HasProfile(Core::DI::IContext& context) const { return ProfileOf(context) != nullptr; }

std::string ProfileStartupServices::AbGroup(Core::DI::IContext& context) const {
    auto p = ProfileOf(context);
    return p ? p->AbGroup.value_or("") : std::string();
}

std::string ProfileStartupServices::ProfileId(Core::DI::IContext& context) const {
    auto p = ProfileOf(context);
    return p ? p->Id.value_or("") : std::string();
}

std::optional<std::array<bool, 2>> ProfileStartupServices::SoundSettings(Core::DI::IContext& context) const {
    auto p = ProfileOf(context);
    if (!p || !p->State) return std::nullopt;
    return std::array<bool, 2>{p->State->IsMusicOn, p->State->IsSfxOn};
}

void ProfileStartupServices::EnsureVersionVariable(Core::DI::IContext& context, const std::string& appVersion) {
    auto p = ProfileOf(context);
    if (!p || !p->StringVariables) return;
    if (!p->StringVariables->count("version")) (*p->StringVariables)["version"] = appVersion;
}

bool ProfileStartupServices::IsInIntro(Core::DI::IContext& context) const {
    auto p = ProfileOf(context);
    return p && p->TutorialStepFinished < 0;
}

std::string ProfileStartupServices::GetString(Core::DI::IContext& context, const std::string& key) const {
    auto p = ProfileOf(context);
    if (!p || !p->StringVariables) return {};
    auto it = p->StringVariables->find(key);
    return it != p->StringVariables->end() && it->second ? *it->second : std::string();
}

void ProfileStartupServices::SetString(Core::DI::IContext& context, const std::string& key, const std::string& value) {
    if (auto p = ProfileOf(context)) StringVariablesOf(*p)[key] = value;
}

void ProfileStartupServices::RemoveString(Core::DI::IContext& context, const std::string& key) {
    if (auto p = ProfileOf(context); p && p->StringVariables) p->StringVariables->erase(key);
}

void ProfileStartupServices::SetTutorialStepStarted(Core::DI::IContext& context, int step) {
    if (auto p = ProfileOf(context)) p->TutorialStepStarted = step;
}

void ProfileStartupServices::SetTutorialStepFinished(Core::DI::IContext& context, int step) {
    if (auto p = ProfileOf(context)) p->TutorialStepFinished = step;
}

void ProfileStartupServices::CheckForNull(Core::DI::IContext& context) {
    if (auto p = ProfileOf(context)) p->CheckForNull();
}

void ProfileStartupServices::Save(Core::DI::IContext& context, bool pushCloudIfOnline) {
    if (auto pm = context.Get<ProfileModule>())
        pm->Save(pushCloudIfOnline ? SaveReason::LoadingStep : SaveReason::LoadingLocalStep);
}

}  // namespace Quillmoor::Profile
