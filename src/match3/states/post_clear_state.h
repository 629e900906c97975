#pragma once
// The post-clear state's flag that the board's conditions read. The state itself is wired with
// the board's state table.

namespace Quillmoor::Match3::BoardStates {

class PostClearState {
public:
    // The post-clear step set off a new blast, so the clear cycle must run again.
    static inline bool UpdateNeeded = false;
    static void ResetStatics() { UpdateNeeded = false; }
};

}  // namespace Quillmoor::Match3::BoardStates
