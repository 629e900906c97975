#pragma once
// SelectorEnergyGate: energy in the level selector, as in the campaign. The scene gets a profile
// (the data folder's, made on the first run), the energy module and the level-window hub. Playing
// a level needs energy (without it the no-energy window opens, with its countdown and refill);
// the first move takes one point, a win gives it back, and leaving a started level, by losing
// it or by playing another, shows the energy loss before the next level starts.

#include "match3_view/level_windows_hub.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/util/event.h"

#include <memory>

namespace Quillmoor::Core::DI {
class IContext;
}
namespace Quillmoor::Match3::View {

class LevelSelector;

class SelectorEnergyGate : public Platform::Component {
public:
    SelectorEnergyGate(LevelSelector* selector, LevelWindowsHub* hub) : _selector(selector), _hub(hub) {}

    // Return / R: play the chosen level through the energy rules.
    void Play();
    std::uint32_t Energy() const;
    bool LevelStarted() const { return _moves > 0 && !_finished; }
    // The context the gate made (or the app's, when there was one).
    const std::shared_ptr<Core::DI::IContext>& Context() const { return _context; }

protected:
    void Awake() override;
    // The drawn board's views live under the selector's object and go before the selector does:
    // the board lets go of them first.
    void OnDisable() override;

private:
    void PlayNow();
    void OnMove();
    void OnFinished(bool won);
    Economy::Wallet* Wallet() const;
    void Save();

    LevelSelector* _selector;
    LevelWindowsHub* _hub;
    std::shared_ptr<Core::DI::IContext> _context;
    int _moves = 0;
    bool _finished = false;
    bool _playAfterReduction = false;
    Platform::ConnectionBag _level;
    Platform::ScopedConnection _reductionClosed;
};

}  // namespace Quillmoor::Match3::View
