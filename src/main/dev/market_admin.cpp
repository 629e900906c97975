#include "main/dev/market_admin.h"

#include "economy/store/store_provider.h"
#include "platform/files/app_paths.h"
#include "platform/market/standin_market.h"
#include "platform/market/standin_market_dialog.h"
#include "platform/time/date_time.h"
#include "platform/util/diag.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace Quillmoor::Main {

using namespace Platform;

bool WantsMarketAdmin(const CommandLineOptions& options) { return options.developer.count("--market-admin") > 0; }

int RunMarketAdmin(const CommandLineOptions& options, std::ostream& out, std::ostream& err) {
    if (!options.dataDir.empty()) AppPaths::Configure(std::filesystem::path(options.dataDir));
    std::vector<std::string> problems;
    // Errors logged while the market is constructed are collected here, so the command can stop
    // before it acts on a state that did not load properly. The sink refers to a local vector, so
    // it has to be removed before this function returns.
    Diag::SetSink([&](Diag::Level level, std::string_view, std::string_view message) {
        if (level == Diag::Level::Error) problems.emplace_back(message);
    });
    StandInMarket market(StandInOptions::Default());
    Diag::SetSink(nullptr);
    if (!problems.empty()) {
        err << "glimmark: " << problems.front() << "\n";
        return 2;
    }
    // Throws when the flag is absent, so WantsMarketAdmin must have been true; refund likewise
    // needs its order entry in the options.
    const std::string command = options.developer.at("--market-admin");
    if (command == "list") {
        if (market.Owned().empty()) out << "no purchases (" << market.StatePath().string() << ")\n";
        for (const auto& p : market.Owned()) {
            out << p.orderId << "  " << p.sku << "  " << (p.state == OwnedPurchase::State::Refunded ? "Refunded" : "Purchased")
                << "  " << DateTime::FromUnixTimeMilliseconds(p.purchaseTime).ToIsoString() << "  token "
                << Store::TokenTail(p.token) << "\n";
        }
        return 0;
    }
    if (command == "refund") {
        const std::string order = options.developer.at("--market-admin-order");
        if (!market.Refund(order)) {
            err << "glimmark: --market-admin refund: " << market.LastError() << "\n";
            // The exit code depends on the wording of the market's error: text that starts with
            // "no purchase" means a wrong order id and gives 2, while other failures give 1.
            // Rewording that message changes the code.
            return market.LastError().rfind("no purchase", 0) == 0 ? 2 : 1;
        }
        out << "refunded " << order << "\n";
        return 0;
    }
    // Counted before clearing, because afterwards the list no longer tells how many there were.
    const std::size_t count = market.Owned().size();
    if (!market.Clear()) {
        err << "glimmark: --market-admin clear: " << market.LastError() << "\n";
        return 1;
    }
    out << "cleared " << count << " purchase(s)\n";
    return 0;
}

std::string SetUpMarket(const CommandLineOptions& options) {
    // In a window the player answers the stand-in's dialog; headless, its script does.
    if (!options.headless) StandInMarketDialog::Use();
    auto script = options.developer.find("--market-script");
    if (script == options.developer.end()) return {};
    std::ifstream file(script->second, std::ios::binary);
    if (!file) return "--market-script: cannot read '" + script->second + "'";
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad()) return "--market-script: cannot read '" + script->second + "'";
    try {
        // Parsing comes first, so a malformed script throws before the run script is replaced.
        StandInOptions::SetRunScript(MarketScript::Parse(text.str()));
    } catch (const MarketScriptError& e) {
        return "--market-script: '" + script->second + "' is malformed: " + e.what();
    }
    return {};
}

}  // namespace Quillmoor::Main
