#pragma once
// --print-cloud: once the game-server hub exists, reads the player's three cloud documents and
// prints the one the best-document rule picked (key, update time, LastMatch3LevelWon), or
// "no cloud profile"; a headless run then quits.

#include <functional>
#include <optional>
#include <ostream>

#include "platform/scene/component.h"
#include "platform/tasks/task.h"
#include "profile/nakama_player_storage_merge.h"

namespace Quillmoor::Main {

class CloudPrinter : public Platform::Component {
public:
    std::function<std::ostream&()> output;
    bool quitWhenDone = false;

    // The printed line of a load's outcome.
    static std::string Describe(const std::optional<Profile::NakamaPlayerStorageMerge::BestChoice>& choice);

protected:
    void Update() override;

private:
    std::optional<Platform::Task<std::optional<Profile::NakamaPlayerStorageMerge::BestChoice>>> load_;
    bool printed_ = false;
};

}  // namespace Quillmoor::Main
