#pragma once
// The swap state's static events. The state itself is wired with the board's state table.

#include "platform/util/event.h"

namespace Quillmoor::Match3::BoardStates {

class SwapState {
public:
    // Raised when the board has come to rest and waits for the player's move.
    static Platform::Event<>& EnterState() {
        static Platform::Event<> e;
        return e;
    }
    static void ResetStatics() { EnterState().Clear(); }
};

}  // namespace Quillmoor::Match3::BoardStates
