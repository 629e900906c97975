#pragma once
// The rewarded-video developer check ("--demo-ads") and the ad library's choice at boot.
//   SetUpAdLibrary(options)   - the stand-in library, or the scripted one for --ads-script FILE;
//                               an unreadable or malformed script gives the message to print (exit 2)
//   RegisterAdsDemo(engine, options, out) - the scene kAdsDemoScene: the four zones with their
//                               availability and a watch button, and after each view one JSON line
//                               on `out` with the zone's counter, "AdsWatched" and the gems. The
//                               script's "watch" list presses the buttons in turn (then a headless
//                               run ends, printing --print-economy's object first when asked).
//   PrintEconomy(out)         - --print-economy's object: the ad zone counters, "AdsWatched", the gems

#include "main/command_line.h"
#include "platform/app/engine.h"

#include <ostream>
#include <string>

namespace Quillmoor::Main {

inline constexpr const char* kAdsDemoScene = "AdsDemo";

std::string SetUpAdLibrary(const CommandLineOptions& options);
void RegisterAdsDemo(Platform::Engine& engine, const CommandLineOptions& options, std::ostream& out);
// Where the default game setup's demo prints (std::cout; nullptr restores it).
void SetAdsDemoOutput(std::ostream* out);
std::ostream& AdsDemoOutput();
void PrintEconomy(std::ostream& out);

}  // namespace Quillmoor::Main
