/*
 * Drives the whole program in-process through Main, with its JSON lines captured in a string
 * stream, and hands back the exit code through `code`.
 */
#pragma once
// One headless `--demo-shop` run of the program on a data folder; the last JSON line it printed.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "economy/economy_statics.h"
#include "main/app_bootstrap.h"
#include "main/dev/shop_demo.h"

namespace Quillmoor::Main::TestBoot {

// No output gives a null JSON value. Each captured line must be valid JSON, since parse throws on
// the first that is not, an empty line included.
inline nlohmann::json RunShopDemo(const std::filesystem::path& dataDir, const std::vector<std::string>& extra, int& code) {
    std::vector<std::string> args = {"glimmark", "--headless", "--demo-shop", "--frames", "20000", "--data-dir",
                                     dataDir.string()};
    // All arguments must be in place before argv is filled, because argv points into these
    // strings.
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    std::ostringstream out;
    SetShopDemoOutput(&out);
    Economy::ResetStatics();
    code = Main(static_cast<int>(argv.size()), argv.data());
    std::istringstream in(out.str());
    std::string line;
    nlohmann::json last;
    while (std::getline(in, line)) last = nlohmann::json::parse(line);
    return last;
}

}  // namespace Quillmoor::Main::TestBoot
