/*
 * Turns one level's win, exit and ad-check events into counters, profile changes and a callback.
 * The handlers capture this, and _connections holds their subscriptions.
 */
#include "home_design/puzzle_meta_reactions.h"

#include "core/logging/log.h"
#include "match3/puzzle/puzzle_controller.h"
#include "profile/player_profile.h"
#include "profile/profile_module.h"

namespace Quillmoor::HomeDesign {

PuzzleMetaReactions::PuzzleMetaReactions(Match3::PuzzleController& controller,
                                         std::shared_ptr<Profile::ProfileModule> profileModule,
                                         std::function<void()> onExit)
    : _profileModule(std::move(profileModule)), _onExit(std::move(onExit)) {
    _connections += controller.WinMatch3Level.Subscribe(
        [this](const Match3::BoardData& level, std::uint32_t, std::uint32_t) {
            ++wins;
            auto profile = _profileModule ? _profileModule->GetLatestActiveProfile() : nullptr;
            // The win is counted by now; without a profile there is nothing to record or save.
            if (!profile) return;
            if (profile->State) profile->State->LastMatch3LevelWon = level.index;
            // The map is optional, so it is created before the counter is written into it.
            if (!profile->IntVariables) profile->IntVariables.emplace();
            (*profile->IntVariables)["CurrentMatch3Retries"] = 0;
            // A save that throws is logged here, so the exception does not reach the controller
            // that raised the event.
            try {
                _profileModule->Save(true);
            } catch (const std::exception& e) {
                Logger::Log::Error("HomeDesign", std::string("Saving after a won level failed: ") + e.what());
            }
        });
    _connections += controller.Exit.Subscribe([this] {
        ++exits;
        if (_onExit) _onExit();
    });
    _connections += controller.CheckForAds.Subscribe([this] { ++adChecks; });
}

}  // namespace Quillmoor::HomeDesign
