// The session's local commands: the gate's accepted swaps and taps, their sending with one
// retry and roll-back, and the forfeit with its wait for the server's match end.

#include <exception>
#include <stdexcept>
#include <string>

#include "match3/modules/block_module.h"
#include "match3/views/i_board_view.h"
#include "online/online_log.h"
#include "online/online_match3_controller.h"
#include "online/presentation/online_booster_input_policy.h"
#include "online/presentation/online_presentation_board.h"
#include "platform/tasks/frame_scheduler.h"
#include "platform/time/time.h"

namespace Quillmoor::Online {

namespace {
namespace S = ServerStrings;

// 120 waits of 0.1 seconds give the server about 12 seconds to end the match after a forfeit.
constexpr int kForfeitWaits = 120;
constexpr double kForfeitWaitSeconds = 0.1;
}  // namespace

// Runs before the send, so the id and version are already recorded when an answer can arrive.
// Closing the gate keeps the player from starting a second command meanwhile.
void OnlineMatch3Controller::MarkPending(const Command& command) {
    _state.PendingCommandId = command.commandId;
    _state.ClientPhase = OnlineClientPhase::CommandSent;
    _state.PendingCommandVersion = _state.StateVersion;
    CloseInputGate();
}

void OnlineMatch3Controller::OnSwapRequested(std::int32_t fromX, std::int32_t fromY, std::int32_t toX,
                                             std::int32_t toY) {
    if (!CanAcceptLocalInput()) return;
    const OnlinePresentationBoard* board = _inputGate.Board();
    const auto* from = board ? board->GetCell(fromX, fromY) : nullptr;
    const auto* to = board ? board->GetCell(toX, toY) : nullptr;
    std::string reason;
    // A swap the policy rejects costs only the sound: nothing is sent, nothing becomes pending and
    // the gate stays open.
    if (OnlineMatch3BoosterInputPolicy::TryGetSwapRejection(from, to, reason)) {
        Match3::View::BoardViewServices::PlayAudio("WrongSwitch");
        return;
    }
    _inputGate.ClearPendingTapState();
    // The swap is shown before the server has answered; RecoverUnconfirmedCommand asks for it to
    // be reverted if the command cannot be sent.
    if (_handoffs.playOptimisticSwap) _handoffs.playOptimisticSwap(fromX, fromY, toX, toY);
    Command command = _commandSender.CreateSwap(fromX, fromY, toX, toY, _state.StateVersion, _state.TurnNumber);
    // Has to come before the move in the next statement, since it reads the command's id.
    MarkPending(command);
    auto sent = SendCommandSafeAsync(std::move(command));
    (void)sent;
}

void OnlineMatch3Controller::OnTapRequested(std::int32_t x, std::int32_t y) {
    if (!CanAcceptLocalInput()) return;
    const OnlinePresentationBoard* board = _inputGate.Board();
    const auto* cell = board ? board->GetCell(x, y) : nullptr;
    if (!cell) return;
    const auto* block = cell->GetModule<Match3::Cells::Modules::BlockModule>();
    // Taps count only on a jumbo block or a cell with an activatable booster; others are dropped
    // without a sound.
    if (!(block && block->IsJumbo) && !OnlineMatch3BoosterInputPolicy::CellHasActivatableBooster(cell)) return;
    _inputGate.ClearPendingTapState();
    Command command = _commandSender.CreateTap(x, y, _state.StateVersion, _state.TurnNumber);
    MarkPending(command);
    auto sent = SendCommandSafeAsync(std::move(command));
    (void)sent;
}

Platform::Task<void> OnlineMatch3Controller::SendCommandSafeAsync(Command command) {
    return SendCommandSafeCore(this, _life, std::move(command));
}

// Takes a raw pointer together with a weak life token because the controller can be destroyed
// while a send is awaited. After each failed send the token is checked before self is touched
// again. The command lives in the coroutine, so both attempts carry the same id.
Platform::Task<void> OnlineMatch3Controller::SendCommandSafeCore(OnlineMatch3Controller* self,
                                                                 std::weak_ptr<int> life, Command command) {
    self->_state.ClientPhase = OnlineClientPhase::WaitingForServer;
    self->_pendingCommandSentAt = Platform::Time::unscaledTime();
    auto network = self->_network;
    if (!network) co_return;
    std::exception_ptr failure;
    try {
        auto send = network->SendCommandAsync(command);
        co_await send;
        // A completed send leaves the command pending: it means the message went out, not that the
        // server has accepted the move.
        co_return;
    } catch (...) {
        // C++ does not allow co_await inside a catch handler, so the exception is kept and the
        // retry runs after the block.
        failure = std::current_exception();
    }
    if (life.expired()) co_return;
    OnlineLog::Warn("SendCommand failed: " + Platform::Diag::MessageOf(failure) + ". Retrying the same command.");
    try {
        auto retry = network->SendCommandAsync(command);
        co_await retry;
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (life.expired()) co_return;
    OnlineLog::Warn("SendCommand retry failed: " + Platform::Diag::MessageOf(failure));
    self->RecoverUnconfirmedCommand();
}

// Drops the pending command after both sends failed. The state is reset first, and the turn wait
// is entered only once the revert reports its end, or at once when no revert is installed.
void OnlineMatch3Controller::RecoverUnconfirmedCommand() {
    _pendingCommandSentAt = -1;
    _state.PendingCommandId.clear();
    _state.PendingCommandVersion = -1;
    _state.ClientPhase = OnlineClientPhase::WaitingForTurn;
    if (!_handoffs.revertOptimisticSwap) {
        EnterWaitingForTurn();
        return;
    }
    std::weak_ptr<int> life = _life;
    _handoffs.revertOptimisticSwap([this, life] {
        // The callback can outlive the controller, hence the token check before this is used.
        if (!life.expired()) EnterWaitingForTurn();
    });
}

// ---- forfeit ----

Platform::Task<void> OnlineMatch3Controller::ForfeitAsync() { return ForfeitCore(this, _life); }

Platform::Task<void> OnlineMatch3Controller::ForfeitCore(OnlineMatch3Controller* self, std::weak_ptr<int> life) {
    // Without a match, or after its end, a forfeit is a quiet success.
    if (self->_state.MatchId.empty() || self->_state.GamePhase == S::Finished) co_return;
    const std::string matchId = self->_state.MatchId;
    self->_forfeitRequested = true;
    self->CloseInputGate();
    // The command is created once and kept, so calling again after a failure resends the same id
    // instead of issuing a second forfeit.
    if (!self->_forfeitCommand) self->_forfeitCommand = self->_commandSender.CreateForfeit();
    const Command command = *self->_forfeitCommand;
    if (!self->_network) throw std::runtime_error("No match socket to send the forfeit on.");
    auto network = self->_network;
    auto send = network->SendCommandAsync(command);
    co_await send;  // a failure goes to the caller; the stored command is resent next time
    for (int waits = 0;; ++waits) {
        if (waits >= kForfeitWaits) throw std::runtime_error("Server has not confirmed the forfeit yet.");
        // The life check must stay first, as the other two conditions read through self. A changed
        // match id also ends the wait, because the match being forfeited is no longer the current
        // one.
        if (life.expired() || self->_state.MatchId != matchId || self->_state.GamePhase == S::Finished) co_return;
        auto wait = Platform::DelayRealtime(kForfeitWaitSeconds);
        co_await wait;
    }
}

}  // namespace Quillmoor::Online
