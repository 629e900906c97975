#pragma once
// RuntimeLogConsole: the hidden developer console. Four taps, each a new finger while at least
// three touch the screen, no more than 1.25 s apart, toggle the log viewer. It exists only in
// development builds, and there only when the log settings enable it.

#include "core/logging/game_log_settings.h"
#include "core/logging/log_filter.h"
#include "core/logging/runtime_log_viewer.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"

#include <cstdint>
#include <string_view>

namespace Tolme::Logging::Runtime {

class RuntimeLogConsole : public Quillmoor::Platform::Component {
public:
    static constexpr std::string_view ObjectName = "RuntimeLogConsole";

    std::int32_t secretTapCount = 4;
    float secretTapWindowSeconds = 1.25f;

    // Run once after the first scene has loaded: creates the console when it is allowed.
    static void Bootstrap();
    // Whether a build of this kind with these settings (nothing: no record) gets a console.
    static bool IsAllowed(const GameLogSettings* settings, BuildKind build = CurrentBuild);

    static RuntimeLogConsole* Instance();
    void ToggleViewer();
    RuntimeLogViewer* viewer() const { return _viewer.Get(); }
    std::int32_t tapCount() const { return _tapCount; }

protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    void RegisterSecretTap();

    Quillmoor::Platform::Ref<RuntimeLogViewer> _viewer;
    std::int32_t _tapCount = 0;
    double _lastTapTime = 0;  // real seconds since start
};

}  // namespace Tolme::Logging::Runtime
