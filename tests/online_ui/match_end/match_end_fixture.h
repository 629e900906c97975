/*
 * Replaces the controller's reward settlement with a callback that hands back an open task and
 * files it in requests, so that a test plays the server. MakeEndRoot builds the root and installs
 * the callback, Finish writes a finished match into the shared state, and the next Step lets the
 * screen send its request. Answer then completes that task by index and runs a frame for the
 * screen to take it in.
 */
#pragma once
// An online root whose end screen settles through a scripted call: each request waits until the
// test answers it (a settlement, none, or a failure), so the order of answers is the test's.

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "match3_view/windows/match3_win.h"
#include "online_ui/ui/online_ui_fixture.h"
#include "platform/prefs/player_prefs.h"

namespace OnlineUiTest {

using Settlement = O::OnlineMatch3RewardSettler::Settlement;

inline O::PlayerMap<std::string> Labels(std::initializer_list<std::pair<std::string, std::string>> entries) {
    O::PlayerMap<std::string> map;
    for (const auto& [id, label] : entries) map[id] = label;
    return map;
}
inline O::PlayerMap<std::int32_t> Scores(std::initializer_list<std::pair<std::string, std::int32_t>> entries) {
    O::PlayerMap<std::int32_t> map;
    for (const auto& [id, score] : entries) map[id] = score;
    return map;
}

class MatchEndFixture : public OnlineUiFixture {
protected:
    struct Request {
        std::string matchId;
        // Kept here after the callback has returned, so a request can be answered long after it
        // was sent, or not at all.
        std::shared_ptr<P::TaskCompletionSource<std::optional<Settlement>>> answer;
    };

    void SetUp() override {
        OnlineUiFixture::SetUp();
        Quillmoor::Match3::View::Drawn::Match3Win::RegisterPrototype();
    }
    OU::OnlineMatch3UiController& MakeEndRoot() {
        MakeRoot();
        // Must come before the first frame with a finished match, or the request would go to the
        // controller's own settlement.
        Script(*ui);
        return *ui;
    }
    void Script(OU::OnlineMatch3UiController& screens) {
        screens.settleReward = [this](const O::OnlineMatch3State& state) {
            auto answer = std::make_shared<P::TaskCompletionSource<std::optional<Settlement>>>();
            requests.push_back({state.MatchId, answer});
            return answer->GetTask();
        };
    }
    // A finished two-player match of "me" against "rival".
    void Finish(const std::string& matchId, int mine, int theirs, std::string winner = {}) {
        auto& s = State();
        s.MatchId = matchId;
        s.LocalPlayerId = "me";
        s.PlayerOrder = {"me", "rival"};
        s.PlayerLabels = Labels({{"me", "Me"}, {"rival", "Dara"}});
        s.Scores = Scores({{"me", mine}, {"rival", theirs}});
        s.WinnerId = std::move(winner);
        // Reset on each call, so a test that wants a draw has to set the flag after Finish.
        s.IsDraw = false;
        s.GamePhase = "finished";
        s.UiPhase = Phase::MatchEnd;
    }
    void Answer(std::size_t i, std::optional<Settlement> settlement) {
        // Throws when no request with this index was sent, so a wrong index ends the test instead
        // of reading past the list.
        requests.at(i).answer->TrySetResult(std::move(settlement));
        Step();
    }
    static Settlement Paid(const std::string& matchId, const std::string& outcome, int coins, int gems) {
        return Settlement{matchId, "me", outcome, coins, gems};
    }
    // Real seconds pass in frames of 0.05 s.
    void Seconds(double s) { RunFrames(static_cast<int>(s / 0.05 + 0.5)); }
    std::string ScoresShown() const { return ui->matchEndScoresRtl ? ui->matchEndScoresRtl->text() : std::string(); }
    std::size_t WinWindows() const {
        return root->GetComponentsInChildren<Quillmoor::Match3::View::Drawn::Match3Win>(true).size();
    }

    std::vector<Request> requests;
};

}  // namespace OnlineUiTest
