#pragma once
// The local input gate as far as the session drives it: open or closed. The touch handling that
// turns presses and drags into swaps and taps lives with the board.

namespace Quillmoor::Online {

class OnlineMatch3InputGate {
public:
    bool Enabled() const { return _enabled; }
    void Enable() { _enabled = true; }
    // Closed: disabled, and a pressed booster or a half-made tap is forgotten.
    void Close() { _enabled = false; }

private:
    bool _enabled = false;
};

}  // namespace Quillmoor::Online
