#pragma once
// The input tests' bench: the replay bench (session, recording socket, view-only 8 x 8 board,
// turn presenter) with the session's input gate configured on that board, the optimistic swap
// handed to the presenter's applier, and a joined match in play on my turn (version 5) whose
// board holds a block on every cell (no three alike in a row or column).
//   Gate()                  - the session's gate
//   Booster(x, y, name)     - that cell's block replaced by the server-named booster
//   Jumbo(x, y)             - that cell's block made a jumbo block
//   Attach()                - the gate takes the board again (as after a snapshot)

#include <cstdint>
#include <string>

#include "online/input/online_match3_input_gate.h"
#include "online/presentation/online_booster_presenter.h"
#include "replay_test_support.h"

namespace Quillmoor::Online::Testing {

class InputFixture : public ReplayFixture {
protected:
    void SetUp() override {
        ReplayFixture::SetUp();
        Gate().Configure(&controller->State(), [this] { return controller->CanAcceptLocalInput(); });
        controller->Handoffs().attachGate = [this] { Gate().AttachPresentationBoard(board.get()); };
        controller->Handoffs().playOptimisticSwap = [this](std::int32_t fx, std::int32_t fy, std::int32_t tx,
                                                           std::int32_t ty) {
            ++optimisticSwaps;
            Applier().PlayOptimisticSwap(fx, fy, tx, ty);
        };
        JoinAndSync(5);
        Columns columns(8);
        for (std::int32_t x = 0; x < 8; ++x)
            for (std::int32_t y = 0; y < 8; ++y) columns[static_cast<std::size_t>(x)].push_back(1 + (x + 2 * y) % 5);
        Fill(columns);
        Attach();
        Sounds().clear();
    }

    OnlineMatch3InputGate& Gate() { return controller->InputGate(); }
    void Attach() { controller->Handoffs().attachGate(); }
    void Booster(std::int32_t x, std::int32_t y, const char* name) {
        OnlineBoosterPresenter::AttachBoosterVisual(board->GetCell(x, y), name, &view, false);
        Attach();
    }
    void Jumbo(std::int32_t x, std::int32_t y) {
        OnlineBoosterPresenter::AttachJumboVisual(board->GetCell(x, y), 4);
        Attach();
    }
    std::size_t Wrong() const {
        std::size_t n = 0;
        for (const auto& s : services->sounds) n += s == "WrongSwitch";
        return n;
    }

    int optimisticSwaps = 0;
};

}  // namespace Quillmoor::Online::Testing
