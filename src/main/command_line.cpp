#include "main/command_line.h"

#include <charconv>

#include "core/app/game_mode.h"
#include "home_design/debug/home_stage_debug.h"
#include "main/dev/online_match3_debug.h"
#include "server/hub/game_server_config.h"

namespace Quillmoor::Main {

namespace {
bool Text(std::string CommandLineOptions::*field, CommandLineOptions& o, const std::string& v,
          std::string& error, const char* what) {
    if (v.empty()) {
        error = std::string(what) + " must not be empty";
        return false;
    }
    o.*field = v;
    return true;
}
bool ParseSeed(const std::string& v, std::int64_t& n) {
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    return ec == std::errc() && end == v.data() + v.size() && n >= 0 && n <= 2147483647;
}
}  // namespace

const std::vector<FlagSpec>& CommandLineFlags() {
    static const std::vector<FlagSpec> flags = {
        {"--help", "", "show this help and exit",
         [](CommandLineOptions& o, const std::string&, std::string&) { return o.help = true; }},
        {"--headless", "", "run without a window (frames run as fast as they can)",
         [](CommandLineOptions& o, const std::string&, std::string&) { return o.headless = true; }},
        {"--frames", "N", "stop after N frames",
         [](CommandLineOptions& o, const std::string& v, std::string& error) {
             std::int64_t n = 0;
             auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
             if (ec != std::errc() || end != v.data() + v.size() || n <= 0) {
                 error = "--frames needs a positive whole number, got '" + v + "'";
                 return false;
             }
             o.frames = n;
             return true;
         }},
        {"--screenshot", "FILE", "save the last frame as a PNG file",
         [](CommandLineOptions& o, const std::string& v, std::string& e) {
             return Text(&CommandLineOptions::screenshot, o, v, e, "--screenshot");
         }},
        {"--data-dir", "DIR", "folder for saves, preferences and caches",
         [](CommandLineOptions& o, const std::string& v, std::string& e) {
             return Text(&CommandLineOptions::dataDir, o, v, e, "--data-dir");
         }},
        {"--server", "URL", "game server to use (without it the game plays offline)",
         [](CommandLineOptions& o, const std::string& v, std::string& e) {
             if (!Quillmoor::Nakama::ServerOverride::Parse(v)) {
                 e = "--server needs an http:// or https:// address (host and port only), got '" + v + "'";
                 return false;
             }
             return Text(&CommandLineOptions::server, o, v, e, "--server");
         }},
        {"--launch-mode", "NAME", "launch mode to start in",
         [](CommandLineOptions& o, const std::string& v, std::string& e) {
             if (!HomeDesign::Controllers::ParseGameMode(v)) {
                 e = "--launch-mode is one of None, RemoteHost, LocalHost, Offline, Match3; got '" + v + "'";
                 return false;
             }
             return Text(&CommandLineOptions::launchMode, o, v, e, "--launch-mode");
         }},
        {"--print-net", "", "developer: print each connectivity change and socket event on its own line",
         [](CommandLineOptions& o, const std::string&, std::string&) {
             o.developer["--print-net"] = "1";
             return true;
         }},
        {"--print-cloud", "", "developer: read the player's cloud documents and print the one picked (with --server)",
         [](CommandLineOptions& o, const std::string&, std::string&) {
             o.developer["--print-cloud"] = "1";
             return true;
         }},
        {"--print-leaderboard", "ID", "developer: print the first page of a leaderboard (rank, name, score; with --server)",
         [](CommandLineOptions& o, const std::string& v, std::string& e) {
             if (v.empty()) {
                 e = "--print-leaderboard needs a leaderboard id";
                 return false;
             }
             o.developer["--print-leaderboard"] = v;
             return true;
         }},
        {"--renderer", "NAME", "how a window draws: accelerated (default) or software",
         [](CommandLineOptions& o, const std::string& v, std::string& e) {
             if (v != "accelerated" && v != "software") {
                 e = "--renderer needs accelerated or software, got '" + v + "'";
                 return false;
             }
             o.renderer = v;
             return true;
         }},
        {"--auto-start", "", "developer: press the start button when it appears (first run: skip the intro)",
         [](CommandLineOptions& o, const std::string&, std::string&) {
             o.developer["--auto-start"] = "1";
             return true;
         }},
        {"--analytics-hud", "", "developer: open the analytics panel (F7) and send one story event once connected",
         [](CommandLineOptions& o, const std::string&, std::string&) {
             o.developer["--analytics-hud"] = "1";
             return true;
         }},
        {"--print-play", "", "developer: with --enter-level, print each opened level window's buttons and, at each rest, the best move and the pieces, in window pixels (Play is then never pressed for you)",
         [](CommandLineOptions& o, const std::string&, std::string&) {
             o.developer["--print-play"] = "1";
             return true;
         }},
        {"--dev-online-preview", "SCREEN", "developer: draw one online screen (lobby, search or ingame) from the bare online root",
         [](CommandLineOptions& o, const std::string& v, std::string& error) {
             if (v != "lobby" && v != "search" && v != "ingame") {
                 error = "--dev-online-preview needs lobby, search or ingame, got '" + v + "'";
                 return false;
             }
             o.developer["--dev-online-preview"] = v;
             return true;
         }},
        {"--open-online", "", "developer: press the home screen's online button once the home screen is up (with --server, once connected); prints whether the overlay opened",
         [](CommandLineOptions& o, const std::string&, std::string&) {
             o.developer["--open-online"] = "1";
             return true;
         }},
        {"--auto-online", "COUNT", "developer: with --server, open the online mode once the home screen is connected, press the 2 or 4 player button, accept any gem price, print \"matchmaking humans|bots MATCH_ID after S s\" with an \"opponent NAME\" line per other player, play the match with the automatic player to the end screen, wait for its reward and print \"match MATCH_ID result win|loss|draw scores LOCAL:OTHERS coins N gems N\" (the reward)",
         [](CommandLineOptions& o, const std::string& v, std::string& e) {
             if (v != "2" && v != "4") {
                 e = "--auto-online needs 2 or 4, got '" + v + "'";
                 return false;
             }
             o.developer["--auto-online"] = v;
             return true;
         }},
        {"--matches", "N", "developer: with --auto-online, play N matches (default 1), pressing \"play again\" on the end screen between them",
         [](CommandLineOptions& o, const std::string& v, std::string& error) {
             std::int64_t n = 0;
             auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
             if (ec != std::errc() || end != v.data() + v.size() || n <= 0 || n > 1000000) {
                 error = "--matches needs a positive whole number, got '" + v + "'";
                 return false;
             }
             o.developer["--matches"] = std::to_string(n);
             return true;
         }},
        {"--dev-direct-chat", "USER_ID", "developer: with --server, once the home screen is connected, print \"user LOCAL_USER_ID\" and open the direct chat window with its match challenge for that peer; once a challenge enters the match print \"matchmaking humans|bots MATCH_ID after S s\" and \"opponent NAME\"",
         [](CommandLineOptions& o, const std::string& v, std::string& e) {
             if (v.empty()) {
                 e = "--dev-direct-chat needs a user id";
                 return false;
             }
             o.developer["--dev-direct-chat"] = v;
             return true;
         }},
        {"--auto-challenge", "ARENA", "developer: with --dev-direct-chat, send the peer a challenge for that arena (1 to 7) through the arena panel",
         [](CommandLineOptions& o, const std::string& v, std::string& e) {
             if (v.size() != 1 || v[0] < '1' || v[0] > '7') {
                 e = "--auto-challenge needs an arena from 1 to 7, got '" + v + "'";
                 return false;
             }
             o.developer["--auto-challenge"] = v;
             return true;
         }},
        {"--auto-accept", "", "developer: with --dev-direct-chat, accept the peer's challenge through the arena panel",
         [](CommandLineOptions& o, const std::string&, std::string&) {
             o.developer["--auto-accept"] = "1";
             return true;
         }},
        {"--auto-online-hold", "", "developer: with --auto-online, print \"lobby ready\" once the player-count button can be pressed, and press it only after a line \"go\" on standard input (so tests can time two searches)",
         [](CommandLineOptions& o, const std::string&, std::string&) {
             o.developer["--auto-online-hold"] = "1";
             return true;
         }},
        {"--print-scenes", "", "developer: print each scene's name as it becomes active",
         [](CommandLineOptions& o, const std::string&, std::string&) {
             o.developer["--print-scenes"] = "1";
             return true;
         }},
        {"--open-window", "TYPE", "developer: open one home-screen window by its type name (AlertBox, ExitGame, BlueprintController ...)",
         [](CommandLineOptions& o, const std::string& v, std::string& error) {
             if (v.empty()) {
                 error = "--open-window needs a window type name";
                 return false;
             }
             o.developer["--open-window"] = v;
             return true;
         }},
        {"--demo-ui", "", "developer: show the UI toolkit demo screen",
         [](CommandLineOptions& o, const std::string&, std::string&) {
             o.developer["--demo-ui"] = "1";
             return true;
         }},
        {"--demo-board-look", "", "developer: show the board's art and effects (Tab turns the page)",
         [](CommandLineOptions& o, const std::string&, std::string&) {
             o.developer["--demo-board-look"] = "1";
             return true;
         }},
        {"--demo-page", "N", "developer: the page --demo-board-look opens on (1 the sheet, 2 the effects)",
         [](CommandLineOptions& o, const std::string& v, std::string& e) {
             if (v != "1" && v != "2") {
                 e = "--demo-page needs 1 or 2";
                 return false;
             }
             o.developer["--demo-page"] = v;
             return true;
         }},
        {"--demo-ads", "", "developer: the rewarded-video zones with watch buttons, the ad clip and the rewards",
         [](CommandLineOptions& o, const std::string&, std::string&) {
             o.developer["--demo-ads"] = "1";
             return true;
         }},
        {"--demo-shop", "", "developer: the shop window on the built-in catalogue (with --server, the server's, the coins synced with it) with the market's stand-in, its success window and the MainPage watch-video button; every open restores interrupted purchases",
         [](CommandLineOptions& o, const std::string&, std::string&) {
             o.developer["--demo-shop"] = "1";
             return true;
         }},
        {"--auto-buy", "SKU", "developer: with --headless --demo-shop, buy SKU through the stand-in market, then print the result, the wallet and the purchase records as JSON (with --server, also what economy_get_wallet reports)",
         [](CommandLineOptions& o, const std::string& v, std::string& e) {
             if (v.empty()) {
                 e = "--auto-buy needs a SKU";
                 return false;
             }
             o.developer["--auto-buy"] = v;
             return true;
         }},
#if defined(QUILLMOOR_DEV_BUILD)
        {"--dev-buttons", "", "developer: show the board's Win and Lose buttons (Win pays 700 coins, 700 coupons and 500 gems); the level selector and the editor's test play show them without it",
         [](CommandLineOptions& o, const std::string&, std::string&) {
             o.developer["--dev-buttons"] = "1";
             return true;
         }},
        {"--dev-online-entry", "MATCH_ID", "developer: once the home screen is up and connected, show the entry confirmation for the server's gem price, pay the entry of MATCH_ID and print the reply and the economy",
         [](CommandLineOptions& o, const std::string& v, std::string&) {
             o.developer["--dev-online-entry"] = v;
             return true;
         }},
        {"--chat-console", "", "developer: with --headless --server, one chat service of this player; reads commands on standard input (me, state, badge, dm USER, send CHANNEL TEXT, edit CHANNEL MESSAGE TEXT, delete CHANNEL MESSAGE, history CHANNEL, active CHANNEL, read PEER MESSAGE, quit) and prints one line per result and per event (state, badge, notification, presence, received, updated, removed, read)",
         [](CommandLineOptions& o, const std::string&, std::string&) {
             o.developer["--chat-console"] = "1";
             return true;
         }},
        {"--dev-arena-panel", "", "developer: once the home screen is up (with --server, once connected), open the online arena panel over it on the server's arenas; confirm prints the chosen arena id",
         [](CommandLineOptions& o, const std::string&, std::string&) {
             o.developer["--dev-arena-panel"] = "1";
             return true;
         }},
        {"--online-debug", "MODE", "developer: with --server, play one online match on the online root: create (a two-player match; prints its id), join:MATCH_ID or bots; a running match of this player is continued first; prints \"result win|loss|draw scores A:B coins N\" at the end and exits",
         [](CommandLineOptions& o, const std::string& v, std::string& e) {
             if (!OnlineDebugMode::Parse(v)) {
                 e = "--online-debug needs create, join:MATCH_ID or bots, got '" + v + "'";
                 return false;
             }
             o.developer["--online-debug"] = v;
             return true;
         }},
        {"--auto-play", "", "developer: with --online-debug or --dev-direct-chat, make the local moves (a swap that lines up three, else a random neighbour swap); with --dev-direct-chat play the match to its end, print \"match ended\" and quit a headless run",
         [](CommandLineOptions& o, const std::string&, std::string&) {
             o.developer["--auto-play"] = "1";
             return true;
         }},
        {"--print-events", "", "developer: with --online-debug, print each server event of the match on its own line",
         [](CommandLineOptions& o, const std::string&, std::string&) {
             o.developer["--print-events"] = "1";
             return true;
         }},
        {"--store-sample", "", "developer: the store layer's sample shop screen on the stand-in's Myket shape, with its debug log panel",
         [](CommandLineOptions& o, const std::string&, std::string&) {
             o.developer["--store-sample"] = "1";
             return true;
         }},
#endif
        {"--ads-script", "FILE", "developer: answer ad loads and views as the JSON script FILE says",
         [](CommandLineOptions& o, const std::string& v, std::string& e) {
             if (v.empty()) {
                 e = "--ads-script needs a file";
                 return false;
             }
             o.developer["--ads-script"] = v;
             return true;
         }},
        {"--print-economy", "", "developer: print the economy as one JSON object (ad counters, gems, energy, market, the wallet, the coin last-known pair, needs-cloud-sync) at the main menu (after a coin sync when online), or when --demo-ads ends",
         [](CommandLineOptions& o, const std::string&, std::string&) {
             o.developer["--print-economy"] = "1";
             return true;
         }},
        {"--edit-level", "ID", "developer: open the level editor on a built-in level (keys: Tab layer, N/B tile, left click paint, right click erase, S save, L reload, P save and test play, back in the editor when the level ends)",
         [](CommandLineOptions& o, const std::string& v, std::string& e) {
             if (v.empty()) {
                 e = "--edit-level needs a level id";
                 return false;
             }
             o.developer["--edit-level"] = v;
             return true;
         }},
        {"--match3-debug", "", "developer: open the level selector scene",
         [](CommandLineOptions& o, const std::string&, std::string&) {
             o.developer["--match3-debug"] = "1";
             return true;
         }},
        {"--match3-level", "N", "developer: the level --match3-debug starts, as if typed and played",
         [](CommandLineOptions& o, const std::string& v, std::string& e) {
             if (v.empty() || v.size() > 4 || v.find_first_not_of("0123456789") != std::string::npos) {
                 e = "--match3-level needs a level number";
                 return false;
             }
             o.developer["--match3-level"] = v;
             return true;
         }},
        {"--room", "NAME", "developer: decorate a room (Level_1, Stage_1, Challenge_1 ...) through the home screen on --dev-profile; with --room-decorated, --photo or --dialogue look at it in the HomeStageDebug scene",
         [](CommandLineOptions& o, const std::string& v, std::string& e) {
             if (v.empty()) {
                 e = "--room needs a room address or title (Level_1, Stage_1)";
                 return false;
             }
             o.developer["--room"] = v;
             return true;
         }},
        {"--dialogue", "BLOCK", "developer: --room plays this block of the room's dialogue over it (\"Intro\", \"Sofa\" ...)",
         [](CommandLineOptions& o, const std::string& v, std::string& e) {
             if (v.empty()) {
                 e = "--dialogue needs a block name (Intro, Blueprint, Final ...)";
                 return false;
             }
             o.developer["--dialogue"] = v;
             return true;
         }},
        {"--video", "SCENE", "developer: play a story video scene (IntroVideo, Stage1EndingVideo, Stage2StartingVideo)",
         [](CommandLineOptions& o, const std::string& v, std::string& e) {
             if (v.empty()) {
                 e = "--video needs a video scene name";
                 return false;
             }
             o.developer["--video"] = v;
             return true;
         }},
        {"--room-decorated", "", "developer: --room opens with every spot decorated",
         [](CommandLineOptions& o, const std::string&, std::string&) {
             o.developer["--room-decorated"] = "1";
             return true;
         }},
        {"--photo", "", "developer: --room, fully decorated, runs the room's final photo (flash, reveal, polaroid, popup)",
         [](CommandLineOptions& o, const std::string&, std::string&) {
             o.developer["--photo"] = "1";
             return true;
         }},
        {"--dev-profile", "LIST", "developer: --room's throwaway profile, level=N,coins=N,gems=N,coupons=N; without --room, level=N is the loaded profile's last won level for the run",
         [](CommandLineOptions& o, const std::string& v, std::string& e) {
             std::string why;
             if (!HomeDesign::DevProfile::Parse(v, &why)) {
                 e = why;
                 return false;
             }
             o.developer["--dev-profile"] = v;
             return true;
         }},
        {"--market", "NAME", "developer: sell through this market for one run: bazaar or myket",
         [](CommandLineOptions& o, const std::string& v, std::string& e) {
             if (v != "bazaar" && v != "myket") {
                 e = "--market needs bazaar or myket, got '" + v + "'";
                 return false;
             }
             o.developer["--market"] = v;
             return true;
         }},
        {"--market-admin", "CMD", "developer: the stand-in market's owned purchases: list, refund ORDER_ID or clear; then exit",
         [](CommandLineOptions& o, const std::string& v, std::string& e) {
             if (v != "list" && v != "refund" && v != "clear") {
                 e = "--market-admin needs list, refund ORDER_ID or clear, got '" + v + "'";
                 return false;
             }
             o.developer["--market-admin"] = v;
             return true;
         }},
        {"--market-script", "FILE", "developer: the stand-in market answers as the JSON script FILE says",
         [](CommandLineOptions& o, const std::string& v, std::string& e) {
             if (v.empty()) {
                 e = "--market-script needs a file";
                 return false;
             }
             o.developer["--market-script"] = v;
             return true;
         }},
        {"--enter-level", "N", "developer: enter campaign level N through its windows once the main menu is up (with --seed S)",
         [](CommandLineOptions& o, const std::string& v, std::string& e) {
             if (v.empty()) {
                 e = "--enter-level needs a level number";
                 return false;
             }
             o.developer["--enter-level"] = v;
             return true;
         }},
        {"--play-level", "ID", "developer: play a built-in level headless and print how it ended",
         [](CommandLineOptions& o, const std::string& v, std::string& e) {
             if (v.empty()) {
                 e = "--play-level needs a level id";
                 return false;
             }
             o.developer["--play-level"] = v;
             return true;
         }},
        {"--seed", "N", "developer: the level runner's random seed (default 1)",
         [](CommandLineOptions& o, const std::string& v, std::string& e) {
             std::int64_t n = 0;
             if (!ParseSeed(v, n)) {
                 e = "--seed needs a whole number from 0 to 2147483647";
                 return false;
             }
             o.developer["--seed"] = std::to_string(n);
             return true;
         }},
        {"--moves-script", "FILE", "developer: the level runner's moves, one \"x y Direction\" a line",
         [](CommandLineOptions& o, const std::string& v, std::string& e) {
             if (v.empty()) {
                 e = "--moves-script needs a file";
                 return false;
             }
             o.developer["--moves-script"] = v;
             return true;
         }},
        {"--auto", "", "developer: the level runner plays the best move it finds",
         [](CommandLineOptions& o, const std::string&, std::string&) {
             o.developer["--auto"] = "1";
             return true;
         }},
    };
    return flags;
}

CommandLineParse ParseCommandLine(const std::vector<std::string>& args) {
    CommandLineParse result;
    const auto& flags = CommandLineFlags();
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string value;
        bool inlineValue = false;
        if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inlineValue = true;
        }
        const FlagSpec* spec = nullptr;
        for (const auto& f : flags) {
            if (f.name == arg) spec = &f;
        }
        if (!spec) {
            result.ok = false;
            result.error = "unknown option '" + args[i] + "'";
            return result;
        }
        if (spec->valueName.empty()) {
            if (inlineValue) {
                result.ok = false;
                result.error = spec->name + " takes no value";
                return result;
            }
        } else if (!inlineValue) {
            if (i + 1 >= args.size()) {
                result.ok = false;
                result.error = spec->name + " needs a value (" + spec->valueName + ")";
                return result;
            }
            value = args[++i];
        }
        std::string error;
        if (!spec->apply(result.options, value, error)) {
            result.ok = false;
            result.error = error;
            return result;
        }
        // "--market-admin refund ORDER_ID": the order id is the next word.
        if (spec->name == "--market-admin" && value == "refund") {
            if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1].rfind("--", 0) == 0) {
                result.ok = false;
                result.error = "--market-admin refund needs an ORDER_ID";
                return result;
            }
            result.options.developer["--market-admin-order"] = args[++i];
        }
    }
    return result;
}

CommandLineParse ParseCommandLine(int argc, const char* const* argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return ParseCommandLine(args);
}

std::string Usage(std::string_view program) {
    std::string out = "Usage: " + std::string(program) + " [options]\n\nOptions:\n";
    for (const auto& f : CommandLineFlags()) {
        std::string left = "  " + f.name + (f.valueName.empty() ? "" : " " + f.valueName);
        if (left.size() < 24) left.resize(24, ' ');
        out += left + " " + f.help + "\n";
    }
    return out;
}

}  // namespace Quillmoor::Main
