#include "server/cloud/server_data_sender.h"

#include <algorithm>
#include <cstdio>

#include <openssl/evp.h>

#include "core/app/app.h"
#include "core/logging/game_log.h"
#include "core/util/text.h"
#include "platform/device/device.h"
#include "platform/nakama/client.h"
#include "platform/net/transport_security.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time.h"
#include "profile/profile_data_packs.h"
#include "profile/profile_module.h"
#include "profile/profile_serializer.h"

namespace Quillmoor::Server {

using Platform::DateTime;
using Platform::Routine;
using Platform::Task;
using Platform::Net::HttpRequest;
using Platform::Net::HttpResponse;
using Profile::PlayerProfileV3;

namespace {

ServerDataSender* instance = nullptr;

void Trace(const std::string& line) {
    Tolme::Logging::GameLog::Debug(Tolme::Logging::LogCategory::SaveSystem, "ServerDataSender", line);
}

template <class Pack>
std::string PackText(const Pack& pack) {
    return Profile::PackToJson(pack).dump();
}

// A reply read as a pack; none when it is not one.
template <class Pack>
std::optional<Pack> ReadPack(const std::string& text) {
    try {
        Pack pack;
        Profile::JsonCodec::RecordFromJson(Profile::JsonCodec::Json::parse(text), pack, Profile::JsonCodec::ReadMode::Cloud);
        return pack;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::shared_ptr<PlayerProfileV3> ProfileOf(Profile::ProfileModule* module) {
    return module ? module->GetLatestActiveProfile() : nullptr;
}

}  // namespace

ServerDataSender::ServerDataSender() {
    if (!instance) instance = this;
    lastSaveTime = Platform::Time::time() - 500.0;
}

ServerDataSender::~ServerDataSender() {
    if (instance == this) instance = nullptr;
}

void ServerDataSender::OnDestroy() {
    if (instance == this) instance = nullptr;
}

ServerDataSender* ServerDataSender::Instance() {
    if (instance) return instance;
    return Platform::SceneObject::FindObjectOfType<ServerDataSender>();
}

// ---------------------------------------------------------------- inert entry points

void ServerDataSender::GetServerTime(std::function<void(DateTime)> callback) { (void)callback; }

void ServerDataSender::GetGameData(const std::string& name, std::function<void(std::string)> callback) {
    (void)name;
    (void)callback;
}

void ServerDataSender::GetUserConfig(const std::string& abGroup, std::function<void(std::string)> callback) {
    (void)abGroup;
    (void)callback;
}

void ServerDataSender::GetPrize(const std::string& prizeCode, std::function<void(std::string)> callback) {
    PrizeRequestPack pack{prizeCode};
    (void)pack;
    (void)callback;
}

// ---------------------------------------------------------------- small operations

std::int64_t ServerDataSender::ElapsedTime() { return Platform::Device::Current().BootElapsed().Ticks() / Platform::TimeSpan::TicksPerMillisecond; }

std::string ServerDataSender::GetDeviceID() {
    const std::string id = Platform::Device::Current().DeviceId();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(id.data(), id.size(), digest, &length, EVP_md5(), nullptr) != 1) return {};
    std::string out;
    char hex[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(hex, sizeof hex, "%02x", digest[i]);
        out += hex;
    }
    while (out.size() < 32) out.insert(out.begin(), '0');
    return out;
}

std::string ServerDataSender::StripBackslashes(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\\'), text.end());
    return text;
}

// ---------------------------------------------------------------- transport

Task<HttpResponse> ServerDataSender::Send(HttpRequest request) const {
    const auto parts = Platform::Net::SplitUrl(request.url);
    std::optional<std::string> refusal = parts ? Platform::Net::CheckTransportSecurity(parts->scheme, parts->host,
                                                                                       allowInsecureTransport)
                                               : std::optional<std::string>("not an absolute address");
    if (refusal) {
        Trace("request refused (" + *refusal + ")");
        HttpResponse refused;
        refused.transport = Platform::Net::HttpTransportError::BadRequest;
        refused.transportMessage = *refusal;
        return Task<HttpResponse>::FromResult(std::move(refused));
    }
    return Platform::Net::HttpClient::Shared().Send(std::move(request));
}

HttpRequest ServerDataSender::Upload(const std::string& url, std::string body) const {
    HttpRequest request;
    request.url = url;
    // The earlier data server was written against this exact method text.
    request.method = "Post";
    request.body = std::move(body);
    return request;
}

Routine ServerDataSender::PostJson(std::string url, std::string body) {
    if (body.empty()) co_return;
    auto send = Send(Upload(url, std::move(body)));
    co_await send;
}

namespace {
std::string ErrorText(const HttpResponse& r) {
    if (!r.Delivered()) return r.transportMessage.empty() ? Platform::Net::ToString(r.transport) : r.transportMessage;
    return "HTTP/1.1 " + std::to_string(r.status);
}
}  // namespace

// ---------------------------------------------------------------- reads

Routine ServerDataSender::GetShopDataJson(std::function<void(std::string)> callback) {
    auto read = GetShopData(std::move(callback));
    co_await read;
}

Routine ServerDataSender::GetShopData(std::function<void(std::string)> callback) {
    HttpRequest request;
    request.url = shopDataSddress;
    auto send = Send(std::move(request));
    const auto reply = co_await send;
    if (!reply.Ok()) {
        if (callback) callback("error");
        co_return;
    }
    ShopDataString = reply.BodyText();
    if (callback) callback(ShopDataString);
}

Routine ServerDataSender::GetGameDataFromServer(std::string name, std::function<void(std::string)> callback) {
    HttpRequest request;
    request.url = GetAddress() + "/GameData/" + Platform::Nakama::PercentEncode(name);
    auto send = Send(std::move(request));
    const auto reply = co_await send;
    if (callback) callback(reply.Ok() ? reply.BodyText() : std::string("error"));
}

Routine ServerDataSender::GetPrizeFromServer(PrizeRequestPack pack, std::function<void(std::string)> callback) {
    HttpRequest request;
    request.url = GetAddress() + "/v1/award/validate/" + Platform::Nakama::PercentEncode(pack.PrizeCode);
    auto send = Send(std::move(request));
    const auto reply = co_await send;
    if (callback) callback(reply.Ok() ? reply.BodyText() : "error: " + ErrorText(reply));
}

Routine ServerDataSender::GetUserConfigFromServer(std::string abGroup, std::function<void(std::string)> callback) {
    HttpRequest request;
    request.url = GetAddress() + "/remoteConfig/" + Platform::Nakama::PercentEncode(abGroup);
    auto send = Send(std::move(request));
    const auto reply = co_await send;
    if (callback) callback(reply.Ok() ? reply.BodyText() : std::string("error"));
}

Routine ServerDataSender::GetABGroup(Profile::ProfileModule* module, std::function<void()> callback) {
    HttpRequest request;
    request.url = GetAddress() + "/getsegmentation";
    auto send = Send(std::move(request));
    const auto reply = co_await send;
    auto profile = ProfileOf(module);
    if (reply.Ok()) {
        auto pack = ReadPack<Profile::ProfileABGroupPack>(reply.BodyText());
        if (pack && profile && pack->ABGroup) profile->AbGroup = *pack->ABGroup;
    } else if (profile) {
        profile->AbGroup = std::string("Offline");
    }
    if (module) {
        module->UpdateABGroup();
        module->Save(Profile::SaveReason::AbGroup);
    }
    if (callback) callback();
}

Routine ServerDataSender::GetServerTimeRoutine(std::function<void(DateTime)> callback) {
    HttpRequest request;
    request.url = worldTimeAddress + "/api/ip";
    auto send = Send(std::move(request));
    const auto reply = co_await send;
    std::optional<DateTime> utc;
    if (reply.Ok()) {
        try {
            const auto j = nlohmann::json::parse(reply.BodyText());
            if (j.is_object() && j.contains("utc_datetime") && j["utc_datetime"].is_string())
                utc = DateTime::TryParseIsoToUtc(j["utc_datetime"].get<std::string>());
        } catch (const std::exception&) {
        }
    }
    if (utc) {
        _lastSyncedServerTime = *utc;
        _lastSyncedServerTimeCpu = ElapsedTime();
        if (callback) callback(*utc);
        co_return;
    }
    DateTime now = _lastSyncedServerTimeCpu == -1 || !_lastSyncedServerTime
                       ? DateTime::Now()
                       : _lastSyncedServerTime->AddMilliseconds(static_cast<double>(ElapsedTime() - _lastSyncedServerTimeCpu));
    if (callback) callback(now);
}

// ---------------------------------------------------------------- uploads

Routine ServerDataSender::NewSaveProfileRoutine(Profile::ProfileModule* module) {
    auto profile = ProfileOf(module);
    if (!profile) co_return;
    auto& times = profile->TimeVariable;
    if (!times) times = Profile::TimeVariableMap{};
    if (!times->count("ServerLastLoginTime")) (*times)["ServerLastLoginTime"] = DateTime::Now();
    auto keep = profile;
    std::function<void(DateTime)> adopt = [keep](DateTime time) {
        if (!keep->TimeVariable) keep->TimeVariable = Profile::TimeVariableMap{};
        (*keep->TimeVariable)["ServerLastLoginTime"] = time;
        if (!keep->TimeVariable->count("ServerJoinTime")) (*keep->TimeVariable)["ServerJoinTime"] = time;
    };
    auto time = GetServerTimeRoutine(std::move(adopt));
    co_await time;
    lastSaveTime = Platform::Time::time();
    profile->Id = AppLifeCycle::App::DeviceUid();
    if (profile->StringVariables && !profile->StringVariables->count("InstallSource") && _installRef &&
        !_installRef->empty())
        (*profile->StringVariables)["InstallSource"] = *_installRef;
    Profile::ProfileDataPack pack(*module);
    auto upload = PostJson(GetAddress() + "/playerprofile", PackText(pack));
    co_await upload;
}

Routine ServerDataSender::SavePurchaseData(Profile::ProfileModule* module) {
    auto profile = ProfileOf(module);
    if (!profile) co_return;
    Profile::ProfilePurchaseDataPack pack;
    pack.ID = AppLifeCycle::App::DeviceUid();
    *pack.Items = profile->ProfilePurchaseDatas;
    auto upload = PostJson(GetAddress() + "/purchasedata", PackText(pack));
    co_await upload;
}

Routine ServerDataSender::SaveSceneData() {
    auto profile = ProfileOf(ProfileModule);
    if (!profile) co_return;
    Profile::ProfileSceneDataPack pack;
    pack.ID = AppLifeCycle::App::DeviceUid();
    *pack.Items = profile->ProfileSceneDatas;
    auto upload = PostJson(GetAddress() + "/scenedata", PackText(pack));
    co_await upload;
}

Routine ServerDataSender::SaveEventData() {
    auto profile = ProfileOf(ProfileModule);
    if (!profile) co_return;
    Profile::ProfileEventDataPack pack;
    pack.ID = AppLifeCycle::App::DeviceUid();
    *pack.Items = profile->ProfileEventDatas;
    auto upload = PostJson(GetAddress() + "/eventdata", PackText(pack));
    co_await upload;
}

Routine ServerDataSender::ClearProfileFromServer() {
    Profile::SaveDataPack pack;
    pack.ID = AppLifeCycle::App::DeviceUid();
    pack.SavedData = std::string(" ");
    auto request = Upload(serverAddress + "/saveData", PackText(pack));
    request.headers.emplace_back("Content-Type", "application/json");
    auto send = Send(std::move(request));
    co_await send;
}

// ---------------------------------------------------------------- whole-profile copies

namespace {

// The read request of "/saveData": the device's pack with nothing saved.
std::string ReadBody() {
    Profile::SaveDataPack pack;
    pack.ID = AppLifeCycle::App::DeviceUid();
    pack.SavedData = std::string();
    return PackText(pack);
}

}  // namespace

Routine ServerDataSender::NewLoadProfileRoutine(Profile::ProfileModule* module,
                                                std::function<void(std::shared_ptr<PlayerProfileV3>)> completion) {
    (void)module;
    auto send = Send(Upload(serverAddress + "/saveData", ReadBody()));
    const auto reply = co_await send;
    std::shared_ptr<PlayerProfileV3> loaded;
    const std::string text = reply.Ok() ? reply.BodyText() : std::string();
    if (!text.empty()) {
        try {
            Profile::SaveDataPack pack;
            Profile::JsonCodec::RecordFromJson(Profile::JsonCodec::Json::parse(text), pack, Profile::JsonCodec::ReadMode::Cloud);
            const std::string saved = StripBackslashes(pack.SavedData.value_or(std::string()));
            if (!saved.empty()) loaded = std::shared_ptr<PlayerProfileV3>(Profile::ProfileSerializer::FromJson(saved));
        } catch (const std::exception& e) {
            Trace(std::string("profile copy not read: ") + e.what());
            loaded.reset();
        }
    }
    if (completion) completion(std::move(loaded));
}

Routine ServerDataSender::SaveProfileJsonRoutine(Profile::ProfileModule* module) {
    auto local = ProfileOf(module);
    auto send = Send(Upload(serverAddress + "/saveData", ReadBody()));
    const auto reply = co_await send;
    bool upload = false;
    const std::string text = reply.Ok() ? reply.BodyText() : std::string();
    if (!text.empty()) {
        std::optional<Profile::SaveDataPack> pack = ReadPack<Profile::SaveDataPack>(text);
        if (!pack) {
            upload = true;
        } else {
            const std::string saved = StripBackslashes(pack->SavedData.value_or(std::string()));
            std::unique_ptr<PlayerProfileV3> server;
            bool unreadable = false;
            if (!saved.empty()) {
                try {
                    server = Profile::ProfileSerializer::FromJson(saved);
                } catch (const std::exception&) {
                    unreadable = true;
                }
            }
            if (unreadable) {
                upload = false;
            } else if (!server) {
                upload = true;
            } else if (local) {
                upload = !local->State || !server->State || local->State->LastMatch3LevelWon >= server->State->LastMatch3LevelWon;
            }
        }
    }
    if (!upload || !local) co_return;
    std::string body;
    try {
        Profile::SaveDataPack wrapper;
        wrapper.ID = AppLifeCycle::App::DeviceUid();
        wrapper.SavedData = Profile::ProfileSerializer::ToJson(*local);
        body = PackText(wrapper);
    } catch (const std::exception& e) {
        Trace(std::string("profile copy not written: ") + e.what());
        co_return;
    }
    auto put = PostJson(serverAddress + "/saveData", std::move(body));
    co_await put;
}

}  // namespace Quillmoor::Server
