#include "legacy_net/server_proxy_stub.h"

#include "legacy_net/messages.h"

#include <openssl/rand.h>

#include <chrono>
#include <random>
#include <stdexcept>

namespace Quillmoor::Networking {

using namespace Wexor::Common;
namespace LiveOps = Quillmoor::common::LiveOps;

namespace {

std::int64_t SystemUtcTicks() {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    return Wire::LegacyDateTime::UnixEpochTicks +
           std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>(since).count();
}

bool LooksLikeProfile(const std::vector<std::uint8_t>& data) {
    try {
        auto handle = Wire::Unpack(data.data(), data.size());
        return handle.get().type == msgpack::type::ARRAY;
    } catch (const Wire::DecodeError&) {
        return false;
    }
}

}  // namespace

ServerProxyStub::ServerProxyStub(Clock utcNowTicks, ProfileDecoder profileDecoder)
    : now_(utcNowTicks ? std::move(utcNowTicks) : Clock(SystemUtcTicks)),
      profileDecoder_(profileDecoder ? std::move(profileDecoder) : ProfileDecoder(LooksLikeProfile)) {}

std::string ServerProxyStub::NewGuid() {
    unsigned char b[16];
    if (RAND_bytes(b, sizeof b) != 1) throw std::runtime_error("no secure random source");
    b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
    static const char* hex = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) s += '-';
        s += hex[b[i] >> 4];
        s += hex[b[i] & 15];
    }
    return s;
}

void ServerProxyStub::Connect(const ConnectionInfo&, std::function<void()> onSuccess, ErrorCallback) {
    if (onSuccess) onSuccess();
}

void ServerProxyStub::Register(const RegisterArgs&, SuccessCallback<RegisterRes> onSuccess, ErrorCallback) {
    auto res = std::make_shared<RegisterRes>();
    res->UserId = 0;
    res->AuthKey = NewGuid();
    if (onSuccess) onSuccess(std::move(res));
}

void ServerProxyStub::Login(const LoginArgs& loginArgs, SuccessCallback<LoginRes> onSuccess, ErrorCallback onError) {
    if (loginArgs.AuthKey && !loginArgs.AuthKey->empty()) {
        auto res = std::make_shared<LoginRes>();
        res->AbGroup = "Group_A";
        if (onSuccess) onSuccess(std::move(res));
        return;
    }
    if (onError) onError(std::make_shared<ErrorMessage>("Failed to Login!"));
}

void ServerProxyStub::GetLiveOps(const LiveOps::LiveOpArgs&, SuccessCallback<LiveOps::LiveOpRes> onSuccess,
                                 ErrorCallback) {
    constexpr std::int64_t hour = Platform::TimeSpan::TicksPerHour;
    auto now = now_();
    auto data = std::make_shared<LiveOps::LiveOpEventData>();
    data->Id = 9;
    data->Name = "Kashan";
    data->AssetsKey = "Event_11";
    data->InitiateDate = Wire::LegacyDateTime{now - hour};
    data->ExpirationDate = Wire::LegacyDateTime{now + hour};
    data->ExtraInfo.emplace();
    data->ExtraInfo->emplace_back("TutorialStepStarted", Wire::LegacyValue(int32_t{128}));
    auto res = std::make_shared<LiveOps::LiveOpRes>();
    res->data = std::move(data);
    if (onSuccess) onSuccess(std::move(res));
}

void ServerProxyStub::SyncProfile(const SyncProfileArgs& args, SuccessCallback<SyncProfileRes> onSuccess,
                                  ErrorCallback onError) {
    bool decoded = false;
    try {
        decoded = args.Data && profileDecoder_(*args.Data);
    } catch (const std::exception&) {
        decoded = false;
    }
    if (decoded) {
        if (onSuccess) onSuccess(std::make_shared<SyncProfileRes>());
        return;
    }
    if (onError) onError(std::make_shared<ErrorMessage>("Could not deserialize Profile"));
}

}  // namespace Quillmoor::Networking
