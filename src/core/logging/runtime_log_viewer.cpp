#include "core/logging/runtime_log_viewer.h"

#include "core/logging/log_buffer.h"
#include "core/logging/main_thread_dispatcher.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"

#include <algorithm>
#include <mutex>

namespace Tolme::Logging::Runtime {

namespace P = Quillmoor::Platform;
namespace UI = Quillmoor::Platform::UI;

struct RuntimeLogViewer::Inbox {
    std::mutex sync;
    std::vector<LogEntry> pending;
};

namespace {
constexpr const char* ListFont = "NotoSans";

UI::RectTransform& Area(P::SceneObject& parent, const char* name, P::Vector2 min, P::Vector2 max) {
    P::SceneObject& o = parent.CreateChild(name);
    auto& rt = UI::EnsureRectTransform(o);
    rt.SetAnchors(min, max);
    rt.SetOffsetMin({0, 0});
    rt.SetOffsetMax({0, 0});
    return rt;
}

UI::Image& Background(UI::RectTransform& rt, P::Color color) {
    auto& image = rt.sceneObject().AddComponent<UI::Image>();
    image.SetColor(color);
    return image;
}

UI::TextLabel& Label(P::SceneObject& parent, const std::string& text, UI::HorizontalAlign h, UI::VerticalAlign v,
                     UI::RectOffset inset, float size) {
    UI::RectTransform& rt = Area(parent, "Text", {0, 0}, {1, 1});
    auto& label = rt.sceneObject().AddComponent<UI::TextLabel>();
    label.SetFont(ListFont);
    label.SetFontSize(size);
    label.SetColor(P::Color::White());
    label.SetAlignment(h, v);
    label.SetMargins(inset);
    label.raycastTarget = false;
    label.SetText(text);
    return label;
}

// RectOffset is left, right, top, bottom.
UI::RectOffset Inset(float left, float right, float top, float bottom) {
    UI::RectOffset r;
    r.left = left;
    r.right = right;
    r.top = top;
    r.bottom = bottom;
    return r;
}

UI::Button& MakeButton(P::SceneObject& panel, const std::string& label, P::Vector2 min, P::Vector2 max) {
    std::string name = label + "Button";
    UI::RectTransform& rt = Area(panel, name.c_str(), min, max);
    auto& image = Background(rt, {0.2f, 0.2f, 0.2f, 0.95f});
    Label(rt.sceneObject(), label, UI::HorizontalAlign::Center, UI::VerticalAlign::Middle, {}, 14);
    auto& button = rt.sceneObject().AddComponent<UI::Button>();
    button.SetTargetGraphic(&image);
    return button;
}

UI::Dropdown& MakeDropdown(P::SceneObject& panel, P::Vector2 min, P::Vector2 max, const std::vector<std::string>& options) {
    UI::RectTransform& rt = Area(panel, "Dropdown", min, max);
    auto& image = Background(rt, {0.15f, 0.15f, 0.15f, 1});
    auto& caption =
        Label(rt.sceneObject(), "", UI::HorizontalAlign::Left, UI::VerticalAlign::Middle, Inset(8, 24, 2, 2), 14);
    auto& dropdown = rt.sceneObject().AddComponent<UI::Dropdown>();
    dropdown.SetTargetGraphic(&image);
    dropdown.AddOptions(options);
    dropdown.SetCaptionText(&caption);
    dropdown.SetValueWithoutNotify(0);
    return dropdown;
}

bool ContainsIgnoringCase(const std::string& haystack, const std::string& needle) {
    if (needle.empty()) return true;
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c); };
    auto it = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(),
                          [&](char a, char b) { return lower(static_cast<unsigned char>(a)) == lower(static_cast<unsigned char>(b)); });
    return it != haystack.end();
}
}  // namespace

RuntimeLogViewer::RuntimeLogViewer() : _inbox(std::make_shared<Inbox>()) {
    _entries.reserve(512);
}

RuntimeLogViewer::~RuntimeLogViewer() {
    if (_subscription) LogBuffer::OnEntryAdded.Unsubscribe(_subscription);
}

bool RuntimeLogViewer::IsVisible() const { return _canvas && _canvas->enabled(); }

void RuntimeLogViewer::Show() {
    EnsureUi();
    _canvas->SetEnabled(true);
    Refresh();
}

void RuntimeLogViewer::Hide() {
    if (_canvas) _canvas->SetEnabled(false);
}

void RuntimeLogViewer::ClearLogs() {
    LogBuffer::Clear();
    _collapseKeys.clear();
    Refresh();
}

std::string RuntimeLogViewer::ExportLogs() const { return LogExport::ExportLogs(); }

// Into the app's data folder only; a failure is not shown to the player.
LogExportResult RuntimeLogViewer::ExportToFile() { return LogExport::ExportToFile(); }

bool RuntimeLogViewer::PassesFilter(const LogEntry& entry) const {
    if (_categoryFilter && *_categoryFilter != entry.Category) return false;
    if (_levelFilter && *_levelFilter != entry.Level) return false;
    if (_search.empty()) return true;
    return ContainsIgnoringCase(entry.FormatSingleLine(), _search);
}

void RuntimeLogViewer::Refresh() {
    if (!_logText) return;
    ++_refreshes;
    LogBuffer::CopyTo(_entries, true);
    _collapseKeys.clear();

    std::vector<const LogEntry*> listed;
    std::vector<std::string> keys;
    for (const LogEntry& e : _entries) {
        if (!PassesFilter(e)) continue;
        if (_collapseSimilar) {
            std::string key = ToString(e.Level) + "|" + ToString(e.Category) + "|" + e.SourceClass + "|" + e.Message;
            if (_collapseKeys[key]++ > 0) continue;
            keys.push_back(std::move(key));
        } else {
            keys.emplace_back();
        }
        listed.push_back(&e);
    }

    std::string text;
    text.reserve(std::min<std::size_t>(_entries.size() * 80, 65536));
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const LogEntry& e = *listed[i];
        text += e.FormatSingleLine();
        text += '\n';
        if (!e.StackTrace.empty() && e.Level > LogLevel::Warning) {
            text += e.StackTrace;
            text += '\n';
        }
        if (_collapseSimilar) {
            int count = _collapseKeys[keys[i]];
            if (count > 1) {
                text += "  (repeated x" + std::to_string(count) + ")";
                text += '\n';
            }
        }
    }
    _listText = std::move(text);
    _logText->SetText(_listText);

    auto& textRect = _logText->rectTransform();
    float width = textRect.rect().width;
    float height = _logText->GetPreferredValues(width).y;
    if (_scrollRect && _scrollRect->content()) {
        UI::RectTransform* content = _scrollRect->content();
        content->SetSizeDelta({content->sizeDelta().x, height + 16});
        if (_autoScroll) _scrollRect->SetVerticalNormalizedPosition(0);
    }
}

void RuntimeLogViewer::HandleEntryAdded(const LogEntry& entry) {
    if (IsVisible() && PassesFilter(entry)) Refresh();
}

void RuntimeLogViewer::OnEnable() {
    if (_subscription) return;
    P::Ref<RuntimeLogViewer> self(this);
    std::shared_ptr<Inbox> inbox = _inbox;
    _subscription = LogBuffer::OnEntryAdded.Subscribe([self, inbox](const LogEntry& entry) {
        if (MainThreadDispatcher::IsMainThread()) {
            if (RuntimeLogViewer* v = self.Get()) v->HandleEntryAdded(entry);
            return;
        }
        // Scene objects are main-thread only: the next frame picks it up.
        std::lock_guard lock(inbox->sync);
        inbox->pending.push_back(entry);
    });
}

void RuntimeLogViewer::OnDisable() {
    if (_subscription) LogBuffer::OnEntryAdded.Unsubscribe(_subscription);
    _subscription = 0;
    std::lock_guard lock(_inbox->sync);
    _inbox->pending.clear();
}

void RuntimeLogViewer::Update() { DrainInbox(); }

void RuntimeLogViewer::DrainInbox() {
    std::vector<LogEntry> pending;
    {
        std::lock_guard lock(_inbox->sync);
        pending.swap(_inbox->pending);
    }
    if (!IsVisible()) return;
    for (const LogEntry& e : pending) {
        if (PassesFilter(e)) {
            Refresh();  // one rebuild covers them all
            return;
        }
    }
}

void RuntimeLogViewer::EnsureUi() {
    if (_canvas) return;
    P::SceneObject& root = sceneObject();
    UI::EnsureRectTransform(root);
    auto& canvas = root.AddComponent<UI::Canvas>();
    canvas.SetRenderMode(UI::RenderMode::ScreenSpaceOverlay);
    canvas.SetSortingOrder(SortingOrder);
    auto& scaler = root.AddComponent<UI::CanvasScaler>();
    scaler.uiScaleMode = UI::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = {720, 1280};
    scaler.matchWidthOrHeight = 0.5f;
    root.AddComponent<UI::GraphicRaycaster>();
    _canvas = &canvas;

    UI::RectTransform& panel = Area(root, "LogPanel", {0.04f, 0.08f}, {0.96f, 0.92f});
    Background(panel, {0, 0, 0, 0.82f});
    P::SceneObject& p = panel.sceneObject();
    P::Ref<RuntimeLogViewer> self(this);

    MakeButton(p, "Clear", {0.02f, 0.94f}, {0.12f, 0.99f}).onClick.Subscribe([self] {
        if (auto* v = self.Get()) v->ClearLogs();
    });
    MakeButton(p, "Export", {0.13f, 0.94f}, {0.24f, 0.99f}).onClick.Subscribe([self] {
        if (auto* v = self.Get()) v->ExportToFile();
    });

    UI::RectTransform& searchRect = Area(p, "Search", {0.25f, 0.94f}, {0.55f, 0.99f});
    auto& searchBg = Background(searchRect, {0.15f, 0.15f, 0.15f, 1});
    auto& searchText = Label(searchRect.sceneObject(), "", UI::HorizontalAlign::Left, UI::VerticalAlign::Middle,
                             Inset(8, 8, 4, 4), 14);
    auto& search = searchRect.sceneObject().AddComponent<UI::InputField>();
    search.SetTargetGraphic(&searchBg);
    search.SetTextComponent(&searchText);  // plain text, no markup
    search.onValueChanged.Subscribe([self](const std::string& text) {
        if (auto* v = self.Get()) {
            v->_search = text;
            v->Refresh();
        }
    });
    _searchField = &search;

    std::vector<std::string> levels{"All"};
    for (int i = 0; i <= static_cast<int>(LogLevel::Off); ++i) levels.push_back(ToString(static_cast<LogLevel>(i)));
    auto& levelDropdown = MakeDropdown(p, {0.56f, 0.94f}, {0.71f, 0.99f}, levels);
    levelDropdown.onValueChanged.Subscribe([self](int option) {
        if (auto* v = self.Get()) {
            if (option <= 0)
                v->_levelFilter.reset();
            else
                v->_levelFilter = static_cast<LogLevel>(option - 1);
            v->Refresh();
        }
    });
    _levelDropdown = &levelDropdown;

    std::vector<std::string> categories{"All"};
    for (int i = 0; i < LogCategoryCount; ++i) categories.push_back(ToString(static_cast<LogCategory>(i)));
    auto& categoryDropdown = MakeDropdown(p, {0.72f, 0.94f}, {0.87f, 0.99f}, categories);
    categoryDropdown.onValueChanged.Subscribe([self](int option) {
        if (auto* v = self.Get()) {
            if (option <= 0)
                v->_categoryFilter.reset();
            else
                v->_categoryFilter = static_cast<LogCategory>(option - 1);
            v->Refresh();
        }
    });
    _categoryDropdown = &categoryDropdown;

    MakeButton(p, "Close", {0.88f, 0.94f}, {0.98f, 0.99f}).onClick.Subscribe([self] {
        if (auto* v = self.Get()) v->Hide();
    });

    UI::RectTransform& scrollRect = Area(p, "Scroll", {0.02f, 0.02f}, {0.98f, 0.92f});
    Background(scrollRect, {0.08f, 0.08f, 0.08f, 0.95f});
    scrollRect.sceneObject().AddComponent<UI::RectMask2D>();
    auto& scroll = scrollRect.sceneObject().AddComponent<UI::ScrollRect>();
    scroll.horizontal = false;
    scroll.vertical = true;
    scroll.movementType = UI::ScrollRect::MovementType::Clamped;

    P::SceneObject& contentObject = scrollRect.sceneObject().CreateChild("Content");
    auto& content = UI::EnsureRectTransform(contentObject);
    content.SetAnchors({0, 1}, {1, 1});
    content.SetPivot({0.5f, 1});
    content.SetAnchoredPosition({0, 0});
    content.SetSizeDelta({0, 0});
    scroll.SetContent(&content);
    scroll.SetViewport(&scrollRect);

    P::SceneObject& textObject = contentObject.CreateChild("Text");
    auto& textRect = UI::EnsureRectTransform(textObject);
    textRect.SetAnchors({0, 0}, {1, 1});
    textRect.SetOffsetMin({8, 8});
    textRect.SetOffsetMax({-8, -8});
    auto& text = textObject.AddComponent<UI::TextLabel>();
    text.SetFont(ListFont);
    text.SetFontSize(14);
    text.SetColor(P::Color::White());
    text.SetAlignment(UI::HorizontalAlign::Left, UI::VerticalAlign::Top);
    text.SetWrap(true);
    text.SetOverflow(UI::TextOverflow::Overflow);
    text.SetRichText(false);
    text.raycastTarget = false;
    _logText = &text;
    _scrollRect = &scroll;

    canvas.SetEnabled(false);
}

}  // namespace Tolme::Logging::Runtime
