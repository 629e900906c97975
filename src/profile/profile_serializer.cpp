#include "profile/profile_serializer.h"

#include "profile/json_codec.h"
#include "profile/profile_text.h"
#include "profile/save_checksum.h"
#include "profile/save_codec.h"

#include <atomic>

namespace Quillmoor::Profile {

namespace {

template <class T>
std::unique_ptr<T> ReadAs(const std::vector<std::uint8_t>& bytes) {
    auto handle = Serialization::UnpackLimited(bytes, SaveCodec::SaveLimits());
    const msgpack::object& o = handle.get();
    if (o.type == msgpack::type::NIL) return nullptr;
    auto record = std::make_unique<T>();
    SaveCodec::ReadRecordFields(o, *record);
    return record;
}

}  // namespace

std::vector<std::uint8_t> ProfileSerializer::ToBytes(const PlayerProfileV3* profile) {
    msgpack::sbuffer buffer;
    SaveCodec::Packer pk(buffer);
    if (profile)
        SaveCodec::WriteRecord(pk, *profile);
    else
        pk.pack_nil();
    auto* p = reinterpret_cast<const std::uint8_t*>(buffer.data());
    return std::vector<std::uint8_t>(p, p + buffer.size());
}

std::vector<std::uint8_t> ProfileSerializer::ToSaveFile(const PlayerProfileV3* profile) {
    return SaveChecksum::Seal(ToBytes(profile));
}

std::unique_ptr<PlayerProfile> ProfileSerializer::ReadV0(const std::vector<std::uint8_t>& b) { return ReadAs<PlayerProfile>(b); }
std::unique_ptr<PlayerProfileV1> ProfileSerializer::ReadV1(const std::vector<std::uint8_t>& b) { return ReadAs<PlayerProfileV1>(b); }
std::unique_ptr<PlayerProfileV2> ProfileSerializer::ReadV2(const std::vector<std::uint8_t>& b) { return ReadAs<PlayerProfileV2>(b); }
std::unique_ptr<PlayerProfileV3> ProfileSerializer::ReadV3(const std::vector<std::uint8_t>& b) { return ReadAs<PlayerProfileV3>(b); }

namespace {

std::unique_ptr<PlayerProfileV3> ReadNewestAccepted(const std::vector<std::uint8_t>& bytes, std::string& whyNot) {
    // A nil document fails every reader: there is nothing to repair.
    try {
        if (auto v3 = ProfileSerializer::ReadV3(bytes)) {
            v3->CheckForNull();
            return v3;
        }
        whyNot = "no profile in the file (nil)";
    } catch (const std::exception& e) {
        whyNot = e.what();
    }
    try {
        if (auto v2 = ProfileSerializer::ReadV2(bytes)) {
            v2->CheckForNull();
            auto v3 = std::make_unique<PlayerProfileV3>(*v2);
            v3->CheckForNull();
            return v3;
        }
    } catch (const std::exception&) {
    }
    try {
        if (auto v1 = ProfileSerializer::ReadV1(bytes)) {
            v1->CheckForNull();
            PlayerProfileV2 v2(*v1);
            v2.CheckForNull();
            auto v3 = std::make_unique<PlayerProfileV3>(v2);
            v3->CheckForNull();
            return v3;
        }
    } catch (const std::exception&) {
    }
    try {
        if (auto v0 = ProfileSerializer::ReadV0(bytes)) {
            v0->CheckForNull();
            PlayerProfileV1 v1(*v0);
            v1.CheckForNull();
            PlayerProfileV2 v2(v1);
            v2.CheckForNull();
            auto v3 = std::make_unique<PlayerProfileV3>(v2);
            v3->CheckForNull();
            return v3;
        }
    } catch (const std::exception&) {
    }
    return nullptr;
}

}  // namespace

std::unique_ptr<PlayerProfileV3> ProfileSerializer::DeserializeProfile(const std::vector<std::uint8_t>& bytes,
                                                                       std::string* whyNot) {
    std::string reason;
    std::span<const std::uint8_t> payload;
    if (SaveChecksum::Open(bytes, payload, &reason) == SaveChecksum::Form::Damaged) {
        if (whyNot) *whyNot = std::move(reason);
        return nullptr;
    }
    auto profile = payload.size() == bytes.size() ? ReadNewestAccepted(bytes, reason)
                                                   : ReadNewestAccepted({payload.begin(), payload.end()}, reason);
    if (profile)
        ProfileText::MendUtf8(*profile);
    else if (whyNot)
        *whyNot = std::move(reason);
    return profile;
}

std::string ProfileSerializer::ToJson(const PlayerProfileV3& profile) {
    // Room for a text a little longer than the last one, so that it is written without growing.
    static std::atomic<std::size_t> lastSize{64 * 1024};
    std::string text;
    text.reserve(lastSize.load(std::memory_order_relaxed) + 4096);
    JsonCodec::WriteText(text, profile);
    lastSize.store(text.size(), std::memory_order_relaxed);
    return text;
}

std::unique_ptr<PlayerProfileV3> ProfileSerializer::FromJson(std::string_view text) {
    auto json = JsonCodec::Json::parse(text.begin(), text.end());
    if (json.is_null()) return nullptr;
    auto profile = std::make_unique<PlayerProfileV3>();
    JsonCodec::RecordFromJson(json, *profile);
    return profile;
}

}  // namespace Quillmoor::Profile
