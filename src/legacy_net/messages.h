#pragma once
// The legacy protocol's messages: requests, replies, events and errors, each a record of the
// `Message` union (key table in messages.cpp), plus the error union and the nested records.

#include "legacy_net/player_info.h"
#include "legacy_net/service_data.h"
#include "legacy_net/wire/record_codec.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Wexor::Common {

using Quillmoor::Networking::Wire::Bin;
using Quillmoor::Networking::Wire::Bytes;
using Quillmoor::Networking::Wire::LegacyDateTime;
using Quillmoor::Networking::Wire::Str;

inline constexpr const char* kMessageUnionFailure = "Invalid Union data was detected. Type:global::Wexor.Common.Message";
inline constexpr const char* kErrorUnionFailure =
    "Invalid Union data was detected. Type:global::Wexor.Common.BaseErrorMessage";

enum class ErrorCodes : int32_t { UnSet = 0, InvalidPurchase = 1, CantConnectStore = 2 };
enum class Platform : int32_t { Unknown = 0, Ios = 1, Google = 2, Bazaar = 3, Windows = 4 };
// `Nan` stands for the protocol's NAN member, a name the C library reserves as a macro.
enum class Languages : int32_t { Nan = 0, EN = 2, FA = 4 };

class Message {
public:
    virtual ~Message() = default;
    // The union value as MessagePack bytes (nil for a record outside the key table).
    Bytes Serialize() const;
    static Bytes Serialize(const Message* msg);
    // Decodes one union value: no record for an unknown key; throws Wire::DecodeError on bad data.
    static std::shared_ptr<Message> Deserialize(const Bytes& data,
                                                const Quillmoor::Networking::Wire::DecodeLimits& limits = {});

    LEGACY_NO_FIELDS()
};

class BaseErrorMessage : public Message {
public:
    Str Message;
    ErrorCodes Code = ErrorCodes::UnSet;
    LEGACY_FIELDS(Message, Code)
};

// ---- nested records ----

class ClientConfig {
public:
    static constexpr bool kValueRecord = true;
    Str CdnRoot;
    Str ContentVersion;
    Str DataVersion;
    LEGACY_FIELDS(CdnRoot, ContentVersion, DataVersion)
};

class Service {
public:
    static constexpr bool kValueRecord = true;
    Service() = default;
    Service(int64_t id, std::shared_ptr<Wexor::Common::ServiceData::ServiceData> data) : Id(id), Data(std::move(data)) {}
    int64_t Id = 0;
    std::shared_ptr<Wexor::Common::ServiceData::ServiceData> Data;
    LEGACY_FIELDS(Id, Data)
};

class PlayerStateShortInfo {
public:
    int32_t Rating = 0;
    Str Name;
    int32_t Level = 0;
    LEGACY_FIELDS(Rating, Name, Level)
};

class PlayerShortInfo {
public:
    int64_t UserId = 0;
    std::shared_ptr<PlayerStateShortInfo> StateInfo;
    LEGACY_FIELDS(UserId, StateInfo)
};

// ---- messages ----

class AnalyticsEventArgs : public Message {
public:
    Str Key;
    Str Data;
    LEGACY_FIELDS(Key, Data)
};
class AnalyticsEventRes : public Message {
public:
    LEGACY_NO_FIELDS()
};

class AuthorizationError : public BaseErrorMessage {
public:
    LEGACY_BASE_FIELDS_ONLY(BaseErrorMessage)
};
class BanError : public BaseErrorMessage {
public:
    uint64_t Till = 0;
    Str Reason;
    LEGACY_FIELDS_BASE(BaseErrorMessage, Till, Reason)
};
class ErrorMessage : public BaseErrorMessage {
public:
    ErrorMessage() = default;
    explicit ErrorMessage(std::string msg) { Message = std::move(msg); }
    LEGACY_BASE_FIELDS_ONLY(BaseErrorMessage)
};
class MaintenanceError : public BaseErrorMessage {
public:
    uint64_t Till = 0;
    LEGACY_FIELDS_BASE(BaseErrorMessage, Till)
};
class ObsoleteVersionError : public BaseErrorMessage {
public:
    Str UpdateUrl;
    LEGACY_FIELDS_BASE(BaseErrorMessage, UpdateUrl)
};
class ServiceUnavailableMessage : public BaseErrorMessage {
public:
    explicit ServiceUnavailableMessage(Str message) { Message = std::move(message); }

private:
    ServiceUnavailableMessage() = default;
    LEGACY_BASE_FIELDS_ONLY(BaseErrorMessage)
};
class UnknownUserError : public BaseErrorMessage {
public:
    LEGACY_BASE_FIELDS_ONLY(BaseErrorMessage)
};

class EchoArgs : public Message {
public:
    EchoArgs() = default;
    explicit EchoArgs(int32_t data) : Data(data) {}
    int32_t Data = 0;
    LEGACY_FIELDS(Data)
};
class EchoRes : public Message {
public:
    int32_t Data = 0;
    LEGACY_FIELDS(Data)
};

class LinkageCodeRequest : public Message {
public:
    LEGACY_NO_FIELDS()
};
class LinkageCodeRequestRes : public Message {
public:
    Str Code;
    int32_t ValidDuration = 0;
    LEGACY_FIELDS(Code, ValidDuration)
};
class LinkageRequest : public Message {
public:
    Str Code;
    LEGACY_FIELDS(Code)
};
class LinkageRequestRes : public Message {
public:
    int64_t UserId = 0;
    Str AuthKey;
    LEGACY_FIELDS(UserId, AuthKey)
};

class SessionArgs : public Message {
public:
    Str Version;
    Wexor::Common::Platform Platform = Wexor::Common::Platform::Unknown;
    Languages Language = Languages::Nan;
    LEGACY_FIELDS(Version, Platform, Language)
};
class LoginArgs : public SessionArgs {
public:
    int64_t UserId = 0;
    Str AuthKey;
    LEGACY_FIELDS_BASE(SessionArgs, UserId, AuthKey)
};
class LoginRes : public Message {
public:
    ClientConfig Config;
    uint64_t Time = 0;
    Bin State;
    Str Host;
    std::optional<std::vector<Service>> Services;
    Str AbGroup;
    LEGACY_FIELDS(Config, Time, State, Host, Services, AbGroup)
};

class MaintenanceEvent : public Message {
public:
    LEGACY_NO_FIELDS()
};

class PlayerInfoArgs : public Message {
public:
    int64_t User = 0;
    LEGACY_FIELDS(User)
};
class PlayerInfoRes : public Message {
public:
    std::shared_ptr<::PlayerInfo> StateInfo;
    LEGACY_FIELDS(StateInfo)
};
class PlayersShortInfoArgs : public Message {
public:
    std::optional<std::vector<int64_t>> Users;
    LEGACY_FIELDS(Users)
};
class PlayersShortInfoRes : public Message {
public:
    std::optional<std::vector<std::shared_ptr<PlayerShortInfo>>> Players;
    LEGACY_FIELDS(Players)
};

class RegisterArgs : public SessionArgs {
public:
    Str Key;
    Str Sig;
    LEGACY_FIELDS_BASE(SessionArgs, Key, Sig)
};
class RegisterRes : public Message {
public:
    int64_t UserId = 0;
    Str AuthKey;
    LEGACY_FIELDS(UserId, AuthKey)
};

class ServicesEvent : public Message {
public:
    std::optional<std::vector<Service>> Services;
    LEGACY_FIELDS(Services)
};
class SessionDisposeEvent : public Message {
public:
    LEGACY_NO_FIELDS()
};
class SetDeviceArgs : public Message {
public:
    Str Token;
    LEGACY_FIELDS(Token)
};
class SuccessMessage : public Message {
public:
    LEGACY_NO_FIELDS()
};
class EmptyMessage : public Message {
public:
    LEGACY_NO_FIELDS()
};
class FeedBackArgs : public Message {
public:
    Str Category;
    Str Text;
    int32_t Satisfaction = 0;
    LEGACY_FIELDS(Category, Text, Satisfaction)
};
class TapsellValidationRequestArgs : public Message {
public:
    Str SuggestionId;
    Bin RewardData;
    LEGACY_FIELDS(SuggestionId, RewardData)
};
class TapsellValidationRequestRes : public Message {
public:
    bool Valid = false;
    std::optional<Wexor::Common::Service> Service;
    LEGACY_FIELDS(Valid, Service)
};
class ShopItemsArgs : public Message {
public:
    LEGACY_NO_FIELDS()
};
class ShopItem : public Message {
public:
    Str SKU;
    int32_t GemCount = 0;
    int32_t Price = 0;
    Str Description;
    LEGACY_FIELDS(SKU, GemCount, Price, Description)
};
class ShopItemsRes : public Message {
public:
    std::optional<std::vector<std::shared_ptr<ShopItem>>> Items;
    LEGACY_FIELDS(Items)
};
class SyncProfileArgs : public Message {
public:
    Bin Data;
    LEGACY_FIELDS(Data)
};
class SyncProfileRes : public Message {
public:
    LEGACY_NO_FIELDS()
};

}  // namespace Wexor::Common

namespace common::Hello {

class HelloMessageArgs : public Wexor::Common::Message {
public:
    Wexor::Common::Str Message;
    LEGACY_FIELDS(Message)
};
class HelloMessageRes : public Wexor::Common::Message {
public:
    Wexor::Common::Str Message;
    Wexor::Common::LegacyDateTime Time;
    LEGACY_FIELDS(Message, Time)
};

}  // namespace common::Hello

namespace Quillmoor::common::LiveOps {

// A timed live-op event as the protocol carries it; the dialogue is not part of the wire form.
class LiveOpEventData {
public:
    int64_t Id = 0;
    Wexor::Common::Str Name;
    Wexor::Common::Str AssetsKey;
    Wexor::Common::LegacyDateTime InitiateDate;
    Wexor::Common::LegacyDateTime ExpirationDate;
    Platform::TimeSpan Duration;
    std::optional<std::vector<std::pair<std::string, Networking::Wire::LegacyValue>>> ExtraInfo;
    int64_t DownloadSize = -1;
    LEGACY_FIELDS(Id, Name, AssetsKey, InitiateDate, ExpirationDate, Duration, ExtraInfo)
};

class LiveOpArgs : public Wexor::Common::Message {
public:
    LEGACY_NO_FIELDS()
};
class LiveOpRes : public Wexor::Common::Message {
public:
    std::shared_ptr<LiveOpEventData> data;
    LEGACY_FIELDS(data)
};

}  // namespace Quillmoor::common::LiveOps
