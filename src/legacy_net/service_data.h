#pragma once
// Service-data records: small server-side results attached to a player. They travel in the
// union form (key table in service_data.cpp) inside protocol messages and in the profile's save.

#include "legacy_net/wire/record_codec.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Wexor::Common::ServiceData {

using Quillmoor::Networking::Wire::Bin;
using Quillmoor::Networking::Wire::Bytes;
using Quillmoor::Networking::Wire::LegacyDateTime;
using Quillmoor::Networking::Wire::Str;

class IServiceDataVisitor;

inline constexpr const char* kServiceDataUnionFailure =
    "Invalid Union data was detected. Type:global::Wexor.Common.ServiceData.ServiceData";

class ServiceData {
public:
    virtual ~ServiceData() = default;
    virtual void Visit(IServiceDataVisitor& visitor) = 0;

    // The union value as MessagePack bytes.
    Bytes Serialize() const;
    static Bytes Serialize(const ServiceData* msg);
    // Decodes one union value; no record for an unknown key; throws Wire::DecodeError otherwise.
    static std::shared_ptr<ServiceData> Deserialize(const Bytes& data);

    LEGACY_NO_FIELDS()
};

class ClanServiceData final : public ServiceData {
public:
    int64_t ClanId = 0;
    bool ClanCreation = false;
    void Visit(IServiceDataVisitor& visitor) override;
    LEGACY_FIELDS(ClanId, ClanCreation)
};

class CreateDonateServiceData final : public ServiceData {
public:
    CreateDonateServiceData(Str itemId, Str postUuid, int64_t requesterId)
        : ItemId_(std::move(itemId)), PostUuid_(std::move(postUuid)), RequesterId_(requesterId) {}
    const Str& ItemId() const { return ItemId_; }
    const Str& PostUuid() const { return PostUuid_; }
    int64_t RequesterId() const { return RequesterId_; }
    void Visit(IServiceDataVisitor& visitor) override;

private:
    CreateDonateServiceData() = default;
    Str ItemId_;
    Str PostUuid_;
    int64_t RequesterId_ = 0;
    LEGACY_FIELDS(ItemId_, PostUuid_, RequesterId_)
};

class DonationBonusServiceData final : public ServiceData {
public:
    Str ItemId;
    bool Success = false;
    int64_t ClanId = 0;
    void Visit(IServiceDataVisitor& visitor) override;
    LEGACY_FIELDS(ItemId, Success, ClanId)
};

class DonationRequestCreatedServiceData final : public ServiceData {
public:
    DonationRequestCreatedServiceData(Str itemId, uint32_t count, int64_t clanId, LegacyDateTime availableTill)
        : ItemId_(std::move(itemId)), Count_(count), ClanId_(clanId), AvailableTill_(availableTill) {}
    const Str& ItemId() const { return ItemId_; }
    uint32_t Count() const { return Count_; }
    int64_t ClanId() const { return ClanId_; }
    LegacyDateTime AvailableTill() const { return AvailableTill_; }
    void Visit(IServiceDataVisitor& visitor) override;

private:
    DonationRequestCreatedServiceData() = default;
    Str ItemId_;
    uint32_t Count_ = 0;
    int64_t ClanId_ = 0;
    LegacyDateTime AvailableTill_;
    LEGACY_FIELDS(ItemId_, Count_, ClanId_, AvailableTill_)
};

class DonationRequestServiceData final : public ServiceData {
public:
    DonationRequestServiceData(Str itemId, uint32_t count) : ItemId_(std::move(itemId)), Count_(count) {}
    const Str& ItemId() const { return ItemId_; }
    uint32_t Count() const { return Count_; }
    void Visit(IServiceDataVisitor& visitor) override;

private:
    DonationRequestServiceData() = default;
    Str ItemId_;
    uint32_t Count_ = 0;
    LEGACY_FIELDS(ItemId_, Count_)
};

class DonationServiceData final : public ServiceData {
public:
    explicit DonationServiceData(Str itemId) : ItemId_(std::move(itemId)) {}
    const Str& ItemId() const { return ItemId_; }
    void Visit(IServiceDataVisitor& visitor) override;

private:
    DonationServiceData() = default;
    Str ItemId_;
    LEGACY_FIELDS(ItemId_)
};

class OutOfDateReplaysData final : public ServiceData {
public:
    explicit OutOfDateReplaysData(std::optional<std::vector<int64_t>> replayIds) : ReplayIds_(std::move(replayIds)) {}
    const std::optional<std::vector<int64_t>>& ReplayIds() const { return ReplayIds_; }
    void Visit(IServiceDataVisitor& visitor) override;

private:
    OutOfDateReplaysData() = default;
    std::optional<std::vector<int64_t>> ReplayIds_;
    LEGACY_FIELDS(ReplayIds_)
};

class RedirectServiceData final : public ServiceData {
public:
    RedirectServiceData(int64_t reciverId, std::shared_ptr<Wexor::Common::ServiceData::ServiceData> serviceData)
        : RecieverId_(reciverId), ServiceData_(std::move(serviceData)) {}
    int64_t RecieverId() const { return RecieverId_; }
    const std::shared_ptr<Wexor::Common::ServiceData::ServiceData>& ServiceData() const { return ServiceData_; }
    void Visit(IServiceDataVisitor& visitor) override;

private:
    RedirectServiceData() = default;
    int64_t RecieverId_ = 0;
    std::shared_ptr<Wexor::Common::ServiceData::ServiceData> ServiceData_;
    LEGACY_FIELDS(RecieverId_, ServiceData_)
};

class ReferralApprovalServiceData final : public ServiceData {
public:
    int64_t ReferredId = 0;
    Str DeviceId;
    Str Name;
    void Visit(IServiceDataVisitor& visitor) override;
    LEGACY_FIELDS(ReferredId, DeviceId, Name)
};

class ReferralApprovedServiceData final : public ServiceData {
public:
    int64_t ReferralId = 0;
    void Visit(IServiceDataVisitor& visitor) override;
    LEGACY_FIELDS(ReferralId)
};

// The purchase behind a referral reward: [ProductId, OrderId].
class ReferralPurchaseData {
public:
    Str ProductId;
    Str OrderId;
    LEGACY_FIELDS(ProductId, OrderId)
};

class ReferralPurchaseRewardServiceData final : public ServiceData {
public:
    int64_t ReferredId = 0;
    std::shared_ptr<ReferralPurchaseData> PaymentData;
    void Visit(IServiceDataVisitor& visitor) override;
    LEGACY_FIELDS(ReferredId, PaymentData)
};

class ReferralRejectedServiceData final : public ServiceData {
public:
    int64_t ReferralId = 0;
    void Visit(IServiceDataVisitor& visitor) override;
    LEGACY_FIELDS(ReferralId)
};

class ReferrerLevelUpRewardServiceData final : public ServiceData {
public:
    int64_t ReferredId = 0;
    uint32_t Level = 0;
    Str Name;
    void Visit(IServiceDataVisitor& visitor) override;
    LEGACY_FIELDS(ReferredId, Level, Name)
};

class TournamentEndServiceData final : public ServiceData {
public:
    int32_t Place = 0;
    void Visit(IServiceDataVisitor& visitor) override;
    LEGACY_FIELDS(Place)
};

class TournamentStartServiceData final : public ServiceData {
public:
    int64_t Id = 0;
    void Visit(IServiceDataVisitor& visitor) override;
    LEGACY_FIELDS(Id)
};

class VideoAdServiceData final : public ServiceData {
public:
    Str SuggestionId;
    Bin RewardData;
    void Visit(IServiceDataVisitor& visitor) override;
    LEGACY_FIELDS(SuggestionId, RewardData)
};

class IServiceDataVisitor {
public:
    virtual ~IServiceDataVisitor() = default;
    virtual void Visit(DonationRequestCreatedServiceData& data) = 0;
    virtual void Visit(DonationServiceData& data) = 0;
    virtual void Visit(DonationBonusServiceData& data) = 0;
    virtual void Visit(ReferralApprovalServiceData& data) = 0;
    virtual void Visit(ReferralApprovedServiceData& data) = 0;
    virtual void Visit(ReferralRejectedServiceData& data) = 0;
    virtual void Visit(TournamentStartServiceData& data) = 0;
    virtual void Visit(TournamentEndServiceData& data) = 0;
    virtual void Visit(ClanServiceData& data) = 0;
    virtual void Visit(ReferralPurchaseRewardServiceData& data) = 0;
    virtual void Visit(ReferrerLevelUpRewardServiceData& data) = 0;
    virtual void Visit(RedirectServiceData& data) = 0;
    virtual void Visit(CreateDonateServiceData& data) = 0;
    virtual void Visit(DonationRequestServiceData& data) = 0;
    virtual void Visit(OutOfDateReplaysData& data) = 0;
    virtual void Visit(VideoAdServiceData& data) = 0;
};

}  // namespace Wexor::Common::ServiceData

namespace Quillmoor::Networking::Wire {
// The profile's list of service data, in union form (its save format).
void WriteServiceDataList(Packer& pk,
                          const std::optional<std::vector<std::shared_ptr<Wexor::Common::ServiceData::ServiceData>>>& list);
void ReadServiceDataList(const Object& o,
                         std::optional<std::vector<std::shared_ptr<Wexor::Common::ServiceData::ServiceData>>>& list);
}  // namespace Quillmoor::Networking::Wire
