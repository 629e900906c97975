#pragma once
// StoreDebugLogOverlay: the on-screen log panel of the store sample (development builds only).
// It shows the game log's entries as they arrive, after the log writer's redaction, so no token
// or signature reaches the screen. One persistent instance per run; a retained panel of the UI
// toolkit along the bottom of the screen (0.42 of its height): "Debug Logs", Clear, Auto
// (follow the end), Stack (stack traces of errors), Hide; hidden, a "Show Logs" button.
// The last 250 entries are kept; their text is rebuilt at most once a frame, when it changed.

#include "core/logging/log_level.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

namespace Quillmoor::Store {

class StoreDebugLogOverlay : public Platform::Component {
public:
    static constexpr int MaxLogEntries = 250;
    static constexpr float PanelHeightRatio = 0.42f;
    static constexpr const char* ObjectName = "StoreDebugLogOverlay";
    // Below the stand-in market's dialog and the purchase overlay, above the shop.
    static constexpr int SortingOrder = 31000;
    static constexpr const char* EmptyText = "<color=#AAAAAA>No logs yet...</color>";

    enum class LogType { Error, Assert, Warning, Log, Exception };
    struct LogEntry {
        std::string Time;  // "HH:mm:ss", local
        LogType Type = LogType::Log;
        std::string Message;
        std::string StackTrace;
    };

    // The instance (the existing one, else the first in the loaded scenes, else a new persistent
    // object "StoreDebugLogOverlay"); nullptr in builds without game logs.
    static StoreDebugLogOverlay* EnsureExists();
    static StoreDebugLogOverlay* Existing();
    // An information line of the game log, which the panel then shows.
    static void Log(std::string_view text);
    static void ResetStatics();

    // A blank message is ignored; the oldest entry goes past MaxLogEntries.
    void AddEntry(const std::string& message, LogType type, const std::string& stackTrace = {});
    const std::deque<LogEntry>& Entries() const { return _logEntries; }
    void Clear();
    void Hide();
    void Show();
    bool IsVisible() const { return _visible; }
    bool AutoScroll() const { return _autoScroll; }
    void SetAutoScroll(bool on);
    bool ShowStackTrace() const { return _showStackTrace; }
    void SetShowStackTrace(bool on);

    // The panel's rich text.
    std::string BuildLogText() const { return BuildLogText(_logEntries, _showStackTrace); }
    static std::string BuildLogText(const std::deque<LogEntry>& entries, bool showStackTrace);
    // "&" -> "&amp;", then "<" -> "&lt;", then ">" -> "&gt;".
    static std::string Escape(std::string_view text);
    static const char* KindColor(LogType type);
    static LogType KindOf(Tolme::Logging::LogLevel level);

    // The panel's controls (built when the overlay wakes).
    Platform::UI::Button* ClearButton() const { return _clearButton.Get(); }
    Platform::UI::Button* HideButton() const { return _hideButton.Get(); }
    Platform::UI::Button* ShowLogsButton() const { return _showButton.Get(); }
    Platform::UI::Toggle* AutoToggle() const { return _autoToggle.Get(); }
    Platform::UI::Toggle* StackToggle() const { return _stackToggle.Get(); }
    Platform::UI::TextLabel* LogText() const { return _logText.Get(); }
    Platform::SceneObject* Panel() const { return _panel.Get(); }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;
    void LateUpdate() override;

private:
    struct Inbox;
    void BuildPanel();
    void Append(LogEntry entry);
    void DrainInbox();
    void ApplyVisibility();

    std::deque<LogEntry> _logEntries;
    bool _autoScroll = true;
    bool _visible = true;
    bool _showStackTrace = false;
    bool _textDirty = true;
    float _laidOutWidth = -1;
    bool _isInstance = false;
    std::shared_ptr<Inbox> _inbox;
    std::uint64_t _subscription = 0;

    Platform::Ref<Platform::SceneObject> _panel;
    Platform::Ref<Platform::UI::TextLabel> _logText;
    Platform::Ref<Platform::UI::ScrollRect> _scroll;
    Platform::Ref<Platform::UI::Button> _clearButton, _hideButton, _showButton;
    Platform::Ref<Platform::UI::Toggle> _autoToggle, _stackToggle;
};

}  // namespace Quillmoor::Store
