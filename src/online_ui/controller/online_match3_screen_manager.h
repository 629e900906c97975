/*
 * Switches a list of scene roots on or off according to the phase reported by an event. Binding
 * subscribes to that event, each report goes through the same pass over the list, and the pass
 * records whether a root was turned on. The UI controller reads that record to decide whether an
 * unchanged phase must be raised again.
 */
#pragma once
// OnlineMatch3ScreenManager: an authored screen set beside the UI controller; each screen is
// visible in the phases it lists. Bound to the controller's PhaseChanged.

#include <algorithm>
#include <functional>
#include <vector>

#include "online/online_match3_ui_phase.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene_object.h"
#include "platform/util/event.h"

namespace Quillmoor::OnlineUi {

class OnlineMatch3UiController;

class OnlineMatch3ScreenManager : public Platform::Component {
public:
    struct Screen {
        Platform::Ref<Platform::SceneObject> root;
        std::vector<Online::OnlineMatch3UiPhase> phases;
    };
    std::vector<Screen> screens;
    std::function<void(Online::OnlineMatch3UiPhase)> onPhaseChanged;

    void Bind(Platform::Event<Online::OnlineMatch3UiPhase>& source) {
        // Dropping the old subscription first means that a second Bind replaces the source, so one
        // phase change does not run Show twice.
        _connection.Disconnect();
        _connection = source.Subscribe([this](Online::OnlineMatch3UiPhase phase) { Show(phase); });
    }
    void Show(Online::OnlineMatch3UiPhase phase) {
        // Recomputed on each pass: a screen whose root is gone is skipped and does not count as
        // visible, even if it lists the phase.
        _hasVisible = false;
        for (auto& screen : screens) {
            auto* root = screen.root.Get();
            if (!root) continue;
            const bool on = std::find(screen.phases.begin(), screen.phases.end(), phase) != screen.phases.end();
            root->SetActive(on);
            _hasVisible = _hasVisible || on;
        }
        // Called last, when the roots are switched and HasVisibleScreen already answers for the
        // new phase.
        if (onPhaseChanged) onPhaseChanged(phase);
    }
    void HideAll() {
        for (auto& screen : screens)
            if (auto* root = screen.root.Get()) root->SetActive(false);
        _hasVisible = false;
    }
    bool HasVisibleScreen() const { return _hasVisible; }

protected:
    // Whatever was left active in the authored scene starts hidden until the first Show.
    void Awake() override { HideAll(); }
    void OnDestroy() override { _connection.Disconnect(); }

private:
    Platform::ScopedConnection _connection;
    bool _hasVisible = false;
};

}  // namespace Quillmoor::OnlineUi
