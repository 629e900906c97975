#include "legacy_net/messages.h"

namespace Wexor::Common {

namespace Wire = Quillmoor::Networking::Wire;

namespace {

const Wire::UnionTable<BaseErrorMessage>& ErrorTable() {
    static const Wire::UnionTable<BaseErrorMessage> table = [] {
        Wire::UnionTable<BaseErrorMessage> t(kErrorUnionFailure);
        t.Add<AuthorizationError>(0);
        t.Add<BanError>(1);
        t.Add<ErrorMessage>(2);
        t.Add<MaintenanceError>(3);
        t.Add<ObsoleteVersionError>(4);
        t.Add<ServiceUnavailableMessage>(6);
        t.Add<UnknownUserError>(7);
        return t;
    }();
    return table;
}

const Wire::UnionTable<Message>& MessageTable() {
    static const Wire::UnionTable<Message> table = [] {
        Wire::UnionTable<Message> t(kMessageUnionFailure);
        t.Add<AnalyticsEventArgs>(0);
        t.Add<AnalyticsEventRes>(1);
        t.Add<AuthorizationError>(2);
        t.Add<BanError>(3);
        t.Add<EchoArgs>(6);
        t.Add<EchoRes>(7);
        t.AddNested(8, typeid(BaseErrorMessage),
                    [](const Wire::Object& o) -> std::shared_ptr<Message> { return ErrorTable().Read(o); });
        t.Add<LinkageCodeRequest>(9);
        t.Add<LinkageCodeRequestRes>(10);
        t.Add<LinkageRequest>(11);
        t.Add<LinkageRequestRes>(12);
        t.Add<LoginArgs>(13);
        t.Add<LoginRes>(14);
        t.Add<MaintenanceError>(15);
        t.Add<MaintenanceEvent>(16);
        t.Add<ObsoleteVersionError>(17);
        t.Add<PlayerInfoArgs>(21);
        t.Add<PlayerInfoRes>(22);
        t.Add<PlayersShortInfoArgs>(23);
        t.Add<PlayersShortInfoRes>(24);
        t.Add<RegisterArgs>(25);
        t.Add<RegisterRes>(26);
        t.Add<ServicesEvent>(27);
        t.Add<ServiceUnavailableMessage>(28);
        t.Add<SessionArgs>(29);
        t.Add<SessionDisposeEvent>(30);
        t.Add<SetDeviceArgs>(31);
        t.Add<SuccessMessage>(32);
        t.Add<UnknownUserError>(33);
        t.Add<EmptyMessage>(34);
        t.Add<ErrorMessage>(35);
        t.Add<FeedBackArgs>(36);
        t.Add<TapsellValidationRequestArgs>(37);
        t.Add<TapsellValidationRequestRes>(38);
        t.Add<ShopItemsArgs>(39);
        t.Add<ShopItemsRes>(40);
        t.Add<ShopItem>(41);
        t.Add<::common::Hello::HelloMessageArgs>(45);
        t.Add<::common::Hello::HelloMessageRes>(46);
        t.Add<Quillmoor::common::LiveOps::LiveOpArgs>(47);
        t.Add<Quillmoor::common::LiveOps::LiveOpRes>(48);
        t.Add<SyncProfileArgs>(49);
        t.Add<SyncProfileRes>(50);
        return t;
    }();
    return table;
}

}  // namespace

Bytes Message::Serialize() const { return Serialize(this); }

Bytes Message::Serialize(const Message* msg) {
    msgpack::sbuffer sb;
    Wire::Packer pk(sb);
    MessageTable().Write(pk, msg);
    return Wire::ToBytes(sb);
}

std::shared_ptr<Message> Message::Deserialize(const Bytes& data, const Wire::DecodeLimits& limits) {
    auto handle = Wire::Unpack(data.data(), data.size(), limits);
    return MessageTable().Read(handle.get());
}

}  // namespace Wexor::Common

namespace Quillmoor::Networking::Wire {

void Write(Packer& pk, const std::shared_ptr<Wexor::Common::BaseErrorMessage>& v) {
    Wexor::Common::ErrorTable().Write(pk, v.get());
}
void Read(const Object& o, std::shared_ptr<Wexor::Common::BaseErrorMessage>& out) {
    out = Wexor::Common::ErrorTable().Read(o);
}
void Write(Packer& pk, const std::shared_ptr<Wexor::Common::Message>& v) {
    Wexor::Common::MessageTable().Write(pk, v.get());
}
void Read(const Object& o, std::shared_ptr<Wexor::Common::Message>& out) {
    out = Wexor::Common::MessageTable().Read(o);
}

}  // namespace Quillmoor::Networking::Wire
