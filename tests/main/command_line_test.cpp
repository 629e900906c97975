/*
 * Checks the command line from the parsing of its arguments to their effect on a run.
 * ParseCommandLine takes the arguments without the program name and gives back an ok flag, an
 * error text and the options, while Main takes the full argv and answers with an exit code. RunApp
 * skips the parsing: it takes a filled options struct and, if wanted, a setup function that
 * prepares the engine. The renderer test follows parsed options one step further, into the engine
 * options, where a screenshot can overrule the renderer asked for.
 */
#include "main/command_line.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "main/app_bootstrap.h"
#include "support/temp_dir.h"

using namespace Quillmoor::Main;

namespace {

// A table of whole command lines, accepted and refused, followed by one long line whose values are
// checked one by one.
TEST(CommandLine, ParsesEveryFlagAndRejectsBadOnes) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        // A piece of the expected message, not all of it. It is read only for refused rows, so
        // accepted rows leave it empty.
        std::string errorHas;
    };
    // A value may follow its flag or be joined by an equals sign. Numbers must be whole to their
    // last character, so 12x is refused and not read as 12. A server address needs its scheme and
    // may carry a port, but no path.
    const std::vector<Case> cases = {
        {{}, true, ""},
        {{"--headless", "--frames", "120", "--screenshot", "out.png"}, true, ""},
        {{"--frames=5", "--data-dir=/tmp/d", "--server", "http://127.0.0.1:7350", "--launch-mode", "LocalHost"},
         true,
         ""},
        {{"--bogus"}, false, "unknown option '--bogus'"},
        {{"headless"}, false, "unknown option"},
        {{"--frames"}, false, "needs a value"},
        {{"--frames", "0"}, false, "positive whole number"},
        {{"--frames", "12x"}, false, "positive whole number"},
        {{"--frames", "-3"}, false, "positive whole number"},
        {{"--headless=yes"}, false, "takes no value"},
        {{"--screenshot="}, false, "must not be empty"},
        {{"--demo-board-look", "--demo-page", "2"}, true, ""},
        {{"--demo-page", "3"}, false, "needs 1 or 2"},
        {{"--launch-mode", "Bogus"}, false, "--launch-mode is one of"},
        {{"--server", "ftp://h"}, false, "--server needs an http:// or https:// address"},
        {{"--server", "127.0.0.1:7350"}, false, "--server needs"},
        {{"--server", "https://game.example/path"}, false, "--server needs"},
        {{"--launch-mode", "none", "--print-net"}, true, ""},
        {{"--server", "http://127.0.0.1:7350", "--print-cloud"}, true, ""},
        {{"--server", "http://127.0.0.1:7350", "--print-leaderboard", "global_leaderboard_s1404_spring"}, true, ""},
        {{"--print-leaderboard"}, false, "needs a value"},
        {{"--room", "Stage_1", "--dialogue", "Intro"}, true, ""},
        {{"--video", "Stage1EndingVideo"}, true, ""},
        {{"--server", "http://127.0.0.1:7350", "--auto-online", "4"}, true, ""},
        {{"--auto-online", "3"}, false, "--auto-online needs 2 or 4"},
        {{"--server", "http://127.0.0.1:7350", "--auto-online", "2", "--matches", "3"}, true, ""},
        {{"--matches", "0"}, false, "--matches needs a positive whole number"},
        {{"--matches", "2x"}, false, "--matches needs a positive whole number"},
        {{"--dev-direct-chat", "3f8c1d3e-0000-4000-8000-00000000bb02", "--auto-challenge", "3", "--auto-play"}, true, ""},
        {{"--dev-direct-chat", "3f8c1d3e-0000-4000-8000-00000000bb02", "--auto-accept"}, true, ""},
        {{"--auto-challenge", "8"}, false, "--auto-challenge needs an arena from 1 to 7"},
        {{"--auto-challenge", "0"}, false, "--auto-challenge needs an arena from 1 to 7"},
    };
    for (const auto& c : cases) {
        auto r = ParseCommandLine(c.args);
        // The first row has no arguments at all, so args[0] may not be touched there.
        EXPECT_EQ(r.ok, c.ok) << (c.args.empty() ? "(none)" : c.args[0]);
        if (!c.ok) {
            EXPECT_NE(r.error.find(c.errorHas), std::string::npos) << r.error;
        }
    }
    // The table shows only that a line is accepted; this shows that each value lands in its own
    // field, with the frame count turned into a number.
    auto full = ParseCommandLine({"--headless", "--frames", "120", "--screenshot", "out.png", "--data-dir",
                                  "d", "--server", "https://game.example", "--launch-mode", "Offline"});
    ASSERT_TRUE(full.ok);
    EXPECT_TRUE(full.options.headless);
    EXPECT_EQ(full.options.frames, 120);
    EXPECT_EQ(full.options.screenshot, "out.png");
    EXPECT_EQ(full.options.dataDir, "d");
    EXPECT_EQ(full.options.server, "https://game.example");
    EXPECT_EQ(full.options.launchMode, "Offline");
    EXPECT_FALSE(full.options.help);
}

TEST(CommandLine, UsageListsEveryFlag) {
    std::string usage = Usage("glimmark");
    // Goes through the parser's own flag table, so a flag added there must also turn up in the
    // usage text.
    for (const auto& f : CommandLineFlags()) EXPECT_NE(usage.find(f.name), std::string::npos) << f.name;
    // Names written out by hand catch what the loop above cannot: a flag that vanished from the
    // table itself.
    for (const char* name :
         {"--headless", "--frames", "--screenshot", "--data-dir", "--server", "--launch-mode", "--help"}) {
        EXPECT_NE(usage.find(name), std::string::npos) << name;
    }
    // The developer buttons' flag and the level editor's keys.
#if defined(QUILLMOOR_DEV_BUILD)
    EXPECT_NE(usage.find("--dev-buttons"), std::string::npos);
#endif
    EXPECT_NE(usage.find("P save and test play"), std::string::npos);
}

// Exit code 2 stands for a command line that cannot be used, 0 for help, which is a normal end.
TEST(CommandLine, BadCommandLineExitsWithTwoAndHelpWithZero) {
    // Main gets argv as a program does, so the program name comes first and is counted: one flag
    // makes 2, a flag with its value 3.
    const char* bad[] = {"glimmark", "--nope"};
    EXPECT_EQ(Main(2, const_cast<char**>(bad)), 2);
    const char* badMode[] = {"glimmark", "--launch-mode", "Bogus"};
    EXPECT_EQ(Main(3, const_cast<char**>(badMode)), 2);
    const char* badServer[] = {"glimmark", "--server", "not-a-url"};
    EXPECT_EQ(Main(3, const_cast<char**>(badServer)), 2);
    const char* help[] = {"glimmark", "--help"};
    EXPECT_EQ(Main(2, const_cast<char**>(help)), 0);
    // 9999 is a well-formed number and is refused all the same, so the check covers which levels
    // can be entered, not just the digits.
    for (const char* level : {"0", "x1", "-3", "9999"}) {
        const char* enter[] = {"glimmark", "--enter-level", level};
        EXPECT_EQ(Main(3, const_cast<char**>(enter)), 2) << level;
    }
}

TEST(AppBootstrap, HeadlessRunWritesTheLastFrameAsPng) {
    // Its own folder: worktrees and parallel runs share the temporary directory.
    TestSupport::TempDir dir{"headless-png"};
    auto path = (dir / "last_frame.png").string();
    CommandLineOptions o;
    o.headless = true;
    o.frames = 3;
    o.screenshot = path;
    // Counted by the setup below through a reference, so it has to outlive the run.
    int frames = 0;
    // Wraps the default setup, so the game starts as usual and the counter is one more listener on
    // the engine's update.
    GameSetup countingSetup = [&](Quillmoor::Platform::Engine& engine, const CommandLineOptions& opts) {
        DefaultGameSetup(engine, opts);
        engine.onUpdate.Subscribe([&] { ++frames; });
    };
    ASSERT_EQ(RunApp(o, countingSetup), 0);
    // One update for each frame asked for, with no extra one for the screenshot.
    EXPECT_EQ(frames, 3);
    SDL_Surface* s = IMG_Load(path.c_str());
    ASSERT_NE(s, nullptr) << IMG_GetError();
    EXPECT_EQ(s->w, 720);
    EXPECT_EQ(s->h, 1280);
    SDL_FreeSurface(s);
    std::filesystem::remove(path);

    // The same options again, with a target folder that does not exist. The run's own failure
    // gives 1, apart from the 2 of a bad command line.
    o.screenshot = "/nonexistent-dir/x.png";
    EXPECT_EQ(RunApp(o), 1) << "a screenshot that cannot be written fails the run";
}

}  // namespace

namespace {

// The expected flag is what MakeEngineOptions passes to the window. A screenshot forces software
// pixels even when accelerated is asked for by name, as the fourth row shows.
TEST(CommandLine, TheRendererIsChosenForWindowsOnly) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        bool software;  // what the window asks for
    } cases[] = {
        {{}, true, false},
        {{"--renderer", "software"}, true, true},
        {{"--renderer=accelerated"}, true, false},
        {{"--renderer", "accelerated", "--screenshot", "out.png"}, true, true},  // screenshots are software pixels
        {{"--renderer", "gpu"}, false, false},
    };
    for (const auto& c : cases) {
        auto r = ParseCommandLine(c.args);
        // Stops at the first mismatch, since the options of a line that was wrongly refused would
        // say nothing. The last argument names the row, as it is the renderer's value in most of
        // them.
        ASSERT_EQ(r.ok, c.ok) << (c.args.empty() ? "(none)" : c.args.back());
        if (!c.ok) {
            EXPECT_NE(r.error.find("--renderer needs accelerated or software"), std::string::npos) << r.error;
            // A refused line has no options worth turning into engine options.
            continue;
        }
        EXPECT_EQ(MakeEngineOptions(r.options).window.softwareRenderer, c.software)
            << (c.args.empty() ? "(none)" : c.args.back());
    }
}

}  // namespace
