/*
 * Turns the update record's JSON text into typed releases and decides from the first of them
 * whether the player must be told to update. ParseUpdateData filters blank, too deep and
 * unreadable text, then hands each release object to ReadRelease, which fetches members through
 * small helpers that check type as they read. A wrong type ends the whole parse by exception, so a
 * caller never gets a half-read record. Evaluate takes the parsed data and keeps no state between
 * calls.
 */
#include "server/app_update/nakama_app_update.h"

#include <cctype>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/util/json_depth.h"

namespace Brassloft::Kettlerun::AppUpdate {

using Json = nlohmann::json;

namespace {

// The empty string counts as blank. The loop variable is unsigned because isspace has undefined
// behaviour for negative char values, which UTF-8 bytes can be.
bool IsBlankText(std::string_view s) {
    for (unsigned char c : s)
        if (!std::isspace(c)) return false;
    return true;
}

// Never returns, so code after a type check can use the value as the checked type.
[[noreturn]] void Mistyped(const char* member) {
    throw std::runtime_error(std::string("update record: '") + member + "' has the wrong type");
}

// Null counts as absent, as the usual JSON readers do.
const Json* Member(const Json& object, const char* name) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) return nullptr;
    // Points into the parsed document, so it is valid only while that document lives; the readers
    // below copy out what they keep.
    return &*it;
}

std::string Text(const Json& object, const char* name) {
    const Json* v = Member(object, name);
    if (!v) return {};
    if (!v->is_string()) Mistyped(name);
    return v->get<std::string>();
}

// Unlike Text, this keeps an absent member apart from an empty string.
std::optional<std::string> OptionalText(const Json& object, const char* name) {
    const Json* v = Member(object, name);
    if (!v) return std::nullopt;
    if (!v->is_string()) Mistyped(name);
    return v->get<std::string>();
}

const Json* Array(const Json& object, const char* name) {
    const Json* v = Member(object, name);
    if (v && !v->is_array()) Mistyped(name);
    return v;
}

// Needed before members are looked up: find on a JSON value that is not an object just reports
// "not found", so a stray number in a list would otherwise read as an empty record.
const Json& Object(const Json& v, const char* what) {
    if (!v.is_object()) Mistyped(what);
    return v;
}

ReleaseInfo ReadRelease(const Json& j) {
    ReleaseInfo r;
    if (const Json* f = Member(j, "isForceUpdate")) {
        if (!f->is_boolean()) Mistyped("isForceUpdate");
        r.isForceUpdate = f->get<bool>();
    }
    r.version = OptionalText(j, "version");
    if (const Json* b = Member(j, "buildVersion")) {
        // A number written as 12.0 or "12" is refused here; an absent member leaves the build at
        // 0.
        if (!b->is_number_integer()) Mistyped("buildVersion");
        // Read wide first, so 2147483648 is refused instead of being narrowed to a negative int.
        const auto v = b->get<long long>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            Mistyped("buildVersion");
        r.buildVersion = static_cast<int>(v);
    }
    if (const Json* urls = Array(j, "downloadUrls")) {
        for (const Json& u : *urls) {
            const Json& o = Object(u, "downloadUrls");
            r.downloadUrls.push_back({Text(o, "url"), Text(o, "sourceName"), Text(o, "imageBtnUrl")});
        }
    }
    r.releaseNote = OptionalText(j, "releaseNote");
    return r;
}

}  // namespace

std::optional<UpdateData> ParseUpdateData(std::string_view text) {
    if (IsBlankText(text)) return std::nullopt;
    // Runs before the parse, so over-deep text is refused before a document tree is built from it.
    if (!Quillmoor::Platform::JsonNestsWithin(text, 64))
        throw std::runtime_error("update record nests too deeply");
    // The last argument turns off the parser's own exceptions; bad text comes back as a discarded
    // value and leaves as the same runtime_error as the other failures.
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded()) throw std::runtime_error("update record is not JSON");
    if (!j.is_object()) return std::nullopt;
    UpdateData data;
    if (const Json* sources = Array(j, "sourceUpdateUrls")) {
        for (const Json& s : *sources) {
            if (!s.is_string()) Mistyped("sourceUpdateUrls");
            data.sourceUpdateUrls.push_back(s.get<std::string>());
        }
    }
    if (const Json* releases = Array(j, "releases"))
        for (const Json& r : *releases) data.releases.push_back(ReadRelease(Object(r, "releases")));
    return data;
}

std::optional<UpdateResult> NakamaAppUpdateEvaluator::Evaluate(const std::optional<UpdateData>& data,
                                                               std::string_view currentVersion,
                                                               int currentBuild, bool compareBuildNumber) {
    if (!data || data->releases.empty()) return std::nullopt;
    const ReleaseInfo& latest = data->releases.front();
    // Without a version text there is no notice, even if the release is forced or has a higher
    // build.
    if (!latest.version || latest.version->empty()) return std::nullopt;
    // With version "1.4.0" on both sides, installed build 40 and record build 42, the answer is
    // yes only if compareBuildNumber is set. Equal builds, or a record without a build (0), give
    // no notice.
    const bool needed =
        *latest.version != currentVersion || (compareBuildNumber && currentBuild < latest.buildVersion);
    if (!needed) return std::nullopt;
    return UpdateResult{latest.isForceUpdate, latest};
}

}  // namespace Brassloft::Kettlerun::AppUpdate
