#include "main/dev/ads_demo.h"

#include "home_ui/icons/online_wallet_feedback.h"
#include "main/economy_wiring.h"

#include "core/ui/ui_prototypes.h"
#include "economy/ads/ads_manager.h"
#include "economy/ads/ads_profile.h"
#include "economy/ads/reward_transaction_guard.h"
#include "economy/wallet.h"
#include "economy/wallet_transaction.h"
#include "platform/ads/scripted_ad_backend.h"
#include "platform/files/app_paths.h"
#include "platform/files/file_io.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "profile/profile_ads_access.h"
#include "profile/profile_module.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iostream>
#include <sstream>

namespace Quillmoor::Main {

using namespace Platform;
using namespace Platform::UI;
using Ads::AdsManager;
using Ads::EAdZone;

namespace {

nlohmann::ordered_json EconomyObject() {
    nlohmann::ordered_json ads = nlohmann::ordered_json::object();
    Ads::IAdsProfile* profile = Ads::AdsProfileReach::Find();
    for (EAdZone zone : AdsManager::ZonesInMemberOrder) {
        std::string name(Ads::ToString(zone));
        ads[name] = profile ? profile->GetIntVariable(name) : 0;
    }
    ads["AdsWatched"] = profile ? profile->GetIntVariable("AdsWatched") : 0;
    nlohmann::ordered_json out;
    out["ads"] = ads;
    Economy::Wallet* wallet = profile ? profile->Wallet() : nullptr;
    out["gems"] = wallet ? wallet->GetAmount(Economy::CurrencyName::Gem) : 0;
    const auto energyAndMarket = DescribeEnergyAndMarket();
    for (auto& [key, value] : energyAndMarket.items()) out[key] = value;
    const auto coins = DescribeCoins();
    for (auto& [key, value] : coins.items()) out[key] = value;
    // The online matches' wallet change receipts the header has not counted up yet.
    nlohmann::ordered_json pending = nlohmann::ordered_json::array();
    for (const auto& c : HomeDesign::Ui_Menus::OnlineWalletFeedback::CurrentStore().Pending())
        pending.push_back({{"Id", c.Id}, {"Currency", static_cast<std::int32_t>(c.Currency)}, {"Delta", c.Delta}});
    out["online"] = {{"pending", std::move(pending)}};
    return out;
}

TextLabel& Label(SceneObject& parent, const char* name, Vector2 anchorMin, Vector2 anchorMax, float size) {
    RectTransform& rt = EnsureRectTransform(parent.CreateChild(name));
    rt.SetAnchors(anchorMin, anchorMax);
    rt.SetSizeDelta({0, 0});
    auto& label = rt.sceneObject().AddComponent<TextLabel>();
    label.SetFontSize(size);
    label.SetColor(Color::White());
    label.SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
    label.SetDirection(TextDirection::LeftToRight);
    label.raycastTarget = false;
    return label;
}

std::uint32_t GameDataGems(const char* key, std::uint32_t fallback) {
    auto json = Resources::TryLoadJson("GameSetting/GameData_Default");
    if (!json || !json->is_object() || !json->contains(key) || !(*json)[key].is_number_unsigned()) return fallback;
    return (*json)[key].get<std::uint32_t>();
}

// The demo: plays the meta game's and the home UI's part of a reward on the player's profile.
class AdsDemo : public Component {
public:
    std::ostream* out = nullptr;
    bool headless = false;
    bool printEconomy = false;
    std::vector<EAdZone> watch;
    std::shared_ptr<Profile::ProfileModule> profiles;
    Ref<AdsManager> ads;
    std::map<EAdZone, TextLabel*> availability;
    std::map<EAdZone, Button*> buttons;
    TextLabel* status = nullptr;

protected:
    void Start() override {
        profiles->Load([](Core::DI::IModule&) {});
        if (!profiles->GetLatestActiveProfile()) profiles->Create();
        Profile::ProfileModuleAdsProfile::InstallFor(profiles);
        AdsManager& manager = *ads;
        _connections += manager.VideoReadyToPlay.Subscribe([this](EAdZone zone, bool ready) {
            if (auto it = availability.find(zone); it != availability.end())
                it->second->SetText(std::string(Ads::ToString(zone)) + (ready ? ": ready" : ": not ready"));
        });
        _connections += manager.AdRewardStatus.Subscribe(
            [this](EAdZone zone, bool granted, std::int32_t id) { OnRewardStatus(zone, granted, id); });
        _connections += manager.VideoPlayFailed.Subscribe([this](EAdZone, const std::string& message) { _lastFailure = message; });
        // The wallet's changes save by the profile's own rule, as in the home game.
        profiles->BindWallet();
        manager.NotifyCurrentAvailability();
        manager.RequestForVideoAd();
        ShowStatus();
    }

    void Update() override {
        if (_finished || watch.empty()) return;
        AdsManager* manager = ads.Get();
        if (!manager) return;
        if (_waitingFor) {
            // A view that never decides (the library says nothing) is given up after a while.
            bool opened = Ads::RewardTransactionGuard::ActiveSessionId() == *_waitingFor;
            if (opened && !_decided && ++_waitedFrames < 60 * 30) return;
            _waitedFrames = 0;
            _waitingFor.reset();
            _decided = false;
            ++_next;
            return;
        }
        if (_next >= watch.size()) {
            _finished = true;
            if (printEconomy) *out << EconomyObject().dump() << std::endl;
            if (headless) Engine::Require().Quit();
            return;
        }
        EAdZone zone = watch[_next];
        // Press when the zone is ready, or after a while anyway (a not-ready view is a row too).
        if (!manager->IsAvailable(zone) && ++_waitedFrames < 60 * 20) return;
        _waitedFrames = 0;
        _waitingFor = Ads::RewardTransactionGuard::ActiveSessionId() + 1;
        buttons[zone]->Press();
    }

private:
    void OnRewardStatus(EAdZone zone, bool granted, std::int32_t id) {
        Ads::IAdsProfile* profile = Ads::AdsProfileReach::Find();
        if (granted && profile && Ads::RewardTransactionGuard::TryBeginMetaProcessing(zone, id)) {
            profile->EnsureIntVariable("AdsWatched");
            profile->AddToIntVariable("AdsWatched", 1);
            // The view's count and its gems are one commit, and so one save.
            if (Economy::Wallet* wallet = profile->Wallet()) {
                Economy::WalletTransaction tx(*wallet, Economy::AdRewardReason);
                PayWallet(*profile, id);
            } else {
                PayWallet(*profile, id);
                profile->SaveAdReward();
            }
        }
        nlohmann::ordered_json line;
        line["view"] = ++_views;
        line["zone"] = std::string(Ads::ToString(zone));
        line["granted"] = granted;
        line["session"] = id;
        if (!granted && !_lastFailure.empty()) line["message"] = _lastFailure;
        _lastFailure.clear();
        auto economy = EconomyObject();
        line["counter"] = economy["ads"][std::string(Ads::ToString(zone))];
        line["AdsWatched"] = economy["ads"]["AdsWatched"];
        line["gems"] = economy["gems"];
        *out << line.dump() << std::endl;
        ShowStatus();
        if (_waitingFor && *_waitingFor == id) _decided = true;
    }

    // The home UI's part: once per session, the gems of the zones that pay gems.
    void PayWallet(Ads::IAdsProfile& profile, std::int32_t id) {
        EAdZone zone = Ads::RewardTransactionGuard::SessionZone();
        if (!Ads::RewardTransactionGuard::TryBeginUiProcessing(zone, id)) return;
        if (zone != EAdZone::MainPage && zone != EAdZone::Match3Finish) return;
        if (!profile.Wallet() || !Ads::RewardTransactionGuard::TryBeginWalletReward(id)) return;
        if (zone == EAdZone::MainPage)
            profile.Wallet()->Earn(Economy::CurrencyName::Gem, GameDataGems("FreeGemsToGetByTimeBasedVideoAds", 20), "AddMain");
        else
            profile.Wallet()->Earn(Economy::CurrencyName::Gem, GameDataGems("GemsToGetByAdsAfterWinMatch3", 30), "AddMatch3Win");
    }

    void ShowStatus() {
        if (!status) return;
        auto economy = EconomyObject();
        std::ostringstream text;
        for (EAdZone zone : AdsManager::ZonesInMemberOrder)
            text << Ads::ToString(zone) << " " << economy["ads"][std::string(Ads::ToString(zone))].get<int>() << "   ";
        text << "\nAdsWatched " << economy["ads"]["AdsWatched"].get<int>() << "   gems " << economy["gems"].get<std::uint32_t>();
        status->SetText(text.str());
    }

    ConnectionBag _connections;
    std::size_t _next = 0;
    std::optional<std::int32_t> _waitingFor;
    bool _decided = false;
    bool _finished = false;
    int _waitedFrames = 0;
    int _views = 0;
    std::string _lastFailure;
};

void BuildAdsDemo(Scene& scene, CommandLineOptions options, std::ostream* out, std::vector<EAdZone> watch) {
    auto& root = scene.CreateObject("AdsDemoCanvas");
    Core::Modules::GUI::UiPrototypes::BuildCanvasRoot(root);
    Label(root, "Title", {0, 0.9f}, {1, 0.97f}, 40).SetText("Rewarded videos");

    AdsManager::RegisterPrototype(SceneTree::Require());
    auto& managerObject = SceneTree::Require().InstantiatePrototype(AdsManager::PrototypeName);
    auto* manager = managerObject.GetComponent<AdsManager>();
    manager->_adsSettings = Ads::AdsSettings::Load();
    manager->Init();

    auto& demo = scene.CreateObject("AdsDemo").AddComponent<AdsDemo>();
    demo.out = out;
    demo.headless = options.headless;
    demo.printEconomy = options.developer.count("--print-economy") > 0;
    demo.watch = std::move(watch);
    demo.ads = manager;
    Profile::ProfileEnvironment env;
    if (!options.dataDir.empty()) env.dataDir = options.dataDir;
    demo.profiles = std::make_shared<Profile::ProfileModule>(std::move(env));

    auto plain = UiSprite::White();
    float top = 0.82f;
    for (EAdZone zone : AdsManager::ZonesInMemberOrder) {
        RectTransform& row = EnsureRectTransform(root.CreateChild(std::string(Ads::ToString(zone))));
        row.SetAnchors({0.05f, top - 0.1f}, {0.95f, top});
        row.SetSizeDelta({0, 0});
        auto& back = row.sceneObject().AddComponent<UI::Image>();
        back.SetSprite(plain);
        back.SetColor({0.2f, 0.22f, 0.4f, 1});
        back.raycastTarget = false;
        demo.availability[zone] = &Label(row.sceneObject(), "Availability", {0, 0}, {0.62f, 1}, 30);
        demo.availability[zone]->SetText(std::string(Ads::ToString(zone)) + ": not ready");
        RectTransform& watchRt = EnsureRectTransform(row.sceneObject().CreateChild("Watch"));
        watchRt.SetAnchors({0.65f, 0.15f}, {0.97f, 0.85f});
        watchRt.SetSizeDelta({0, 0});
        auto& watchBack = watchRt.sceneObject().AddComponent<UI::Image>();
        watchBack.SetSprite(plain);
        watchBack.SetColor({0.18f, 0.65f, 0.42f, 1});
        auto& button = watchRt.sceneObject().AddComponent<Button>();
        Label(watchRt.sceneObject(), "Label", {0, 0}, {1, 1}, 28).SetText("Watch");
        Ref<AdsManager> ref(manager);
        button.onClick.Subscribe([ref, zone] {
            if (auto* m = ref.Get()) m->PlayVideoAd(zone);
        });
        demo.buttons[zone] = &button;
        top -= 0.12f;
    }
    demo.status = &Label(root, "Status", {0.05f, 0.1f}, {0.95f, 0.3f}, 28);
}

}  // namespace

std::string SetUpAdLibrary(const CommandLineOptions& options) {
    auto script = options.developer.find("--ads-script");
    if (script == options.developer.end()) {
        AdLibrary::Use("standin");
        return {};
    }
    std::ifstream file(script->second, std::ios::binary);
    if (!file) return "--ads-script: cannot read '" + script->second + "'";
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad()) return "--ads-script: cannot read '" + script->second + "'";
    try {
        AdScript parsed = AdScript::Parse(text.str());
        for (const std::string& zone : parsed.watch)
            if (!Ads::ParseAdZone(zone)) throw AdScriptError("watch: no ad zone named \"" + zone + "\"");
        AdLibrary::Use(std::make_unique<ScriptedAdBackend>(std::move(parsed)));
    } catch (const AdScriptError& e) {
        return "--ads-script: '" + script->second + "' is malformed: " + e.what();
    }
    return {};
}

void RegisterAdsDemo(Engine& engine, const CommandLineOptions& options, std::ostream& out) {
    std::vector<EAdZone> watch;
    if (auto* scripted = dynamic_cast<ScriptedAdBackend*>(AdLibrary::Current())) {
        for (const std::string& name : scripted->script().watch) watch.push_back(*Ads::ParseAdZone(name));
    }
    std::ostream* sink = &out;
    engine.scenes().RegisterScene(kAdsDemoScene, [options, sink, watch](Scene& scene) { BuildAdsDemo(scene, options, sink, watch); });
}

namespace {
std::ostream*& DemoOutputSlot() {
    static std::ostream* out = &std::cout;
    return out;
}
}  // namespace

void SetAdsDemoOutput(std::ostream* out) { DemoOutputSlot() = out ? out : &std::cout; }
std::ostream& AdsDemoOutput() { return *DemoOutputSlot(); }

void PrintEconomy(std::ostream& out) { out << EconomyObject().dump() << std::endl; }

}  // namespace Quillmoor::Main
