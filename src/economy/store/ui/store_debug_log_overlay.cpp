#include "economy/store/ui/store_debug_log_overlay.h"

#include "core/logging/log_buffer.h"
#include "core/logging/log_entry.h"
#include "core/util/text.h"
#include "economy/store/store_log.h"
#include "platform/scene/scene_object.h"
#include "platform/tasks/main_thread_queue.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"

#include <chrono>
#include <mutex>
#include <vector>

namespace Quillmoor::Store {

namespace P = Quillmoor::Platform;
namespace UI = Quillmoor::Platform::UI;
using Tolme::Logging::LogBuffer;
using Tolme::Logging::LogLevel;

struct StoreDebugLogOverlay::Inbox {
    std::mutex sync;
    std::vector<LogEntry> pending;
};

namespace {
constexpr const char* PanelFont = "NotoSans";
constexpr float RowHeight = 36;
constexpr float Margin = 8;

P::Ref<StoreDebugLogOverlay>& InstanceSlot() {
    static P::Ref<StoreDebugLogOverlay> instance;
    return instance;
}

UI::RectTransform& Node(P::SceneObject& parent, const char* name) { return UI::EnsureRectTransform(parent.CreateChild(name)); }

UI::TextLabel& Label(P::SceneObject& parent, const std::string& text, float size) {
    UI::RectTransform& rt = Node(parent, "Text");
    rt.SetAnchors({0, 0}, {1, 1});
    rt.SetOffsetMin({0, 0});
    rt.SetOffsetMax({0, 0});
    auto& label = rt.sceneObject().AddComponent<UI::TextLabel>();
    label.SetFont(PanelFont);
    label.SetFontSize(size);
    label.SetColor(P::Color::White());
    label.SetAlignment(UI::HorizontalAlign::Center, UI::VerticalAlign::Middle);
    label.SetDirection(P::TextDirection::LeftToRight);
    label.SetWrap(false);
    label.raycastTarget = false;
    label.SetText(text);
    return label;
}

UI::Button& MakeButton(P::SceneObject& parent, const char* name, const std::string& text) {
    UI::RectTransform& rt = Node(parent, name);
    auto& image = rt.sceneObject().AddComponent<UI::Image>();
    image.SetColor({0.25f, 0.27f, 0.32f, 0.95f});
    Label(rt.sceneObject(), text, 14);
    auto& button = rt.sceneObject().AddComponent<UI::Button>();
    button.SetTargetGraphic(&image);
    return button;
}

UI::Toggle& MakeToggle(P::SceneObject& parent, const char* name, const std::string& text, bool on) {
    UI::RectTransform& rt = Node(parent, name);
    auto& image = rt.sceneObject().AddComponent<UI::Image>();
    image.SetColor({0.18f, 0.2f, 0.24f, 0.95f});
    UI::RectTransform& box = Node(rt.sceneObject(), "Checkmark");
    box.SetAnchors({0, 0.5f}, {0, 0.5f});
    box.SetPivot({0, 0.5f});
    box.SetAnchoredPosition({6, 0});
    box.SetSizeDelta({14, 14});
    auto& check = box.sceneObject().AddComponent<UI::Image>();
    check.SetColor({0.95f, 0.82f, 0.35f, 1});
    check.raycastTarget = false;
    auto& label = Label(rt.sceneObject(), text, 14);
    label.SetMargins(UI::RectOffset{22, 2, 0, 0});
    auto& toggle = rt.sceneObject().AddComponent<UI::Toggle>();
    toggle.SetTargetGraphic(&image);
    toggle.SetGraphic(&check);
    toggle.SetIsOnWithoutNotify(on);
    return toggle;
}

void Width(UI::RectTransform& rt, float width, float height = -1) {
    auto& element = rt.sceneObject().AddComponent<UI::LayoutElement>();
    element.SetPreferredWidth(width);
    element.SetMinWidth(width);
    element.SetFlexibleWidth(0);
    if (height > 0) element.SetPreferredHeight(height);
}
}  // namespace

StoreDebugLogOverlay* StoreDebugLogOverlay::Existing() { return InstanceSlot().Get(); }

StoreDebugLogOverlay* StoreDebugLogOverlay::EnsureExists() {
#if defined(QUILLMOOR_DEV_BUILD) || defined(ENABLE_GAME_LOGS)
    if (auto* instance = InstanceSlot().Get()) return instance;
    if (auto* found = P::SceneObject::FindObjectOfType<StoreDebugLogOverlay>()) {
        InstanceSlot() = found;
        return found;
    }
    auto& object = P::SceneObject::Create(ObjectName);
    P::DontDestroyOnLoad(object);
    return &object.AddComponent<StoreDebugLogOverlay>();
#else
    return nullptr;
#endif
}

void StoreDebugLogOverlay::Log(std::string_view text) { StoreLog::Info(ObjectName, text); }

void StoreDebugLogOverlay::ResetStatics() { InstanceSlot().Reset(); }

void StoreDebugLogOverlay::Awake() {
    auto* current = InstanceSlot().Get();
    if (current && current != this) {
        P::Destroy(sceneObject());
        return;
    }
    InstanceSlot() = this;
    _isInstance = true;
    _inbox = std::make_shared<Inbox>();
    P::DontDestroyOnLoad(sceneObject());
    BuildPanel();
}

void StoreDebugLogOverlay::OnDestroy() {
    if (InstanceSlot().Get() == this) InstanceSlot().Reset();
}

void StoreDebugLogOverlay::OnEnable() {
    if (!_isInstance || _subscription) return;
    P::Ref<StoreDebugLogOverlay> self(this);
    std::shared_ptr<Inbox> inbox = _inbox;
    _subscription = LogBuffer::OnEntryAdded.Subscribe([self, inbox](const Tolme::Logging::LogEntry& e) {
        LogEntry entry{Tolme::Logging::FormatLocalTime(e.Timestamp), KindOf(e.Level), e.Message, e.StackTrace};
        if (P::MainThread::IsCurrent()) {
            if (auto* overlay = self.Get()) overlay->Append(std::move(entry));
            return;
        }
        // Scene objects are main-thread only: the next frame takes it in.
        std::lock_guard lock(inbox->sync);
        inbox->pending.push_back(std::move(entry));
    });
    AddEntry("Store debug log overlay ready.", LogType::Log);
}

void StoreDebugLogOverlay::OnDisable() {
    if (_subscription) LogBuffer::OnEntryAdded.Unsubscribe(_subscription);
    _subscription = 0;
}

void StoreDebugLogOverlay::AddEntry(const std::string& message, LogType type, const std::string& stackTrace) {
    Append(LogEntry{Tolme::Logging::FormatLocalTime(std::chrono::system_clock::now()), type, message, stackTrace});
}

void StoreDebugLogOverlay::Append(LogEntry entry) {
    if (Core::Util::IsBlank(entry.Message)) return;
    _logEntries.push_back(std::move(entry));
    while (_logEntries.size() > static_cast<std::size_t>(MaxLogEntries)) _logEntries.pop_front();
    _textDirty = true;
}

void StoreDebugLogOverlay::DrainInbox() {
    if (!_inbox) return;
    std::vector<LogEntry> pending;
    {
        std::lock_guard lock(_inbox->sync);
        pending.swap(_inbox->pending);
    }
    for (auto& entry : pending) Append(std::move(entry));
}

void StoreDebugLogOverlay::Clear() {
    _logEntries.clear();
    _textDirty = true;
}

void StoreDebugLogOverlay::Hide() {
    _visible = false;
    ApplyVisibility();
}

void StoreDebugLogOverlay::Show() {
    _visible = true;
    _textDirty = true;
    ApplyVisibility();
}

void StoreDebugLogOverlay::SetAutoScroll(bool on) {
    _autoScroll = on;
    if (auto* toggle = _autoToggle.Get(); toggle && toggle->isOn() != on) toggle->SetIsOnWithoutNotify(on);
}

void StoreDebugLogOverlay::SetShowStackTrace(bool on) {
    if (_showStackTrace != on) _textDirty = true;
    _showStackTrace = on;
    if (auto* toggle = _stackToggle.Get(); toggle && toggle->isOn() != on) toggle->SetIsOnWithoutNotify(on);
}

void StoreDebugLogOverlay::ApplyVisibility() {
    if (auto* panel = _panel.Get()) panel->SetActive(_visible);
    if (auto* show = _showButton.Get()) show->sceneObject().SetActive(!_visible);
}

const char* StoreDebugLogOverlay::KindColor(LogType type) {
    switch (type) {
        case LogType::Error:
        case LogType::Assert:
        case LogType::Exception: return "#FF6B6B";
        case LogType::Warning: return "#FFD166";
        default: return "#FFFFFF";
    }
}

StoreDebugLogOverlay::LogType StoreDebugLogOverlay::KindOf(LogLevel level) {
    switch (level) {
        case LogLevel::Warning: return LogType::Warning;
        case LogLevel::Error:
        case LogLevel::Critical: return LogType::Error;
        default: return LogType::Log;
    }
}

std::string StoreDebugLogOverlay::Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string StoreDebugLogOverlay::BuildLogText(const std::deque<LogEntry>& entries, bool showStackTrace) {
    if (entries.empty()) return EmptyText;
    std::string text;
    text.reserve(entries.size() * 80);
    for (const auto& e : entries) {
        text += "<color=#888888>[";
        text += e.Time;
        text += "]</color> <color=";
        text += KindColor(e.Type);
        text += '>';
        text += Escape(e.Message);
        text += "</color>";
        const bool errorKind = e.Type == LogType::Error || e.Type == LogType::Assert || e.Type == LogType::Exception;
        if (showStackTrace && errorKind && !Core::Util::IsBlank(e.StackTrace)) {
            text += "\n<color=#888888>";
            text += Escape(e.StackTrace);
            text += "</color>";
        }
        text += '\n';
    }
    return text;
}

void StoreDebugLogOverlay::BuildPanel() {
    P::SceneObject& root = sceneObject();
    UI::EnsureRectTransform(root);
    auto& canvas = root.AddComponent<UI::Canvas>();
    canvas.SetRenderMode(UI::RenderMode::ScreenSpaceOverlay);
    canvas.SetSortingOrder(SortingOrder);
    root.AddComponent<UI::GraphicRaycaster>();  // screen pixels, as the sizes are
    P::Ref<StoreDebugLogOverlay> self(this);

    // Along the bottom: 10 px from the edges, PanelHeightRatio of the screen's height.
    UI::RectTransform& panel = Node(root, "DebugLogPanel");
    panel.SetAnchors({0, 0}, {1, PanelHeightRatio});
    panel.SetOffsetMin({10, 10});
    panel.SetOffsetMax({-10, 10});
    auto& box = panel.sceneObject().AddComponent<UI::Image>();
    box.SetColor({0.05f, 0.06f, 0.08f, 0.88f});
    _panel = &panel.sceneObject();

    UI::RectTransform& bar = Node(panel.sceneObject(), "Toolbar");
    bar.SetAnchors({0, 1}, {1, 1});
    bar.SetPivot({0.5f, 1});
    bar.SetOffsetMin({Margin, -Margin - RowHeight});
    bar.SetOffsetMax({-Margin, -Margin});
    auto& row = bar.sceneObject().AddComponent<UI::HorizontalLayoutGroup>();
    row.spacing = 4;
    row.childAlignment = UI::TextAnchor::MiddleLeft;
    row.childControlWidth = row.childControlHeight = true;
    row.childForceExpandWidth = false;
    row.childForceExpandHeight = true;

    UI::RectTransform& title = Node(bar.sceneObject(), "Title");
    title.sceneObject().AddComponent<UI::LayoutElement>().SetFlexibleWidth(1);
    Label(title.sceneObject(), "Debug Logs", 15).SetAlignment(UI::HorizontalAlign::Left, UI::VerticalAlign::Middle);

    auto& clear = MakeButton(bar.sceneObject(), "ClearButton", "Clear");
    Width(*clear.GetComponent<UI::RectTransform>(), 90, RowHeight);
    clear.onClick.Subscribe([self] {
        if (auto* o = self.Get()) o->Clear();
    });
    _clearButton = &clear;

    auto& autoToggle = MakeToggle(bar.sceneObject(), "AutoToggle", "Auto", _autoScroll);
    Width(*autoToggle.GetComponent<UI::RectTransform>(), 70);
    autoToggle.onValueChanged.Subscribe([self](bool on) {
        if (auto* o = self.Get()) o->SetAutoScroll(on);
    });
    _autoToggle = &autoToggle;

    auto& stackToggle = MakeToggle(bar.sceneObject(), "StackToggle", "Stack", _showStackTrace);
    Width(*stackToggle.GetComponent<UI::RectTransform>(), 70);
    stackToggle.onValueChanged.Subscribe([self](bool on) {
        if (auto* o = self.Get()) o->SetShowStackTrace(on);
    });
    _stackToggle = &stackToggle;

    auto& hide = MakeButton(bar.sceneObject(), "HideButton", "Hide");
    Width(*hide.GetComponent<UI::RectTransform>(), 70, RowHeight);
    hide.onClick.Subscribe([self] {
        if (auto* o = self.Get()) o->Hide();
    });
    _hideButton = &hide;

    UI::RectTransform& scrollRect = Node(panel.sceneObject(), "Scroll");
    scrollRect.SetAnchors({0, 0}, {1, 1});
    scrollRect.SetOffsetMin({Margin, Margin});
    scrollRect.SetOffsetMax({-Margin, -Margin - RowHeight - 4});
    scrollRect.sceneObject().AddComponent<UI::RectMask2D>();
    auto& scroll = scrollRect.sceneObject().AddComponent<UI::ScrollRect>();
    scroll.horizontal = false;
    scroll.vertical = true;
    scroll.movementType = UI::ScrollRect::MovementType::Clamped;
    _scroll = &scroll;

    P::SceneObject& contentObject = scrollRect.sceneObject().CreateChild("Content");
    auto& content = UI::EnsureRectTransform(contentObject);
    content.SetAnchors({0, 1}, {1, 1});
    content.SetPivot({0.5f, 1});
    content.SetAnchoredPosition({0, 0});
    content.SetSizeDelta({0, 0});
    scroll.SetContent(&content);
    scroll.SetViewport(&scrollRect);

    UI::RectTransform& textRect = Node(contentObject, "LogText");
    textRect.SetAnchors({0, 0}, {1, 1});
    textRect.SetOffsetMin({0, 0});
    textRect.SetOffsetMax({0, 0});
    auto& text = textRect.sceneObject().AddComponent<UI::TextLabel>();
    text.SetFont(PanelFont);
    text.SetFontSize(13);
    text.SetColor(P::Color::White());
    text.SetAlignment(UI::HorizontalAlign::Left, UI::VerticalAlign::Top);
    text.SetDirection(P::TextDirection::LeftToRight);
    text.SetWrap(true);
    text.SetRichText(true);
    text.SetOverflow(UI::TextOverflow::Overflow);
    text.raycastTarget = false;
    _logText = &text;

    auto& show = MakeButton(root, "ShowLogsButton", "Show Logs");
    auto& showRect = *show.GetComponent<UI::RectTransform>();
    showRect.SetAnchors({0, 0}, {0, 0});
    showRect.SetPivot({0, 0});
    showRect.SetAnchoredPosition({10, 10});
    showRect.SetSizeDelta({120, 44});
    show.onClick.Subscribe([self] {
        if (auto* o = self.Get()) o->Show();
    });
    _showButton = &show;
    ApplyVisibility();
}

void StoreDebugLogOverlay::Update() { DrainInbox(); }

void StoreDebugLogOverlay::LateUpdate() {
    auto* text = _logText.Get();
    if (!_visible || !text) return;
    const float width = text->rectTransform().rect().width;
    if (_textDirty || width != _laidOutWidth) {
        _textDirty = false;
        _laidOutWidth = width;
        text->SetText(BuildLogText());
        if (auto* scroll = _scroll.Get(); scroll && scroll->content()) {
            const float height = text->GetPreferredValues(width).y;
            UI::RectTransform* content = scroll->content();
            content->SetSizeDelta({content->sizeDelta().x, height + 8});
        }
    }
    if (_autoScroll)
        if (auto* scroll = _scroll.Get()) scroll->SetVerticalNormalizedPosition(0);
}

}  // namespace Quillmoor::Store
