/*
 * Plays one level from the command line to its end, with scripted moves or automatically, and
 * turns the outcome into a printed line and an exit code. The request is checked and the script
 * parsed before any game state is touched; then the match statics are reset, the generator seeded
 * and the level loaded and played. Bad input leaves through Fail.
 */
#include "main/dev/level_runner.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "match3/editor/level_player.h"
#include "match3/level/level_loader.h"
#include "match3/match3_statics.h"
#include "platform/random/seeded_random.h"

namespace Quillmoor::Main {

namespace {
constexpr std::streamsize kMaxScriptBytes = 1 << 20;

const std::string* Flag(const CommandLineOptions& o, const char* name) {
    auto it = o.developer.find(name);
    return it == o.developer.end() ? nullptr : &it->second;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "glimmark: %s\n", message.c_str());
    return 2;
}
}  // namespace

bool WantsLevelRunner(const CommandLineOptions& options) {
    return Flag(options, "--play-level") != nullptr;
}

int RunLevelRunner(const CommandLineOptions& options) {
    // Call only when WantsLevelRunner is true: the flag's pointer is dereferenced without a test.
    const std::string id = *Flag(options, "--play-level");
    const std::string* script = Flag(options, "--moves-script");
    const bool automatic = Flag(options, "--auto") != nullptr;
    // The two are equal when both flags are given or neither is, and both cases are refused.
    if (automatic == (script != nullptr))
        return Fail("--play-level needs exactly one of --moves-script FILE or --auto");
    std::int32_t seed = 1;
    if (const std::string* s = Flag(options, "--seed")) seed = static_cast<std::int32_t>(std::stoi(*s));

    std::vector<Match3::Editor::PlayerMove> moves;
    if (script) {
        std::ifstream in(*script, std::ios::binary);
        if (!in) return Fail("cannot read the moves script \"" + *script + "\"");
        // One byte of room beyond the limit tells a file that fits from one that is too large:
        // 1048576 bytes pass, while a longer file fills 1048577 and is refused, without reading
        // the rest.
        std::string text(static_cast<std::size_t>(kMaxScriptBytes) + 1, '\0');
        in.read(text.data(), kMaxScriptBytes + 1);
        if (in.gcount() > kMaxScriptBytes) return Fail("the moves script is larger than 1 MiB");
        text.resize(static_cast<std::size_t>(in.gcount()));
        std::string error;
        auto parsed = Match3::Editor::LevelPlayer::ParseScript(text, error);
        if (!parsed) return Fail("moves script: " + error);
        moves = std::move(*parsed);
    }

    // Clears what an earlier game in this process may have left in the statics, before loading and
    // playing.
    Match3::ResetMatch3Statics();
    // Goals that aim at a random cell draw from the app's generator: seed it as well, so one
    // seed replays one game.
    Platform::AppRandom::Instance().Reseed(seed);
    auto loaded = Match3::Level::LevelLibrary::Load(id);
    if (!loaded.Ok()) return Fail(loaded.error);
    // Declared outside the block so that it survives the player, which is destroyed at the closing
    // brace, before the statics are reset again.
    Match3::Editor::PlayOutcome outcome;
    {
        Match3::Editor::LevelPlayer player(*loaded.level, nullptr, seed);
        outcome = automatic ? player.PlayAuto() : player.PlayScript(moves);
    }
    Match3::ResetMatch3Statics();
    std::printf("%s\n", Match3::Editor::ToString(outcome).c_str());
    return outcome.finished ? 0 : 1;
}

}  // namespace Quillmoor::Main
