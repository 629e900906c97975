#pragma once
// The match state's flags that other parts of the board read. The state itself is wired with
// the board's state table.

#include <cstdint>

namespace Quillmoor::Match3::BoardStates {

class MatchState {
public:
    // Set when the swap state ends, cleared when the next match pass starts: the first pass
    // after a swap lets lines run past boosters.
    static inline bool CommingFromSwap = false;
    // The next match pass does not splash neighbours (the hammer).
    static inline bool IgnoreAdjacent = false;
    static inline std::int32_t AudioChromIndex = 1;
    static void ResetStatics() {
        CommingFromSwap = false;
        IgnoreAdjacent = false;
        AudioChromIndex = 1;
    }
};

}  // namespace Quillmoor::Match3::BoardStates
