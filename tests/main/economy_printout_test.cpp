// --print-economy at the main menu of an offline boot: one JSON object that also holds the
// wallet's thirteen amounts, the coin last-known pair and the needs-cloud-sync flag.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/controllers/controller.h"
#include "main/startup_wiring.h"
#include "platform/app/headless_host.h"
#include "support/reset_statics.h"

namespace Quillmoor::Main {
namespace {

// Boots the game offline in a new data folder, steps it until it asks to quit, and parses what it
// printed as one JSON object. The output goes to a local stream, which must be detached before the
// test returns. All clean-up comes before the first assertion, so a failed check leaves no folder
// or statics behind.
TEST(EconomyPrintout, AnOfflineBootPrintsTheCoinMembers) {
    const auto dataDir = std::filesystem::temp_directory_path() / ("glimmark-economy-print-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dataDir);
    Quillmoor::Testing::ResetAllStatics();
    std::ostringstream printed;
    SetSceneOutput(&printed);
    bool quit = false;
    {
        auto host = std::make_unique<Platform::HeadlessHost>();
        CommandLineOptions options;
        options.headless = true;
        options.dataDir = dataDir.string();
        options.developer["--auto-start"] = "1";
        options.developer["--print-economy"] = "1";
        BootGame(host->engine(), options);
        // The frame limit turns a boot that never quits into a failed assertion instead of a hang.
        for (int frame = 0; frame < 4000 && !quit; ++frame) {
            host->Step();
            quit = host->engine().IsQuitRequested();
        }
        // The context is released while the host still exists; the host goes at the closing brace.
        Core::Controllers::Controller::Context.reset();
    }
    SetSceneOutput(nullptr);
    Quillmoor::Testing::ResetAllStatics();
    std::filesystem::remove_all(dataDir);

    // Checked before parsing, since an unfinished run may have printed nothing, and parsing empty
    // text throws.
    ASSERT_TRUE(quit);
    const auto out = nlohmann::json::parse(printed.str());
    ASSERT_TRUE(out["wallet"].is_object());
    EXPECT_EQ(out["wallet"].size(), 13u);
    EXPECT_TRUE(out["wallet"].contains("Coin"));
    EXPECT_TRUE(out["wallet"].contains("LuxuryDollar"));
    EXPECT_EQ(out["coinLastKnown"], nlohmann::json({{"seq", 0}, {"balance", 0}}));
    EXPECT_EQ(out["needsCloudSync"], false);
    EXPECT_TRUE(out.contains("energy"));
}

}  // namespace
}  // namespace Quillmoor::Main
