/*
 * Turns an Envelope into one JSON text frame and back. Encoding trusts its input and simply leaves
 * out empty parts, while decoding checks the frame step by step and stops at the first fault,
 * giving the reason through an optional out-parameter. The two are not fully symmetric: an empty
 * Envelope encodes to "{}", which decoding refuses.
 */
#include "platform/nakama/envelope.h"

#include "platform/nakama/api_types.h"

namespace Quillmoor::Platform::Nakama {

namespace {
bool Fail(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}
}  // namespace

std::string EncodeEnvelope(const Envelope& envelope) {
    nlohmann::json out = nlohmann::json::object();
    if (!envelope.cid.empty()) out["cid"] = envelope.cid;
    // The body travels under the name, so with an empty name it is dropped, even if it was filled.
    if (!envelope.name.empty()) out[envelope.name] = envelope.body;
    return out.dump();
}

std::optional<Envelope> DecodeEnvelope(std::string_view frame, std::string* error) {
    // Runs on the raw text, before the parser builds a nested value from it.
    if (!ApiCodec::WithinDepth(frame)) {
        Fail(error, "the frame nests too deeply");
        return std::nullopt;
    }
    // With exceptions turned off, bad JSON comes back as a discarded value, which the next test
    // catches.
    auto json = nlohmann::json::parse(frame, nullptr, false);
    if (json.is_discarded()) {
        Fail(error, "the frame is not JSON");
        return std::nullopt;
    }
    if (!json.is_object()) {
        Fail(error, "the frame is not a JSON object");
        return std::nullopt;
    }
    Envelope e;
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (it.key() == "cid") {
            if (!it->is_string()) {
                Fail(error, "the cid is not a string");
                return std::nullopt;
            }
            e.cid = it->get<std::string>();
            // An absent cid is fine, but one that is present needs 1 to 20 digits. It stays text,
            // so "007" keeps its zeros.
            bool digits = !e.cid.empty() && e.cid.size() <= 20;
            for (char c : e.cid) digits = digits && c >= '0' && c <= '9';
            if (!digits) {
                Fail(error, "the cid is not a decimal number");
                return std::nullopt;
            }
            continue;
        }
        if (!e.name.empty()) {
            Fail(error, "the frame holds more than one message");
            return std::nullopt;
        }
        e.name = it.key();
        e.body = std::move(*it);
    }
    if (e.name.empty() && e.cid.empty()) {
        Fail(error, "the frame holds no message");
        return std::nullopt;
    }
    return e;
}

}  // namespace Quillmoor::Platform::Nakama
