#pragma once
// --print-play: what an outside driver needs to play a level by mouse, on the output stream, in
// window pixels (origin top-left):
//   window <Name> <Button>@x,y ...       when a level window has opened, its visible buttons
//   rest moves=N best=x,y>x,y pieces=x,y:Colour ...
//                                        each time the board waits for a swap: the moves left,
//                                        the predictor's best swap (or best=none) and every piece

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
