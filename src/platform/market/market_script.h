#pragma once
// The stand-in market's script: what each call answers, one entry per call in call order for
// each kind of call; when a kind's entries run out, calls succeed one frame later.
//
//   { "device": {"pluginPresent": true, "loadError": "", "isDevice": true},
//     "dialog": "buy",                                 // or "cancel": the headless dialog's answer
//     "connect":    [ {"result": "fail", "error": "no market app", "delayMs": 200} ],
//     "init":       [ {"result": "notSupported", "error": "billingNotSupported"} ],
//     "purchase":   [ {"result": "cancel"}, {"result": "ok", "twice": true}, {"result": "tamper", "tamper": "sku"} ],
//     "purchases":  [ {"result": "never"} ],
//     "consume":    [ {"result": "fail", "error": "item not owned"} ],
//     "skuDetails": [], "inventory": [] }
// Results: "ok", "fail" (with "error"), "never" (no answer), and per kind:
//   connect   "notConnected" (success whose data says not connected)
//   init      "notSupported"
//   purchase  "cancel", "noPurchase" (success without purchase information), "emptyToken",
//             "alreadyOwned", "refund" (paid, then refunded at once), "tamper" with "tamper":
//             "json" | "sku" | "token" | "signature" (the answer differs from what was signed)
//   purchases, inventory  "tamper" as for a purchase, for every listed purchase
// "status" (Bazaar: "Disconnected", "LoginBazaar", "UpdateBazaar", "InstallBazaar") sets a
// failure's status; "twice" delivers the answer a second time; "delayFrames" or "delayMs" set
// the latency (default one frame). Parse throws MarketScriptError naming what is wrong.

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Quillmoor::Platform {

class MarketScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct MarketScriptStep {
    std::string result = "ok";
    std::string error;
    std::string tamper;
    std::string status;
    bool twice = false;
    int delayFrames = 1;
    std::optional<double> delayMs;
};

struct MarketScript {
    static constexpr const char* Kinds[] = {"connect", "init", "purchase", "purchases", "consume", "skuDetails", "inventory"};

    bool pluginPresent = true;
    std::string loadError;
    bool isDevice = true;
    bool dialogBuys = true;
    std::map<std::string, std::vector<MarketScriptStep>> steps;

    static MarketScript Parse(std::string_view text);
    // The next step of a kind (taken out of the script), or the default step.
    MarketScriptStep Next(const std::string& kind);
};

}  // namespace Quillmoor::Platform
