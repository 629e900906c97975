#include "match3_view/level_selector_energy.h"

#include "core/controllers/controller.h"
#include "core/di/context.h"
#include "core/di/module_factory.h"
#include "core/logging/log.h"
#include "economy/energy/energy_module.h"
#include "economy/wallet.h"
#include "match3/board/board.h"
#include "match3/editor/level_selector.h"
#include "match3/puzzle/quest_giver.h"
#include "profile/game_data.h"
#include "profile/player_profile.h"
#include "profile/profile_module.h"
#include "profile/profile_startup_services.h"

namespace Quillmoor::Match3::View {

using Economy::CurrencyName;

void SelectorEnergyGate::Awake() {
    _context = Core::Controllers::Controller::Context;
    if (!_context) {
        _context = std::make_shared<Core::DI::Context>(std::make_shared<Core::DI::ModuleFactory>());
        Profile::ProfileStartupServices services;
        services.RegisterProfileModule(*_context);
        auto context = _context;
        services.LoadProfile(*_context, [context] { Profile::ProfileStartupServices().PrepareProfileForRun(*context, 0); });
        if (auto energy = _context->Register<Economy::EnergyModule>()) energy->Init(Profile::GameData::Load());
    }
    if (_hub) {
        _hub->profiles = _context->Get<Profile::ProfileModule>();
        _hub->energy = _context->Get<Economy::EnergyModule>().get();
        _hub->routeHudPowerUps = false;
        // The hub builds its windows in its own Awake, which a scene under construction defers.
        if (_selector) _selector->SetGameUi(_hub->Hud());
        if (auto* reduction = _hub->energyReduction)
            _reductionClosed = reduction->CloseBtnClicked.Subscribe([this] {
                if (!_playAfterReduction) return;
                _playAfterReduction = false;
                PlayNow();
            });
    }
}

void SelectorEnergyGate::OnDisable() {
    _level.DisconnectAll();
    if (auto* board = _selector ? _selector->CurrentBoard() : nullptr) board->Dispose();
}

Economy::Wallet* SelectorEnergyGate::Wallet() const {
    auto* profile = _hub ? _hub->ActiveProfile() : nullptr;
    return profile ? profile->Wallet.get() : nullptr;
}

std::uint32_t SelectorEnergyGate::Energy() const {
    auto* wallet = Wallet();
    return wallet ? wallet->GetAmount(CurrencyName::Energy) : 0;
}

void SelectorEnergyGate::Save() {
    if (!_hub || !_hub->profiles) return;
    try {
        _hub->profiles->Save(Profile::SaveReason::LevelEntryEnergy);
    } catch (const std::exception& e) {
        Logger::Log::Error("Match3", std::string("Saving the profile failed: ") + e.what());
    }
}

void SelectorEnergyGate::Play() {
    if (_playAfterReduction) return;
    if (LevelStarted() && _hub) {
        // The started level is left: its energy is gone.
        _level.DisconnectAll();
        _finished = true;
        _playAfterReduction = true;
        _hub->OpenEnergyReduction();
        return;
    }
    PlayNow();
}

void SelectorEnergyGate::PlayNow() {
    auto* wallet = Wallet();
    if (_hub && wallet && wallet->GetAmount(CurrencyName::Energy) == 0) {
        if (auto* noEnergy = _hub->noEnergy)
            noEnergy->SetData(wallet, Profile::GameData::Load().EnergyRefillPrice, _hub->energy, _hub->profiles.get());
        _hub->OpenNoEnergy();
        return;
    }
    _level.DisconnectAll();
    _moves = 0;
    _finished = false;
    if (auto* hud = _hub ? _hub->Hud() : nullptr; hud && !hud->sceneObject().activeSelf()) hud->Open();
    _selector->InitGame();
    // The selector clears the finish event at each start, so these come after it.
    _level += QuestGiver::OnBlocksMatched().Subscribe([this](const MoveData&) { OnMove(); });
    _level += QuestGiver::OnFinished().Subscribe([this](const Match3Result& r) { OnFinished(r.winStatus == WinStatus::Win); });
}

void SelectorEnergyGate::OnMove() {
    if (++_moves != 1) return;
    if (auto* wallet = Wallet()) wallet->Pay(CurrencyName::Energy, 1, "Match3Level", -1);
    Save();
}

void SelectorEnergyGate::OnFinished(bool won) {
    if (_finished) return;
    _finished = true;
    _level.DisconnectAll();
    if (won) {
        if (auto* wallet = Wallet(); wallet && _moves > 0) wallet->Earn(CurrencyName::Energy, 1, "Match3LevelWin", -1);
        Save();
        return;
    }
    if (_hub) _hub->OpenEnergyReduction();
}

}  // namespace Quillmoor::Match3::View
