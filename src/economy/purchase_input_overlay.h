#pragma once
// While a purchase is shown over the game, taps must not reach the game's scene objects.
// The shop sets the flag; the clickable-object system reads it.

namespace Quillmoor::Economy {

class PurchaseInputOverlay {
public:
    static bool BlocksGameInput() { return Flag(); }
    static void SetBlocksGameInput(bool blocks) { Flag() = blocks; }

private:
    static bool& Flag() {
        static bool blocks = false;
        return blocks;
    }
};

}  // namespace Quillmoor::Economy
