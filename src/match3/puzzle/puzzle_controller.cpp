/*
 * Runs a level through four states (init, enter, play, exit) and holds what they share: the level
 * data, the board, the profile and the view. Enter clears what an earlier level left, stores the
 * new level, looks up its services through Context, and ends in CreateFsm, which builds and starts
 * a fresh machine that Tick then advances. The goals and the move count live in the static
 * QuestGiver, so disposing the board also cuts that class off. A win is paid through PayWin, whose
 * flag lets WinTheGame call it again without a second payout.
 */
#include "match3/puzzle/puzzle_controller.h"

#include "core/audio/audio_module.h"
#include "core/audio/audio_player.h"
#include "core/logging/log.h"
#include "core/serialization/message_pack_startup.h"
#include "economy/wallet.h"
#include "economy/wallet_transaction.h"
#include "match3/board/board.h"
#include "match3/puzzle/quest_giver.h"
#include "match3/puzzle/states/enter_state.h"
#include "match3/puzzle/states/exit_state.h"
#include "match3/puzzle/states/init_state.h"
#include "match3/puzzle/states/playing_state.h"
#include "match3/views/board_view_factory.h"
#include "match3/views/null_board_view.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time.h"
#include "profile/player_profile.h"
#include "profile/profile_module.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quillmoor::Match3 {

namespace {

constexpr std::string_view kPuzzleChannel = "Match3";
using Economy::CurrencyName;

// Truncation toward zero into an unsigned amount; negative and NaN give 0.
std::uint32_t ToAmount(float value) {
    // The negated test matters: NaN fails each comparison, so "value <= 0" would let it through to
    // the cast, which is undefined for it.
    if (!(value > 0.0f)) return 0;
    // The limit is 2^32 - 256, the largest float below 2^32. From there on the result saturates,
    // because casting a float beyond the unsigned range is undefined.
    if (value >= 4294967040.0f) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(value);
}

}  // namespace

void PuzzleController::ResetStatics() {
    IsCouponEvent = false;
    PuzzleState::stateContext.reset();
    TelemetrySink = nullptr;
}

PuzzleController::PuzzleController() { Serialization::MessagePackHelper::ConfigMessagePack(); }

PuzzleController::~PuzzleController() {
    // States disconnect from every window and board event as they go.
    _fsm.reset();
    // The machine was built on raw pointers to these states, so it has to be gone before they are.
    _initState.reset();
    _enterState.reset();
    _playingState.reset();
    _exitState.reset();
    if (_board && !_boardDisposed) DisposeBoard();
}

void PuzzleController::Enter(std::shared_ptr<BoardData> data, const Profile::GameData* gameData,
                             bool isChallengeAvailable, bool isRandomLevel) {
    // A board and goals left running by an earlier level must not count this level's moves.
    if (_board && !_boardDisposed) DisposeBoard();
    // DisposeBoard does this too, but it is skipped when no live board exists, while the static
    // goals may still hold listeners.
    QuestGiver::Dispose();

    _boardData = std::move(data);
    if (_boardData) {
        try {
            _boardData->Deserialize(false);
        } catch (const std::exception& e) {
            // The init state meets the same record and stays put; the caller is not taken down.
            Logger::Log::Error(kPuzzleChannel, std::string("The level's cells cannot be read: ") + e.what());
        }
    }
    _isRandomLevel = isRandomLevel;
    // A copy, so the caller's record need not outlive this call. When it is null, CalcBonusCoin
    // falls back to a default GameData.
    _gameData = gameData ? std::optional<Profile::GameData>(*gameData) : std::nullopt;
    _extraMoves = 0;

    // Dropped before the lookup: without a Context the level runs with no profile, so GetWallet
    // gives null and SaveProfile does nothing.
    _gameUi = nullptr;
    _profile.reset();
    _profileModule.reset();
    if (Context) {
        _profileModule = Context->Get<Profile::ProfileModule>();
        _profile = _profileModule ? _profileModule->GetLatestActiveProfile() : nullptr;
        if (auto audio = Context->Get<Core::Modules::Audio::AudioModule>()) _audioPlayer = audio->GetAudioPlayer();
        _gameUi = _gameUiOverride ? _gameUiOverride : View::IGameUiManager::Installed();
        if (_gameUi) _gameUi->CloseHomeLayers();
    }
    // Set before CreateFsm, because that call already starts the machine.
    SetCouponEvent(isChallengeAvailable);
    CreateFsm();
}

void PuzzleController::CreateFsm() {
    // The old machine may be the caller (a handler of its Exit); it goes at the next frame.
    if (_fsm) {
        for (PuzzleState* state : {static_cast<PuzzleState*>(_initState.get()), static_cast<PuzzleState*>(_enterState.get()),
                                   static_cast<PuzzleState*>(_playingState.get()), static_cast<PuzzleState*>(_exitState.get())})
            state->Detach();
        // Moving the pointers leaves the members null, ready for the new states. A list is used
        // because Enter can run more than once before the next Tick empties it.
        _retired.push_back(Retired{std::move(_fsm), std::move(_initState), std::move(_enterState),
                                   std::move(_playingState), std::move(_exitState)});
    }
    _initState = std::make_unique<InitState>();
    _enterState = std::make_unique<EnterState>();
    _playingState = std::make_unique<PlayingState>();
    _exitState = std::make_unique<ExitState>();

    using StateMachine::DelegatedCondition;
    using StateMachine::Transition;
    Transition::CreateAndAssign(*_initState, _enterState.get());
    // ExitWithoutPlay leads to the exit state, otherwise play begins. The lambda reads the flag
    // when the transition is tested, so a state can still set it after the machine has started.
    Transition::CreateAndAssign(*_enterState, _exitState.get(), _playingState.get(),
                                std::make_shared<DelegatedCondition>([this] { return ExitWithoutPlay; }));
    Transition::CreateAndAssign(*_playingState, _exitState.get());
    // With Restart set the level goes back to the init state; otherwise the null target ends the
    // machine.
    Transition::CreateAndAssign(*_exitState, _initState.get(), nullptr,
                                std::make_shared<DelegatedCondition>([this] { return Restart; }));

    _fsm = std::make_unique<StateMachine::Fsm<PuzzleController>>(this, _initState.get(), false);
    _fsm->Name = "Puzzle";
    _fsm->AddState(_enterState.get());
    _fsm->AddState(_playingState.get());
    _fsm->AddState(_exitState.get());
    _fsm->Start();
}

std::string PuzzleController::CurrentStateName() const {
    if (!_fsm || !_fsm->CurrentState()) return "";
    return _fsm->CurrentState()->Name;
}

void PuzzleController::Tick(float deltaTime) {
    // Cleared before the update, not after it: a machine that gets replaced during the Update
    // below stays alive until the next Tick, so its own call can return first.
    _retired.clear();
    if (_fsm) _fsm->Update(deltaTime);
}

void PuzzleController::Update() { Tick(Platform::Time::deltaTime()); }

void PuzzleController::DisposeBoard() {
    if (_boardDisposed) return;
    // Set first, so a call that comes back here during the disposal returns at once. The goals let
    // go of the board's events before the board is disposed. The Board object itself stays, and
    // CurrentBoard still returns it.
    _boardDisposed = true;
    QuestGiver::Dispose();
    if (_board) _board->Dispose();
}

void PuzzleController::SetBoardBoosters(std::vector<BoosterType> boosters) {
    // Without a board the boosters are dropped, not kept for a later one.
    if (_board) _board->CacheInitialBoosters(std::move(boosters));
}

void PuzzleController::SetBoardFingerBooster(BoosterType booster) {
    if (_board) _board->CacheBoosterUnderFinger(booster);
}

void PuzzleController::UnSetBoardFingerBooster() {
    if (_board) _board->ClearBoosterUnderFinger();
}

// Example with a reward of 80, LevelBonusRatio 0.5, MaxBonusRatio 0.25 and 20 total moves: the
// base is 40 and the cap 20. With 5 moves left the bonus is 5 / 20 * 40 = 10; with 15 left it
// would be 30 and is cut to 20.
std::uint32_t PuzzleController::CalcBonusCoin(std::int32_t movesLeft) const {
    if (!_boardData) return 0;
    const std::int32_t totalMoves = _boardData->questData.totalMoves;
    // No budget, no bonus (and no division by zero).
    if (totalMoves <= 0) return 0;
    const Profile::GameData defaults;
    const Profile::GameData& data = _gameData ? *_gameData : defaults;
    const float reward = static_cast<float>(_boardData->reward);
    const std::uint32_t base = ToAmount(data.LevelBonusRatio * reward);
    // The division is done in floats, as integers would give 0 for any share below one. Added
    // moves can push the share above one, which the cap then bounds; a negative count gives 0.
    const std::uint32_t bonus =
        ToAmount(static_cast<float>(movesLeft) / static_cast<float>(totalMoves) * static_cast<float>(base));
    const std::uint32_t cap = ToAmount(data.MaxBonusRatio * reward);
    return std::min(bonus, cap);
}

std::uint32_t PuzzleController::CalcReward(std::int32_t movesLeft) const {
    const std::uint32_t reward = _boardData ? _boardData->reward : 0;
    return reward + CalcBonusCoin(movesLeft);
}

void PuzzleController::WinTheGame(std::uint32_t coinsWon, std::uint32_t couponsWon) {
    // Does nothing if the win was already paid when its window opened. It comes first so that
    // listeners of WinWindowLeft find the payout done.
    PayWin(coinsWon, couponsWon);
    WinWindowLeft.Raise();
    if (_gameUi) {
        _gameUi->OpenHomeEditorCanvas();
        _gameUi->OpenSceneUiController();
    }
}

void PuzzleController::PayWin(std::uint32_t coinsWon, std::uint32_t couponsWon) {
    if (_winTheGameFinalized) return;
    // Set before anything is paid, so a listener of WinMatch3Level that ends up here again cannot
    // pay twice.
    _winTheGameFinalized = true;
    // A random level pays no coins, but its coupons are still paid.
    const std::uint32_t coins = _isRandomLevel ? 0 : coinsWon;
    // The take and the progress the win's listeners record are one save.
    Profile::ProfileModule::SaveBatch batch(_profileModule.get());
    if (auto* wallet = GetWallet()) {
        Economy::WalletTransaction tx(*wallet, Economy::LevelWinReason);
        tx.Earn(CurrencyName::Coin, coins, "Match3Level", -1);
        // Read before WinMatch3Level is raised, since its listeners record the progress. With 11
        // as the last level won, the coupons are booked under 12; without a State they are booked
        // under 1.
        const std::int32_t lastWon = _profile && _profile->State ? _profile->State->LastMatch3LevelWon : 0;
        tx.Earn(CurrencyName::Coupon, couponsWon, "Match3Level", lastWon + 1);
        tx.Commit();
    }
    // Raised even when there is no wallet, and with the coins really granted, so 0 for a random
    // level.
    if (_boardData) WinMatch3Level.Raise(*_boardData, coins, couponsWon);
}

void PuzzleController::PlayClip(const std::string& clip, float delay) {
    if (_audioPlayer) _audioPlayer->PlayClip(clip, delay);
}

void PuzzleController::Telemetry(const std::string& type) const {
    if (!TelemetrySink || !_boardData) return;
    TelemetrySink(type, std::to_string(_boardData->index));
}

void PuzzleController::SaveProfile() {
    if (!_profileModule) return;
    try {
        _profileModule->Save(Profile::SaveReason::LevelBookkeeping);
    } catch (const std::exception& e) {
        Logger::Log::Error(kPuzzleChannel, std::string("Saving the profile failed: ") + e.what());
    }
}

Economy::Wallet* PuzzleController::GetWallet() const { return _profile ? _profile->Wallet.get() : nullptr; }

View::IBoardView* PuzzleController::ActiveView() {
    // The order is the view set from outside, the one already drawn, a new one from the factory,
    // then the null view. A failed cast falls through to the next choice, so callers always get a
    // view.
    if (_externalView) return _externalView;
    if (auto* drawn = dynamic_cast<View::IBoardView*>(_drawnView.Get())) return drawn;
    if (View::BoardViewFactory::Installed()) {
        _drawnView = View::BoardViewFactory::Create(sceneObject());
        if (auto* drawn = dynamic_cast<View::IBoardView*>(_drawnView.Get())) return drawn;
    }
    if (!_ownView) _ownView = std::make_unique<View::NullBoardView>();
    return _ownView.get();
}

void PuzzleController::SetPuzzleCamera(Platform::Camera* camera) {
    _puzzleCamera = camera;
    if (camera) View::BoardViewFactory::PrepareCamera(*camera);
}

Platform::Camera* PuzzleController::Match3Camera() {
    // The tagged object is searched for again on each call until a camera is found; until then the
    // result is null.
    if (!_puzzleCamera)
        if (auto* tagged = Platform::SceneObject::FindWithTag(kMatch3CameraTag))
            SetPuzzleCamera(tagged->GetComponent<Platform::Camera>());
    return _puzzleCamera.Get();
}

}  // namespace Quillmoor::Match3
