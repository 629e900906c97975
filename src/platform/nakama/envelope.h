#pragma once
// The realtime protocol's JSON envelope: {"cid":"<decimal>", "<message name>": {...}}. Replies
// echo the request's cid, pushes carry none, and a reply with only a cid is an empty answer.
// Chat, matchmaker and match messages use the same envelope; they add names, not codecs.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace Quillmoor::Platform::Nakama {

struct Envelope {
    std::string cid;   // empty for pushes (and for requests sent without one)
    std::string name;  // the message member; empty for a bare reply
    nlohmann::json body = nlohmann::json::object();
};

std::string EncodeEnvelope(const Envelope& envelope);
// Nothing, with the reason, for a frame that is not one envelope: not JSON, not an object, too
// deeply nested, a cid that is not a decimal string, or more than one message member.
std::optional<Envelope> DecodeEnvelope(std::string_view frame, std::string* error = nullptr);

}  // namespace Quillmoor::Platform::Nakama
