#pragma once
// The economy's part of the desktop boot until the home game's init state exists: the energy
// module and the billing client set up once the profile is ready, the --market choice, and the
// --print-economy members.

#include "core/di/context.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace Quillmoor::Nakama {
class NakamaController;
}

namespace Quillmoor::Main {

// "bazaar" / "myket" -> the configuration's ActiveMarket for this run; other values change nothing.
void ApplyMarketFlag(const std::string& value);
// Registers and initialises the energy module with the built-in tuning (once) and makes sure the
// active market's billing client exists.
void SetUpEconomy(Core::DI::IContext& context);
// --print-economy's "energy" (amount, capacity, collect start, infinite-energy end; null before a
// profile is loaded) and "market" (the active market, the client component or null, its readiness and last error) members,
// read from the context remembered once the profile is ready.
void RememberEconomyContext(Core::DI::IContext& context);
// Also "catalogue" (the shop catalogue in use: source "remote" or "built-in", the remote version,
// the loader's last failure reason, product counts) and "purchaseRecords" (SKU and state; tokens
// only as their last four characters).
nlohmann::ordered_json DescribeEnergyAndMarket();
// Waits for the shop catalogue's load, then prints --print-economy's object (and quits when headless).
void PrintEconomyWhenCatalogueLoaded(std::ostream& out, bool quit);

// --print-economy's "wallet" (the thirteen amounts by name, null before a profile is loaded),
// "coinLastKnown" {"seq","balance"} and "needsCloudSync" members.
nlohmann::ordered_json DescribeCoins();
// --print-economy at the main menu: with an open cloud gate it first syncs the coins (waiting at
// most `limitSeconds`), then prints through `print`; a headless run then quits.
void AddEconomyPrintout(std::function<void()> print, bool quitAfter, double limitSeconds = 25);

}  // namespace Quillmoor::Main
