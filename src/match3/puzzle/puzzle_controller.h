#pragma once
// The level controller's static flags that the board model reads. The controller itself runs
// the level from its start window to a win or a loss.

namespace Quillmoor::Match3 {

class PuzzleController {
public:
    // True while a challenge event is available: falling blocks may carry coupons.
    static inline bool IsCouponEvent = false;
    static void SetCouponEvent(bool state) { IsCouponEvent = state; }
    static void ResetStatics() { IsCouponEvent = false; }
};

}  // namespace Quillmoor::Match3
