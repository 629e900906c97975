#pragma once
// RuntimeLogViewer: a full-screen overlay, built in code on first show, listing the buffered log
// entries newest first, with a search text, a level and a category filter, collapsing of repeated
// entries, and Clear / Export / Close buttons. Drawn above everything; not a window of the window
// framework. Entries logged on other threads are shown at the viewer's next frame.

#include "core/logging/log_entry.h"
#include "core/logging/log_export.h"
#include "core/logging/log_level.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/input_field.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text_label.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Tolme::Logging::Runtime {

class RuntimeLogViewer : public Quillmoor::Platform::Component {
public:
    static constexpr int SortingOrder = 32000;

    RuntimeLogViewer();
    ~RuntimeLogViewer() override;

    bool IsVisible() const;
    void Show();
    void Hide();
    void ClearLogs();
    std::string ExportLogs() const;
    LogExportResult ExportToFile();
    void Refresh();
    bool PassesFilter(const LogEntry& entry) const;
    void HandleEntryAdded(const LogEntry& entry);

    // The list as shown (empty before the first show).
    const std::string& listText() const { return _listText; }
    Quillmoor::Platform::UI::InputField* searchField() const { return _searchField.Get(); }
    Quillmoor::Platform::UI::Dropdown* levelDropdown() const { return _levelDropdown.Get(); }
    Quillmoor::Platform::UI::Dropdown* categoryDropdown() const { return _categoryDropdown.Get(); }
    Quillmoor::Platform::UI::Canvas* canvas() const { return _canvas.Get(); }
    int refreshCount() const { return _refreshes; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    struct Inbox;

    void EnsureUi();
    void DrainInbox();

    std::vector<LogEntry> _entries;
    std::map<std::string, std::int32_t> _collapseKeys;
    Quillmoor::Platform::Ref<Quillmoor::Platform::UI::Canvas> _canvas;
    Quillmoor::Platform::Ref<Quillmoor::Platform::UI::TextLabel> _logText;
    Quillmoor::Platform::Ref<Quillmoor::Platform::UI::InputField> _searchField;
    Quillmoor::Platform::Ref<Quillmoor::Platform::UI::Dropdown> _levelDropdown;
    Quillmoor::Platform::Ref<Quillmoor::Platform::UI::Dropdown> _categoryDropdown;
    Quillmoor::Platform::Ref<Quillmoor::Platform::UI::ScrollRect> _scrollRect;
    std::optional<LogCategory> _categoryFilter;
    std::optional<LogLevel> _levelFilter;
    std::string _search;
    bool _collapseSimilar = true;
    bool _autoScroll = true;
    std::string _listText;
    int _refreshes = 0;
    std::shared_ptr<Inbox> _inbox;
    std::uint64_t _subscription = 0;
};

}  // namespace Tolme::Logging::Runtime
