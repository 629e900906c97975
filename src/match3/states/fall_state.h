#pragma once
// The fall state's static events. The state itself is wired with the board's state table.

#include "platform/util/event.h"

namespace Quillmoor::Match3::BoardStates {

class FallState {
public:
    // The fall has begun.
    static Platform::Event<>& Entered() {
        static Platform::Event<> e;
        return e;
    }
    // The fall state has ended (once per fall of a cascade).
    static Platform::Event<>& FallComplete() {
        static Platform::Event<> e;
        return e;
    }
    static void ResetStatics() {
        Entered().Clear();
        FallComplete().Clear();
    }
};

}  // namespace Quillmoor::Match3::BoardStates
