#pragma once
// "Board:Match" and the merger of overlapping matches: find the matches, hit their cells and
// play the rising chime.

#include <cstdint>

#include "match3/board/match_info.h"
#include "match3/states/board_state.h"

namespace Quillmoor::Match3::View {
class IBoardView;
}

namespace Quillmoor::Match3 {
class MatchBehaviour;
}

namespace Quillmoor::Match3::BoardStates {

class MatchInfoMerger {
public:
    // Combines the records of one pass in place.
    static void Merge(MatchInfoList& matchInfos);
};

class MatchState : public FlagState {
public:
    MatchState(MatchBehaviour& matchBehaviour, View::IBoardView* boardView)
        : _matchBehaviour(&matchBehaviour), _boardView(boardView) {
        AudioChromIndex = 0;
    }

    // Set when the swap state ends, cleared when the next match pass starts: the first pass
    // after a swap lets lines run past boosters.
    static inline bool CommingFromSwap = false;
    // The next match pass does not splash neighbours (the hammer).
    static inline bool IgnoreAdjacent = false;
    // The match chime, 1 for the first pass of a move and one higher per cascade, up to 7.
    static inline std::int32_t AudioChromIndex = 0;
    static void ResetStatics() {
        CommingFromSwap = false;
        IgnoreAdjacent = false;
        AudioChromIndex = 0;
    }

    void OnEnter() override;

private:
    void OnMatches();
    void ResetCombos();

    MatchBehaviour* _matchBehaviour;
    [[maybe_unused]] View::IBoardView* _boardView;
};

}  // namespace Quillmoor::Match3::BoardStates
