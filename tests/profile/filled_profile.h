#pragma once
// A realistic profile for tests and benchmarks: something in every list and map.

#include "platform/time/date_time.h"
#include "profile/player_profile.h"

#include <memory>
#include <string>
#include <vector>

namespace Quillmoor::Profile::Testing {

// Repaired; `scale` multiplies the lengths of the lists and maps.
inline std::shared_ptr<PlayerProfileV3> MakeFilledProfile(int scale = 1) {
    auto p = std::make_shared<PlayerProfileV3>();
    p->Id = "device-1";
    p->LastVisitTime = Platform::DateTime(2024, 3, 14, 9, 30, 15, Platform::DateTimeKind::Utc);
    p->CheckForNull();
    p->Wallet->SetValue(Economy::CurrencyName::Gem, 120);
    p->Wallet->SetValue(Economy::CurrencyName::Coin, 4500);
    p->Wallet->SetCapacity(Economy::CurrencyName::Energy, 5);
    p->State->IsInitialized = true;
    p->State->LatestLoadedLevel = "Stage_2";
    p->State->LastMatch3LevelWon = 57;
    for (int s = 0; s < 6 * scale; ++s) {
        StageState stage;
        stage.Name = "Stage_" + std::to_string(s);
        stage.Index = s;
        stage.IsLevelOpen = true;
        for (int a = 0; a < 12; ++a)
            (*stage.ActionStates)["Spot_" + std::to_string(a)] =
                HomeDesign::ActionSetState{true, a % 4, "Spot_" + std::to_string(a), false, false};
        for (int d = 0; d < 8; ++d) (*stage.DlgBlockStates)["Dlg_" + std::to_string(d)] = HomeDesign::DlgBlockState{d % 2 == 0};
        (*p->State->StageStates)[*stage.Name] = stage;
    }
    p->_stagesOpened = std::vector<std::int32_t>{0, 1, 2, 3};
    for (int i = 0; i < 40 * scale; ++i) (*p->IntVariables)["ShopOfferBought:Offer" + std::to_string(i)] = i;
    (*p->StringVariables)["PlayerDisplayName"] = std::string("\u0628\u0627\u0632\u06cc\u06a9\u0646");
    (*p->StringVariables)["MarketName"] = std::string("CafeBazaar");
    (*p->TimeVariable)["JoinTime"] = Platform::DateTime(2023, 11, 2, 8, 1, 2, Platform::DateTimeKind::Utc);
    for (int i = 0; i < 10 * scale; ++i)
        (*p->TimeVariable)["ShopOfferStarted:Offer" + std::to_string(i)] =
            Platform::DateTime(2024, 1, 1, Platform::DateTimeKind::Utc).AddMinutes(i * 37.5);
    for (int i = 0; i < 20 * scale; ++i) {
        ProfilePurchaseData purchase;
        purchase.ProductID = "gem_pack_" + std::to_string(i);
        purchase.SetTime(Platform::DateTime(2024, 2, 1, 12, 0, 0, Platform::DateTimeKind::Utc).AddHours(i));
        purchase.PricePayed = 49000;
        purchase.PurchaseNumber = i + 1;
        p->ProfilePurchaseDatas->push_back(purchase);
    }
    for (int i = 0; i < 8 * scale; ++i) {
        HomeDesign::ChallengeEventDataSaveable c;
        c.Id = 1000 + i;
        c.Name = "Challenge" + std::to_string(i);
        c.InitiateYear = 2024;
        p->ChallengeEventDataSaveables->push_back(c);
        ProfileEventData e;
        e.EventName = c.Name;
        e.EnteredAtYear = 2024;
        e.IsFinished = i % 2 == 0;
        e.FinishedAtYearServer = 2024;
        p->ProfileEventDatas->push_back(e);
        ProfileLuxeryData l;
        l.NumberLuxStarted = i;
        l.Active = true;
        p->ProfileLuxeryDatas->push_back(l);
    }
    for (int s = 0; s < 6 * scale; ++s) {
        ProfileSceneData scene;
        scene.SceneName = "Stage_" + std::to_string(s);
        scene.UnlockedAtYear = 2024;
        scene.StarCount = s * 3;
        p->ProfileSceneDatas->push_back(scene);
    }
    p->UserConfig = UserConfig{};
    p->launchCount = 12;
    p->hasPurchasedOnce = true;
    p->CheckForNull();
    return p;
}

}  // namespace Quillmoor::Profile::Testing
