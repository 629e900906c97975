#pragma once
// Player-info records of the legacy server framework, the prize-code records, plain shared
// records, the logger channel filter, the integer-to-text encoder and the declared interfaces.

#include "legacy_net/service_data.h"
#include "legacy_net/wire/record_codec.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// ---- player-info records (global namespace, like the server framework's) ----

class NameLevelPair {
public:
    NameLevelPair() = default;
    NameLevelPair(Quillmoor::Networking::Wire::Str name, uint32_t level) : Name(std::move(name)), Level(level) {}
    Quillmoor::Networking::Wire::Str Name;
    uint32_t Level = 0;
    LEGACY_FIELDS(Name, Level)
};

class PlayerInfo {
public:
    Quillmoor::Networking::Wire::Str Name;
    int64_t Rating = 0;
    int64_t MaxRating = 0;
    uint32_t Level = 0;
    bool CanBeClanMember = false;
    uint32_t Wins = 0;
    uint32_t DominatedWins = 0;
    std::shared_ptr<NameLevelPair> HeroNameLevel;
    std::optional<std::vector<std::shared_ptr<NameLevelPair>>> DeckCardsNameLevelPair;
    Quillmoor::Networking::Wire::Str CurrentFavoriteCard;
    int32_t CardsFound = 0;
    int64_t UserId = 0;
    uint32_t UserArena = 0;
    std::optional<std::vector<std::pair<int64_t, int64_t>>> ClanDonationTable;
    LEGACY_FIELDS(Name, Rating, MaxRating, Level, CanBeClanMember, Wins, DominatedWins, HeroNameLevel,
                  DeckCardsNameLevelPair, CurrentFavoriteCard, CardsFound, UserId, UserArena, ClanDonationTable)
};

class PlayerDeckInfo {
public:
    std::optional<std::vector<Quillmoor::Networking::Wire::Str>> Deck;
    Quillmoor::Networking::Wire::Str Hero;
    LEGACY_FIELDS(Deck, Hero)
};

class PlayerChestInfo {
public:
    Quillmoor::Networking::Wire::Str Type;
    bool Unlocking = false;
    bool Unlocked = false;
    uint64_t TimeRemained = 0;
    LEGACY_FIELDS(Type, Unlocking, Unlocked, TimeRemained)
};

class PlayerStarChestInfo {
public:
    int32_t Count = 0;
    int64_t Stars = 0;
    uint64_t RemainingTime = 0;
    uint64_t NextCounterStartTime = 0;
    LEGACY_FIELDS(Count, Stars, RemainingTime, NextCounterStartTime)
};

enum class UserStatus : uint8_t { User = 0, Developer = 1, Cheater = 2, Admin = 3 };

class PlayerDetails {
public:
    UserStatus Status = UserStatus::User;
    LEGACY_FIELDS(Status)
};

// ---- prize-code web request ----

class PrizeRequestPack {
public:
    std::string PrizeCode;
    // The request path of the prize-code web request.
    std::string Path() const { return "/v1/award/validate/" + PrizeCode; }
};

class PrizeResponsePack {
public:
    // One reward; mirrors the economy's product earning (currency value, amount) until the
    // economy's record can be used here.
    struct Earning {
        int32_t CurrencyToGet = 0;
        uint32_t AmountToGet = 0;
    };
    std::vector<Earning> Earnings;
    // Reads the reply body; no value when it is not such a JSON object.
    static std::optional<PrizeResponsePack> FromJson(std::string_view json);
};

namespace Wexor::Common {

using Quillmoor::Networking::Wire::Str;

// ---- plain records without a wire form ----

class AnalyticModel {
public:
    Str Key;
    int64_t UserId = 0;
    Str Value;
};

class IntroMessage {
public:
    Str Title;
    Str Message;
    int32_t Duration = 0;
};

class EntrypointMessage {
public:
    bool SSL = false;
    Str Entrypoint;
    std::shared_ptr<Wexor::Common::IntroMessage> IntroMessage;
};

class ObsoleteMessge {
public:
    Str Message;
    Str UpdateUrl;
};

class MaintenanceMessage {
public:
    Str Message;
    Quillmoor::Platform::TimeSpan Till;
    Quillmoor::Platform::TimeSpan SpentTime;
};

// Base-36 text form of an id. An encoding only: it protects nothing.
class BaseEncryption {
public:
    // Defined from minus Offset up to the largest value that does not overflow with the offset;
    // other inputs throw std::out_of_range.
    static std::string Encode(int64_t input);
    // -1 for a character outside the alphabet or a value too large for 64 bits.
    static int64_t Decode(std::string_view input);
    static constexpr int64_t Offset = 1'500'450'271;

private:
    static constexpr std::string_view Alphabet = "v63tgsi25qc049plhr7afjzuyxb1medknow8";
};

}  // namespace Wexor::Common

namespace Wexor::Common::Logging {

class ILogger {
public:
    virtual ~ILogger() = default;
    virtual void Message(const std::string& channel, const std::string& format,
                         const std::vector<std::string>& args) = 0;
    virtual void Error(const std::string& channel, const std::string& format,
                       const std::vector<std::string>& args) = 0;
    virtual void Warning(const std::string& channel, const std::string& format,
                         const std::vector<std::string>& args) = 0;
};

class LoggerBase : public ILogger {
public:
    void IncludeChannels(const std::vector<std::string>& channels) {
        m_IncludeChannels.insert(channels.begin(), channels.end());
    }
    void ExcludeChannels(const std::vector<std::string>& channels) {
        m_ExcludeChannels.insert(channels.begin(), channels.end());
    }
    bool IsChannelOpen(const std::string& channel) const {
        return (m_IncludeChannels.empty() || m_IncludeChannels.count(channel) != 0) &&
               m_ExcludeChannels.count(channel) == 0;
    }

protected:
    std::set<std::string> m_IncludeChannels;
    std::set<std::string> m_ExcludeChannels;
};

}  // namespace Wexor::Common::Logging

namespace Wexor::Common::Core {

class MatchMakeSetting {
public:
    int32_t RatingMin = 0;
    int32_t RatingMax = 0;
};

// Server-side game logic of the framework: declared, implemented by no one in the game.
using ServiceCallDelegate =
    std::function<void(const std::string& serviceName, std::shared_ptr<Wexor::Common::ServiceData::ServiceData> data)>;

class IPlayerState {
public:
    virtual ~IPlayerState() = default;
    virtual void Exec(uint64_t time, const std::vector<uint8_t>& cmd, bool allowServerCommands, uint32_t randomState) = 0;
    virtual void AddServiceResult(int64_t id, std::shared_ptr<Wexor::Common::ServiceData::ServiceData> data) = 0;
    virtual std::shared_ptr<::PlayerInfo> GetPlayerInfo() = 0;
    virtual void SetServiceConsumed(std::function<void(int64_t)> handler) = 0;
    virtual void SetServiceCalled(ServiceCallDelegate handler) = 0;
    virtual void SetReportEvent(std::function<void(const std::string&, const Quillmoor::Networking::Wire::LegacyValue&)> handler) = 0;
    virtual std::vector<uint8_t> Serialize() = 0;
    virtual void ForcePerformServices() = 0;
    virtual bool IsNewTimeValid(uint64_t timeStamp, uint64_t realTime) = 0;
};

class IGameLogic {
public:
    virtual ~IGameLogic() = default;
    virtual std::shared_ptr<IPlayerState> InitState(int64_t userId, uint64_t time) = 0;
    virtual std::shared_ptr<IPlayerState> RestoreState(int64_t userId, const std::vector<uint8_t>& data) = 0;
    virtual std::shared_ptr<IPlayerState> MigrateState(int64_t userId, const std::vector<uint8_t>& data) = 0;
};

class ISession {
public:
    virtual ~ISession() = default;
    virtual int64_t UserId() const = 0;
};

}  // namespace Wexor::Common::Core

namespace Wexor::Common::Logic {

template <class TResult>
class ILogicVersion {
public:
    virtual ~ILogicVersion() = default;
    virtual TResult Resolve() = 0;
    virtual void SetLogger(std::shared_ptr<Wexor::Common::Logging::ILogger> logger) = 0;
};

}  // namespace Wexor::Common::Logic
