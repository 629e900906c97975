#include "legacy_net/service_data.h"

namespace Wexor::Common::ServiceData {

namespace Wire = Quillmoor::Networking::Wire;

namespace {
const Wire::UnionTable<ServiceData>& Table() {
    static const Wire::UnionTable<ServiceData> table = [] {
        Wire::UnionTable<ServiceData> t(kServiceDataUnionFailure);
        t.Add<ClanServiceData>(1);
        t.Add<CreateDonateServiceData>(2);
        t.Add<DonationBonusServiceData>(3);
        t.Add<DonationRequestCreatedServiceData>(4);
        t.Add<DonationRequestServiceData>(5);
        t.Add<DonationServiceData>(6);
        t.Add<OutOfDateReplaysData>(7);
        t.Add<RedirectServiceData>(9);
        t.Add<ReferralApprovalServiceData>(10);
        t.Add<ReferralApprovedServiceData>(11);
        t.Add<ReferralPurchaseRewardServiceData>(12);
        t.Add<ReferralRejectedServiceData>(13);
        t.Add<ReferrerLevelUpRewardServiceData>(14);
        t.Add<TournamentEndServiceData>(15);
        t.Add<TournamentStartServiceData>(16);
        t.Add<VideoAdServiceData>(17);
        return t;
    }();
    return table;
}
}  // namespace

Bytes ServiceData::Serialize() const { return Serialize(this); }

Bytes ServiceData::Serialize(const ServiceData* msg) {
    msgpack::sbuffer sb;
    Wire::Packer pk(sb);
    Table().Write(pk, msg);
    return Wire::ToBytes(sb);
}

std::shared_ptr<ServiceData> ServiceData::Deserialize(const Bytes& data) {
    auto handle = Wire::Unpack(data.data(), data.size());
    return Table().Read(handle.get());
}

void ClanServiceData::Visit(IServiceDataVisitor& v) { v.Visit(*this); }
void CreateDonateServiceData::Visit(IServiceDataVisitor& v) { v.Visit(*this); }
void DonationBonusServiceData::Visit(IServiceDataVisitor& v) { v.Visit(*this); }
void DonationRequestCreatedServiceData::Visit(IServiceDataVisitor& v) { v.Visit(*this); }
void DonationRequestServiceData::Visit(IServiceDataVisitor& v) { v.Visit(*this); }
void DonationServiceData::Visit(IServiceDataVisitor& v) { v.Visit(*this); }
void OutOfDateReplaysData::Visit(IServiceDataVisitor& v) { v.Visit(*this); }
void RedirectServiceData::Visit(IServiceDataVisitor& v) { v.Visit(*this); }
void ReferralApprovalServiceData::Visit(IServiceDataVisitor& v) { v.Visit(*this); }
void ReferralApprovedServiceData::Visit(IServiceDataVisitor& v) { v.Visit(*this); }
void ReferralPurchaseRewardServiceData::Visit(IServiceDataVisitor& v) { v.Visit(*this); }
void ReferralRejectedServiceData::Visit(IServiceDataVisitor& v) { v.Visit(*this); }
void ReferrerLevelUpRewardServiceData::Visit(IServiceDataVisitor& v) { v.Visit(*this); }
void TournamentEndServiceData::Visit(IServiceDataVisitor& v) { v.Visit(*this); }
void TournamentStartServiceData::Visit(IServiceDataVisitor& v) { v.Visit(*this); }
void VideoAdServiceData::Visit(IServiceDataVisitor& v) { v.Visit(*this); }

}  // namespace Wexor::Common::ServiceData

namespace Quillmoor::Networking::Wire {

using Wexor::Common::ServiceData::ServiceData;

void Write(Packer& pk, const std::shared_ptr<ServiceData>& v) { Wexor::Common::ServiceData::Table().Write(pk, v.get()); }
void Read(const Object& o, std::shared_ptr<ServiceData>& out) { out = Wexor::Common::ServiceData::Table().Read(o); }

void WriteServiceDataList(Packer& pk, const std::optional<std::vector<std::shared_ptr<ServiceData>>>& list) {
    Write(pk, list);
}
void ReadServiceDataList(const Object& o, std::optional<std::vector<std::shared_ptr<ServiceData>>>& list) {
    Read(o, list);
}

}  // namespace Quillmoor::Networking::Wire
