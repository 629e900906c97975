#pragma once
// The shop's developer check ("--demo-shop"): over an empty scene, a wallet header, the shop
// window on the built-in catalogue with the active market's stand-in, the purchase success window
// and the MainPage watch-video button fed by the ad stand-in. Every open restores interrupted
// purchases. Escape is the window's back key; its button "فروشگاه" opens the shop again.
// With --server the run logs in first and sells the server's catalogue (main/dev/shop_demo_server.h).
//   CheckShopDemo(options)   - a message for --auto-buy without --demo-shop or with a SKU the
//                              built-in catalogue does not sell (exit 2); empty when fine
//   RegisterShopDemo(engine, options, out) - the scene kShopDemoScene. Headless, it buys
//                              --auto-buy SKU once the first restore ended (or only restores),
//                              then prints one JSON object on `out` (the purchase's result, the
//                              wallet, the purchase records, the stand-in market's owned
//                              purchases; with an --ads-script whose "watch" names MainPage, first
//                              one view of the MainPage video and what it paid) and quits.

#include "main/command_line.h"
#include "platform/app/engine.h"

#include <ostream>
#include <string>

namespace Quillmoor::Main {

inline constexpr const char* kShopDemoScene = "ShopDemo";

std::string CheckShopDemo(const CommandLineOptions& options);
void RegisterShopDemo(Platform::Engine& engine, const CommandLineOptions& options, std::ostream& out);
// Where the default game setup's demo prints (std::cout; nullptr restores it).
void SetShopDemoOutput(std::ostream* out);
std::ostream& ShopDemoOutput();

}  // namespace Quillmoor::Main
