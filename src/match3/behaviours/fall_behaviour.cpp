#include "match3/behaviours/fall_behaviour.h"

#include "match3/behaviours/block_factory.h"
#include "match3/behaviours/board_flow.h"
#include "match3/board/board.h"
#include "match3/boosters/booster_activation_service.h"
#include "match3/cells/cell.h"
#include "match3/modules/feature_modules.h"

namespace Quillmoor::Match3 {

using Cells::Cell;
using namespace Cells::Modules;

FallBehaviour::FallBehaviour(Board& board, BlockFactory& factory) : _board(board), _blockFactory(factory) {}

namespace {
std::atomic<std::uint64_t> gStretches{0};

// A flow the stretch found occupied or hidden all the way up has nothing to move: its step would
// start above its top cell. Most flows are so in a fall's later waves.
inline bool Settled(const Flow& flow, std::uint64_t stretch) {
    return flow.knownIn == stretch && flow.fullBelow == flow.Cells.size() && !flow.FeedsAnother();
}
// Such a flow without sub flows: its whole step would move nothing, so it is not even called.
inline bool SettledLeaf(const Flow& flow, std::uint64_t stretch) {
    return flow.subFlows.empty() && Settled(flow, stretch);
}
}  // namespace

void FallBehaviour::NewStretch() { _stretch = gStretches.fetch_add(1, std::memory_order_relaxed) + 1; }

void FallBehaviour::Fall() {
    _isFinished = false;
    NewStretch();
    _board.EnforceAllBoosterExclusiveOccupancy();
    bool moved = false;
    FallBoostersUntilStable(moved);
    RunWaves();
}

void FallBehaviour::FallBoostersUntilStable(bool& movedAny) {
    BoardFlow* boardFlow = _board.GetBoardFlow();
    // With no booster anywhere the walk moves nothing.
    if (!boardFlow || BoosterModule::LiveCount() == 0) return;
    for (bool moved = true; moved;) {
        moved = false;
        std::vector<Flow*> copy;
        const std::vector<Flow*>* flows = boardFlow->CurrentFlows();
        if (!flows) flows = &(copy = boardFlow->GetFlows());
        for (Flow* flow : *flows)
            if (!SettledLeaf(*flow, _stretch)) moved |= FallStep(*flow, true, true);
        movedAny |= moved;
    }
}

void FallBehaviour::RunWaves() {
    BoardFlow* boardFlow = _board.GetBoardFlow();
    // The flows the waves still walk, in order: the stretch stays the same through these waves,
    // so a flow found a full leaf stays one and leaves the list.
    std::vector<Flow*> walk;
    const std::vector<Flow*>* walkOf = nullptr;
    for (;;) {
        _fallCounter = 0;
        bool moved = false;
        _inWave = true;
        if (boardFlow) {
            std::vector<Flow*> copy;
            const std::vector<Flow*>* flows = boardFlow->CurrentFlows();
            if (!flows) flows = &(copy = boardFlow->GetFlows());
            if (flows != walkOf) {
                walk.assign(flows->begin(), flows->end());
                walkOf = flows == &copy ? nullptr : flows;
            }
            std::size_t kept = 0;
            for (std::size_t i = 0; i < walk.size(); ++i) {
                Flow* flow = walk[i];
                if (SettledLeaf(*flow, _stretch)) continue;
                walk[kept++] = flow;
                moved |= FallStep(*flow, true, false);
            }
            walk.resize(kept);
        }
        _inWave = false;
        if (moved) {
            if (_fallCounter > 0) return;  // the last fall's end starts the next wave
            continue;
        }
        bool boosterMoved = false;
        FallBoostersUntilStable(boosterMoved);
        if (boosterMoved) continue;
        _isFinished = true;
        _board.SyncAllTileViewsToLogic();
        return;
    }
}

void FallBehaviour::OnFallComplete() {
    _fallCounter -= 1;
    if (_fallCounter == 0 && !_inWave) {
        NewStretch();  // the board may have changed while the view animated
        RunWaves();
    }
}

bool FallBehaviour::FallStep(Flow& flow, bool includeProvider, bool boostersOnly) {
    bool moved = !Settled(flow, _stretch) && FallOneStepOccupants(flow, includeProvider, boostersOnly);
    // Straight falls come before diagonal slides: a sub flow may draw from outside only when
    // nothing above it moved in this step.
    for (std::size_t i = 0; i < flow.subFlows.size(); ++i)
        if (!SettledLeaf(*flow.subFlows[i], _stretch)) moved |= FallStep(*flow.subFlows[i], !moved, boostersOnly);
    return moved;
}

bool FallBehaviour::FallOneStepOccupants(Flow& flow, bool includeProvider, bool boostersOnly) {
    // The cells at a flow's bottom that are occupied or hidden stay so while no other flow
    // draws from it: only a fall into an empty cell below could take their occupants. Each
    // step starts above them (a settled flow skips every cell).
    std::size_t start = flow.Cells.size();
    const bool track = !flow.FeedsAnother();
    if (track) {
        if (flow.knownIn == _stretch) start -= flow.fullBelow;
        else flow.fullBelow = 0, flow.knownIn = _stretch;
    }
    bool bottomRun = track;
    // Once a search upwards finds no occupant, none lies above any cell further up either,
    // until something in the board changes: those cells skip the search (a column emptied down
    // to the spawner was searched once per cell before).
    bool noneAbove = false;
    for (std::size_t i = start; i-- > 0;) {
        Cell* cell = flow.Cells[i];
        if (!cell->IsVisible || cell->HasTileOccupant()) {
            if (bottomRun) ++flow.fullBelow;
            continue;
        }
        bottomRun = false;
        Cell* provider = noneAbove ? flow.OutsideProviderOf(i, includeProvider) : nullptr;
        if (!noneAbove) {
            for (std::size_t k = i; k-- > 0 && !provider;)
                if (flow.Cells[k]->IsVisible && flow.Cells[k]->HasTileOccupant()) provider = flow.Cells[k];
            if (!provider) {
                noneAbove = true;
                provider = flow.OutsideProviderOf(i, includeProvider);
            }
        }
        if (!provider) continue;
        noneAbove = false;  // what follows may change the board
        if (boostersOnly) {
            provider->EnforceBoosterExclusiveOccupancy();
            if (provider->Contains<BoosterModule>() && !cell->Contains<BoosterModule>()) {
                ExchangeBooster(*provider, *cell);
                return true;
            }
            continue;
        }
        if (TryExchangeBlock(*provider, *cell)) return true;
    }
    return false;
}

void FallBehaviour::ExchangeBooster(Cell& provider, Cell& empty) {
    if (!provider.TryMoveBoosterTo(&empty)) return;
    _board.BoosterActivation().OnBoosterRelocated(&provider, &empty);
}

bool FallBehaviour::TryExchangeBlock(Cell& provider, Cell& empty) {
    if (empty.HasTileOccupant() || provider.Contains<BoosterModule>()) return false;
    if (!provider.Contains<BlockModule>() && provider.Contains<SpawnerModule>())
        _blockFactory.CreateFallingBlock(provider);
    auto* block = provider.GetModule<BlockModule>();
    if (!block) return false;
    if (!provider.TryMoveBlockTo(&empty)) return false;
    _fallCounter += 1;
    // The block's host is the cell it fell into: without a cell view, asking makes no view.
    if (empty.View) block->EnsureBlockView();
    if (!block->BlockView()) {
        // Without a view the fall ends at once: counted here, without a completion to hand out.
        OnFallComplete();
        provider.EnforceBoosterExclusiveOccupancy();
        empty.EnforceBoosterExclusiveOccupancy();
        return true;
    }
    auto keep = block->shared_from_this();  // the cell holds it now; a view's fall may outlast that
    Platform::Ref<FallBehaviour> alive(this);
    auto counted = std::make_shared<bool>(false);
    block->Fall(empty.position, [this, alive, counted] {
        if (*counted || !alive) return;  // a fall's end counts once
        *counted = true;
        OnFallComplete();
    });
    provider.EnforceBoosterExclusiveOccupancy();
    empty.EnforceBoosterExclusiveOccupancy();
    return true;
}

}  // namespace Quillmoor::Match3
