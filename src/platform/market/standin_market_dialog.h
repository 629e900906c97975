#pragma once
// The stand-in market's purchase dialog in windowed runs: the product's title and price with Buy
// and Cancel, on its own canvas above every canvas of the game (the purchase overlay sorts at
// 32767). The backdrop takes every touch. Use() makes it the stand-in's dialog.

#include "platform/market/standin_market.h"

namespace Quillmoor::Platform {

class SceneObject;

class StandInMarketDialog {
public:
    static constexpr const char* ObjectName = "StandInMarketDialog";
    static constexpr int SortingOrder = 32768;

    static void Use() { StandInMarket::SetDialog(&Show); }
    static void Show(const StandInProduct& product, std::function<void(bool buy)> answer);
    // The dialog on screen, or nullptr.
    static SceneObject* Active();
    // Presses Buy or Cancel as a tap would; false without a dialog.
    static bool Press(bool buy);
};

}  // namespace Quillmoor::Platform
