#pragma once
// --print-leaderboard ID: once the game-server hub exists, reads the board's first page and
// prints one line per record ("rank<TAB>name<TAB>score"), or why it could not; a headless run
// then quits.

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "platform/scene/component.h"
#include "platform/tasks/task.h"
#include "server/leaderboards/leaderboard_entry.h"

namespace Quillmoor::Main {

class LeaderboardPrinter : public Platform::Component {
public:
    std::string leaderboardId;
    std::function<std::ostream&()> output;
    bool quitWhenDone = false;

    static std::string Describe(const Server::LeaderboardPageResult& page);

protected:
    void Update() override;

private:
    std::optional<Platform::Task<Server::LeaderboardPageResult>> read_;
    bool printed_ = false;
};

}  // namespace Quillmoor::Main
