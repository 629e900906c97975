#pragma once
// --print-play: what an outside driver needs to play a level by mouse, on the output stream, in
// window pixels (origin top-left):
//   window <Name> <Button>@x,y ... [coins=N]
//                                        when a level window has opened, its visible buttons (the
//                                        win window adds its counted coins)
//   rest moves=N hud=N best=x,y>x,y pieces=x,y:Colour;...
//                                        each time the board waits for a swap: the moves left, the
//                                        display's moves text, the predictor's best swap (or
//                                        best=none) and every plain piece

#include <memory>
#include <ostream>

namespace Quillmoor::Match3 {
class PuzzleController;
namespace View {
class LevelWindowsHub;
}
}  // namespace Quillmoor::Match3

namespace Quillmoor::Main {

class PlayPrinter {
public:
    PlayPrinter(std::ostream& out, Match3::View::LevelWindowsHub& hub, Match3::PuzzleController& controller);
    ~PlayPrinter();
    // Once a frame, after the level's own update.
    void Frame();

private:
    struct State;
    std::unique_ptr<State> _state;
};

}  // namespace Quillmoor::Main
