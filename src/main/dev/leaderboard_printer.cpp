/*
 * Polls one leaderboard read from Update: the first frame that finds the hub starts the task,
 * later frames wait for it, and the frame that finds it completed writes the records or the
 * failure once and, if asked, quits.
 */
#include "main/dev/leaderboard_printer.h"

#include "platform/app/engine.h"
#include "server/leaderboards/leaderboard_constants.h"
#include "server/leaderboards/nakama_leaderboard_service.h"
#include "server/hub/nakama_controller.h"

namespace Quillmoor::Main {

std::string LeaderboardPrinter::Describe(const Server::LeaderboardPageResult& page) {
    if (page.Entries.empty()) return "no records\n";
    std::string out;
    for (const auto& e : page.Entries)
        out += std::to_string(e.Rank) + "\t" + e.GetDisplayLabel() + "\t" + std::to_string(e.Score) + "\n";
    return out;
}

void LeaderboardPrinter::Update() {
    if (printed_) return;
    if (!read_) {
        if (!Quillmoor::Nakama::NakamaController::Instance()) return;
        read_ = Server::NakamaLeaderboardService(leaderboardId).GetLeaderboardPage(Server::LeaderboardConstants::InitialPageSize, "");
    }
    if (!read_->IsCompleted()) return;
    // Set before the result is handled, so later frames return at the top whatever happens below.
    printed_ = true;
    std::string text;
    if (read_->IsCompletedSuccessfully()) {
        text = Describe(read_->Result());
    } else {
        try {
            // Rethrowing the stored exception is how its text is reached; one not derived from
            // std::exception still yields a line below.
            std::rethrow_exception(read_->Exception());
        } catch (const std::exception& e) {
            text = std::string("leaderboard read failed: ") + e.what() + "\n";
        } catch (...) {
            text = "leaderboard read failed\n";
        }
    }
    if (output) output() << text << std::flush;
    if (quitWhenDone) Platform::Engine::Require().Quit();
}

}  // namespace Quillmoor::Main
