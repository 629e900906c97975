/*
 * Turns JSON text into a MarketScript and hands its steps out one at a time. Parse() walks the
 * root keys: "device" and "dialog" set plain fields, while a key found in Results() becomes a list
 * built by ReadStep(). Input is checked strictly, so an unknown key, a wrong type or an
 * out-of-range value ends the parse with a MarketScriptError that names the place. Next() consumes
 * the lists, so a parsed script changes as it is used.
 */
#include "platform/market/market_script.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace Quillmoor::Platform {

using nlohmann::json;

namespace {

[[noreturn]] void Bad(const std::string& where, const std::string& what) { throw MarketScriptError(where + ": " + what); }

// Callers check that `j` is an object first, because the loop relies on it.key().
void CheckKeys(const json& j, std::initializer_list<const char*> allowed, const std::string& where) {
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::none_of(allowed.begin(), allowed.end(), [&](const char* k) { return it.key() == k; }))
            Bad(where, "unknown key \"" + it.key() + "\"");
}

// An absent key gives an empty text, but a key that is present with null or a number is an error.
std::string Text(const json& j, const char* key, const std::string& where) {
    if (!j.contains(key)) return {};
    if (!j[key].is_string()) Bad(where, std::string(key) + " must be a text");
    return j[key].get<std::string>();
}

// This table drives both checks: Parse() accepts a root key as a step list when it appears here,
// and ReadStep() takes the allowed results from the same entry. "ok" is in every list, so the
// empty step {} is valid for each kind.
const std::map<std::string, std::vector<std::string>>& Results() {
    static const std::map<std::string, std::vector<std::string>> results{
        {"connect", {"ok", "fail", "never", "notConnected"}},
        {"init", {"ok", "fail", "never", "notSupported"}},
        {"purchase", {"ok", "fail", "never", "cancel", "noPurchase", "emptyToken", "alreadyOwned", "refund", "tamper"}},
        {"purchases", {"ok", "fail", "never", "tamper"}},
        {"consume", {"ok", "fail", "never"}},
        {"skuDetails", {"ok", "fail", "never"}},
        {"inventory", {"ok", "fail", "never", "tamper"}},
    };
    return results;
}

MarketScriptStep ReadStep(const json& j, const std::string& kind, const std::string& where) {
    if (!j.is_object()) Bad(where, "a step must be an object");
    CheckKeys(j, {"result", "error", "tamper", "status", "twice", "delayFrames", "delayMs"}, where);
    MarketScriptStep step;
    // The guard keeps the default "ok"; Text() would return an empty string for a missing key, and
    // the check below would refuse it.
    if (j.contains("result")) step.result = Text(j, "result", where);
    const auto& allowed = Results().at(kind);
    if (std::find(allowed.begin(), allowed.end(), step.result) == allowed.end())
        Bad(where, "result \"" + step.result + "\" is not one of " + kind + "'s results");
    step.error = Text(j, "error", where);
    if (step.error.size() > 4096) Bad(where, "error is longer than 4096 bytes");
    step.tamper = Text(j, "tamper", where);
    if (step.result == "tamper" && step.tamper != "json" && step.tamper != "sku" && step.tamper != "token" &&
        step.tamper != "signature")
        Bad(where, "tamper must be \"json\", \"sku\", \"token\" or \"signature\"");
    step.status = Text(j, "status", where);
    if (!step.status.empty() && step.status != "Disconnected" && step.status != "LoginBazaar" &&
        step.status != "UpdateBazaar" && step.status != "InstallBazaar")
        Bad(where, "status must be Disconnected, LoginBazaar, UpdateBazaar or InstallBazaar");
    if (j.contains("twice")) {
        if (!j["twice"].is_boolean()) Bad(where, "twice must be true or false");
        step.twice = j["twice"].get<bool>();
    }
    // The default delayFrames of 1 does not count as given; what matters is which keys the JSON
    // holds.
    if (j.contains("delayFrames") && j.contains("delayMs")) Bad(where, "give delayFrames or delayMs, not both");
    if (j.contains("delayFrames")) {
        const json& v = j["delayFrames"];
        // The type test comes first because get() on a text would throw the JSON library's own
        // error instead of MarketScriptError. A value such as 2.0 is refused, being stored as a
        // float, and the upper limit keeps the narrowing to int below lossless.
        if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 1000000)
            Bad(where, "delayFrames must be a whole number from 0 to 1000000");
        step.delayFrames = v.get<int>();
    }
    if (j.contains("delayMs")) {
        const json& v = j["delayMs"];
        if (!v.is_number() || v.get<double>() < 0 || v.get<double>() > 3.6e6)
            Bad(where, "delayMs must be a number from 0 to 3600000");
        // delayFrames stays at 1 in this case, so whether delayMs holds a value is what tells the
        // two latencies apart.
        step.delayMs = v.get<double>();
    }
    return step;
}

}  // namespace

MarketScript MarketScript::Parse(std::string_view text) {
    json root;
    try {
        root = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        // Rethrown as MarketScriptError so that callers have one exception type to catch for bad
        // scripts.
        throw MarketScriptError(std::string("not JSON: ") + e.what());
    }
    if (!root.is_object()) Bad("script", "must be a JSON object");
    MarketScript script;
    for (auto it = root.begin(); it != root.end(); ++it) {
        const std::string& key = it.key();
        if (key == "device") {
            const json& d = it.value();
            if (!d.is_object()) Bad("device", "must be an object");
            CheckKeys(d, {"pluginPresent", "loadError", "isDevice"}, "device");
            if (d.contains("pluginPresent")) {
                if (!d["pluginPresent"].is_boolean()) Bad("device", "pluginPresent must be true or false");
                script.pluginPresent = d["pluginPresent"].get<bool>();
            }
            if (d.contains("isDevice")) {
                if (!d["isDevice"].is_boolean()) Bad("device", "isDevice must be true or false");
                script.isDevice = d["isDevice"].get<bool>();
            }
            script.loadError = Text(d, "loadError", "device");
        } else if (key == "dialog") {
            if (!it.value().is_string() || (it.value() != "buy" && it.value() != "cancel"))
                Bad("dialog", "must be \"buy\" or \"cancel\"");
            script.dialogBuys = it.value() == "buy";
        } else if (Results().count(key)) {
            if (!it.value().is_array()) Bad(key, "must be a list of steps");
            auto& list = script.steps[key];
            // The index goes into the error place: a bad result "x" in the second purchase step
            // reads `purchase[1]: result "x" is not one of purchase's results`.
            for (std::size_t i = 0; i < it.value().size(); ++i)
                list.push_back(ReadStep(it.value()[i], key, key + "[" + std::to_string(i) + "]"));
        } else {
            Bad("script", "unknown key \"" + key + "\"");
        }
    }
    return script;
}

// Uses find() rather than [], so asking for an unscripted kind adds no entry. With steps [cancel,
// ok], three calls return cancel, ok and then the default step.
MarketScriptStep MarketScript::Next(const std::string& kind) {
    auto it = steps.find(kind);
    if (it == steps.end() || it->second.empty()) return {};
    // Copied before the erase, which destroys the front element.
    MarketScriptStep step = it->second.front();
    it->second.erase(it->second.begin());
    return step;
}

}  // namespace Quillmoor::Platform
