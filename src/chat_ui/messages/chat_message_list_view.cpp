#include "chat_ui/direct/chat_message_list_view.h"

#include <algorithm>
#include <exception>

#include "chat/application/i_chat_application_service.h"
#include "chat/infrastructure/chat_message_mapper.h"
#include "chat_ui/layout/chat_ui_inspector_layout.h"
#include "chat_ui/layout/chat_ui_layout_driver.h"
#include "chat_ui/layout/chat_ui_layout_utility.h"
#include "chat_ui/messages/chat_message_item_view.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"

namespace Quillmoor::Chat::Presentation {

namespace {

namespace ListUi = Platform::UI;
using ListMapper = Infrastructure::ChatMessageMapper;

bool ListDisplayable(const ChatMessageListView::Message& m) { return m && ListMapper::ShouldDisplay(m.get()); }

bool ListBefore(const Domain::ChatMessageModel& a, const Domain::ChatMessageModel& b) {
    if (a.CreateTimeUnix != b.CreateTimeUnix) return a.CreateTimeUnix < b.CreateTimeUnix;
    return a.MessageId < b.MessageId;
}

bool ListBlank(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

}  // namespace

ChatMessageListView::~ChatMessageListView() = default;

ChatMessageListView& ChatMessageListView::Build(Platform::SceneObject& listObject) {
    // Enabled once its parts are in place.
    const bool wasActive = listObject.activeSelf();
    listObject.SetActive(false);
    ListUi::EnsureRectTransform(listObject);
    auto& scrollObject = listObject.CreateChild("Scroll");
    ListUi::EnsureRectTransform(scrollObject).Stretch();
    auto& scroll = scrollObject.AddComponent<ListUi::ScrollRect>();
    auto& viewport = scrollObject.CreateChild("Viewport");
    auto& viewportRect = ListUi::EnsureRectTransform(viewport);
    viewportRect.Stretch();
    viewport.AddComponent<ListUi::RectMask2D>();
    auto& contentObject = viewport.CreateChild("Content");
    auto& contentRect = ListUi::EnsureRectTransform(contentObject);
    scroll.SetViewport(&viewportRect);
    scroll.SetContent(&contentRect);
    ChatUiLayoutUtility::ConfigureChatMessageScrollList(&scroll);

    auto& rowTemplate = ChatMessageItemView::BuildTemplate(listObject);
    rowTemplate.sceneObject().SetActive(false);

    auto& indicator = listObject.CreateChild("LoadOlderIndicator");
    auto& indicatorRect = ListUi::EnsureRectTransform(indicator);
    indicatorRect.SetAnchors({0.5f, 1}, {0.5f, 1});
    indicatorRect.SetPivot({0.5f, 1});
    indicatorRect.SetSizeDelta({48, 48});
    indicatorRect.SetAnchoredPosition({0, -8});
    indicator.AddComponent<ListUi::Image>().raycastTarget = false;
    indicator.SetActive(false);

    auto& view = listObject.AddComponent<ChatMessageListView>();
    view.scrollRect = &scroll;
    view.content = &contentRect;
    view.messageTemplate = &rowTemplate;
    view.loadOlderIndicator = &indicator;
    listObject.SetActive(wasActive);
    return view;
}

void ChatMessageListView::RemapRefs(const Platform::RefRemapper& r) {
    r.Remap(scrollRect);
    r.Remap(content);
    r.Remap(messageTemplate);
    r.Remap(loadOlderIndicator);
}

void ChatMessageListView::Initialize(Application::IChatApplicationService* service) {
    _service = service;
    if (auto* scroll = scrollRect.Get(); scroll && !_scrollListenerAttached) {
        Platform::Ref<ChatMessageListView> self(this);
        _scrollConnection = scroll->onValueChanged.Subscribe([self](Platform::Vector2 n) {
            if (auto* view = self.Get()) view->OnScrollChanged(n);
        });
        _scrollListenerAttached = true;
    }
}

bool ChatMessageListView::Usable() const { return enabled() && sceneObject().activeInHierarchy(); }

std::vector<std::string> ChatMessageListView::ShownIds() const {
    std::vector<std::string> ids;
    for (const auto& row : _items)
        if (row) ids.push_back(row->MessageId());
    return ids;
}

// ---- opening and pages ----

Platform::Task<void> ChatMessageListView::OpenChannel(std::string channelId) {
    if (_cts) {
        _cts->Cancel();
        _cts.reset();
    }
    _channelId = std::move(channelId);
    _loadingHistory = false;
    _cursor.clear();
    _lastReadMessageId.clear();
    _lastReadCreateTimeUnix = 0;
    _hasMore = true;
    _historyReady = false;
    _olderArmed = true;
    ++_loadVersion;
    Clear();
    SetIndicator(false);
    if (ListBlank(_channelId) || !_service) return Platform::CompletedTask();
    RenderCachedMessagesIfAvailable();
    _pageRun = LoadPageAsync(_loadVersion, true);
    return _pageRun;
}

bool ChatMessageListView::RenderCachedMessagesIfAvailable() {
    std::vector<Message> cached = _service->GetCachedChannelMessages(_channelId);
    std::erase_if(cached, [](const Message& m) { return !ListDisplayable(m); });
    if (cached.empty()) return false;
    std::stable_sort(cached.begin(), cached.end(),
                     [](const Message& a, const Message& b) { return a->CreateTimeUnix < b->CreateTimeUnix; });
    ++_batchDepth;
    for (const Message& m : cached)
        if (!_messageIds.contains(m->MessageId)) AddItem(m, true, false);
    --_batchDepth;
    SortItems();
    ApplyReadMarkerToItems();
    if (_items.empty()) return false;
    RebuildContentLayout();
    ScrollToBottom();
    _historyReady = true;
    NotifyInitialHistoryLoaded();
    return true;
}

Platform::Task<void> ChatMessageListView::LoadPageAsync(std::int32_t version, bool initial) {
    return LoadPageBody(Platform::Ref<ChatMessageListView>(this), version, initial);
}

Platform::Task<void> ChatMessageListView::LoadPageBody(Platform::Ref<ChatMessageListView> self, std::int32_t version,
                                                       bool initial) {
    ChatMessageListView* view = self.Get();
    if (!view || !view->_service || ListBlank(view->_channelId)) co_return;
    view->_loadingHistory = true;
    view->SetIndicator(true);
    // The earlier load still holds its token; only a reopen disposes the source.
    if (view->_cts) view->_cts->Cancel();
    view->_cts = std::make_unique<Platform::CancellationTokenSource>();
    const Platform::CancellationToken token = view->_cts->Token();
    Application::IChatApplicationService* service = view->_service;
    std::optional<Domain::ChatHistoryPage> page;
    bool failed = false;
    try {
        page = co_await service->LoadMessageHistoryAsync(view->_channelId, view->_cursor, PageSize, token);
    } catch (const Platform::TaskCanceled&) {
    } catch (const std::exception&) {
        failed = true;
    }
    view = self.Get();
    if (!view || view->_loadVersion != version) co_return;
    if (page) {
        view->_cursor = page->NextCursor;
        view->_hasMore = page->HasMore;
        ListUi::ScrollRect* scroll = view->scrollRect.Get();
        ListUi::RectTransform* body = view->content.Get();
        const bool keepPlace = !initial && scroll && body;
        const float before = keepPlace ? body->size().y : 0;
        bool added = false;
        ++view->_batchDepth;
        for (const Message& m : page->Messages)
            if (ListDisplayable(m) && !view->_messageIds.contains(m->MessageId)) {
                view->AddItem(m, false, false);
                added = true;
            }
        --view->_batchDepth;
        if (added) {
            view->SortItems();
            view->ApplyReadMarkerToItems();
        }
        view->RebuildContentLayout();
        if (keepPlace && added) {
            for (const auto& row : view->_items)
                if (row) row->RefreshLayout();
            const float after = ChatUiLayoutUtility::ApplyScrollContentHeight(body);
            if (after > before) {
                auto p = body->anchoredPosition();
                const bool suppressed = view->_suppressScrollHandler;
                view->_suppressScrollHandler = true;
                body->SetAnchoredPosition({p.x, p.y + (after - before)});
                view->_suppressScrollHandler = suppressed;
            }
        }
        if (initial) {
            view->ScrollToBottom();
            view->NotifyInitialHistoryLoaded();
        }
    } else if (failed) {
        view->_cursor.clear();
        view->_hasMore = false;
    }
    view->_loadingHistory = false;
    if (initial) view->_historyReady = true;
    view->SetIndicator(false);
}

void ChatMessageListView::OnScrollChanged(Platform::Vector2 normalized) {
    if (_suppressScrollHandler) return;
    if (normalized.y < 1 - LoadOlderThreshold) {
        _olderArmed = true;
        return;
    }
    if (!_historyReady || !_hasMore || _loadingHistory || !scrollRect || !_olderArmed) return;
    _olderArmed = false;
    ++_loadVersion;
    _pageRun = LoadPageAsync(_loadVersion, false);
}

// ---- rows ----

void ChatMessageListView::AddItem(const Message& message, bool toEnd, bool rebuildLayout) {
    ChatMessageItemView* rowTemplate = messageTemplate.Get();
    ListUi::RectTransform* body = content.Get();
    if (!rowTemplate || !body) return;
    Platform::SceneObject& object = Platform::Instantiate(rowTemplate->sceneObject(), &body->sceneObject());
    object.SetName("Message");
    object.SetActive(true);
    auto* row = object.GetComponent<ChatMessageItemView>();
    if (!row) {
        Platform::DestroyImmediate(object);
        return;
    }
    if (!ChatUiInspectorLayout::ShouldLockLayout(&object))
        ChatUiLayoutUtility::ConfigureChatMessageItem(object.GetComponent<ListUi::RectTransform>());
    row->SetShowSenderName(_showSenderNames);
    row->SetReadMarker(_lastReadMessageId, _lastReadCreateTimeUnix, false);
    row->Bind(message);
    Platform::Ref<ChatMessageListView> self(this);
    _rowConnections.emplace_back(row->LongPressRequested.Subscribe([self](ChatMessageItemView& pressed) {
        auto* view = self.Get();
        if (view && pressed.BoundMessage()) view->MessageLongPressed.Raise(pressed.BoundMessage());
    }));
    if (toEnd)
        object.SetAsLastSibling();
    else
        object.SetAsFirstSibling();
    // A new last message (the usual realtime case) is already in place.
    const bool inPlace = toEnd && (_items.empty() || !_items.back() || !_items.back()->BoundMessage() ||
                                   !ListBefore(*message, *_items.back()->BoundMessage()));
    _items.emplace_back(row);
    _messageIds.insert(message->MessageId);
    // A batch (cached rows, a page) sorts and applies the marker once at its end.
    if (_batchDepth > 0) return;
    if (!inPlace) SortItems();
    ApplyReadMarkerToItems();
    if (rebuildLayout) RebuildContentLayout();
}

void ChatMessageListView::SortItems() {
    std::erase_if(_items, [](const Platform::Ref<ChatMessageItemView>& r) { return !r || !r->BoundMessage(); });
    std::stable_sort(_items.begin(), _items.end(), [](const auto& a, const auto& b) {
        return ListBefore(*a->BoundMessage(), *b->BoundMessage());
    });
    for (std::size_t i = 0; i < _items.size(); ++i)
        if (_items[i]->sceneObject().GetSiblingIndex() != i) _items[i]->sceneObject().SetSiblingIndex(i);
}

void ChatMessageListView::AppendRealtimeMessage(const Message& message) {
    if (!message || message->ChannelId != _channelId || !ListDisplayable(message)) return;
    if (_messageIds.contains(message->MessageId)) {
        UpdateExisting(message);
        return;
    }
    AddItem(message, true, true);
    ScrollToBottom();
}

void ChatMessageListView::UpdateExisting(const Message& message) {
    if (!message) return;
    for (const auto& row : _items)
        if (row && row->MessageId() == message->MessageId) {
            row->Bind(message);
            RebuildContentLayout();
            return;
        }
}

void ChatMessageListView::RemoveMessage(const std::string& messageId) {
    for (std::size_t i = _items.size(); i-- > 0;) {
        ChatMessageItemView* row = _items[i].Get();
        if (!row || row->MessageId() != messageId) continue;
        Platform::SceneObject& object = row->sceneObject();
        object.SetActive(false);
        Platform::Destroy(object);
        _items.erase(_items.begin() + static_cast<std::ptrdiff_t>(i));
        _messageIds.erase(messageId);
        RebuildContentLayout();
        return;
    }
}

void ChatMessageListView::Clear() {
    for (const auto& row : _items)
        if (auto* r = row.Get()) {
            r->sceneObject().SetActive(false);
            Platform::Destroy(r->sceneObject());
        }
    _items.clear();
    _messageIds.clear();
    _rowConnections.clear();
}

void ChatMessageListView::SetShowSenderNames(bool show) {
    _showSenderNames = show;
    for (const auto& row : _items)
        if (row) row->SetShowSenderName(show);
}

// ---- read marker ----

void ChatMessageListView::SetReadMarker(std::string lastReadMessageId, std::int64_t lastReadCreateTimeUnix) {
    if (lastReadCreateTimeUnix < _lastReadCreateTimeUnix) return;
    _lastReadMessageId = std::move(lastReadMessageId);
    _lastReadCreateTimeUnix = lastReadCreateTimeUnix;
    ApplyReadMarkerToItems();
}

void ChatMessageListView::ApplyReadMarkerToItems() {
    std::ptrdiff_t boundary = -1;
    if (!ListBlank(_lastReadMessageId))
        for (std::size_t i = 0; i < _items.size(); ++i)
            if (_items[i] && _items[i]->MessageId() == _lastReadMessageId) {
                boundary = static_cast<std::ptrdiff_t>(i);
                break;
            }
    for (std::size_t i = 0; i < _items.size(); ++i) {
        ChatMessageItemView* row = _items[i].Get();
        if (!row) continue;
        const bool outgoing = row->BoundMessage() && row->BoundMessage()->IsOutgoing;
        row->SetReadMarker(_lastReadMessageId, _lastReadCreateTimeUnix,
                           static_cast<std::ptrdiff_t>(i) <= boundary && outgoing);
    }
}

ChatMessageListView::Message ChatMessageListView::GetLatestVisibleMessage() const {
    Message latest;
    for (const auto& row : _items) {
        if (!row) continue;
        const Message& m = row->BoundMessage();
        if (ListDisplayable(m) && (!latest || m->CreateTimeUnix >= latest->CreateTimeUnix)) latest = m;
    }
    return latest;
}

void ChatMessageListView::NotifyInitialHistoryLoaded() {
    if (Message latest = GetLatestVisibleMessage()) InitialHistoryLoaded.Raise(latest);
}

void ChatMessageListView::SetIndicator(bool shown) {
    if (auto* indicator = loadOlderIndicator.Get()) indicator->SetActive(shown);
}

// ---- layout passes and the bottom scroll ----

void ChatMessageListView::RebuildContentLayout() {
    if (!content) return;
    if (!Usable()) {
        _deferLayoutUntilActive = true;
        return;
    }
    if (_layoutRebuildScheduled) return;
    _layoutRebuildScheduled = true;
    _layoutFrame = Platform::Time::frameCount();
}

bool ChatMessageListView::StandsAtBottom() {
    ListUi::ScrollRect* scroll = scrollRect.Get();
    ListUi::RectTransform* body = content.Get();
    if (!scroll || !body) return false;
    ListUi::RectTransform* viewport = scroll->viewport();
    if (viewport && body->size().y <= viewport->size().y + 0.5f) return true;
    return scroll->verticalNormalizedPosition() <= 0.001f;
}

void ChatMessageListView::RunLayoutPass() {
    _layoutRebuildScheduled = false;
    _passFrame = Platform::Time::frameCount();
    ListUi::RectTransform* body = content.Get();
    if (!body) return;
    // The rebuild below moves the content to its top; the place is put back after it.
    const bool atBottom = StandsAtBottom();
    const Platform::Vector2 place = body->anchoredPosition();
    const bool suppressed = _suppressScrollHandler;
    _suppressScrollHandler = true;
    for (const auto& row : _items)
        if (row) row->RefreshLayout();
    ChatUiLayoutDriver::RequestLayoutRebuild(body);
    ChatUiLayoutUtility::RebuildScrollContent(body);
    if (ListUi::ScrollRect* scroll = scrollRect.Get()) {
        if (atBottom) {
            scroll->SetVerticalNormalizedPosition(0);
        } else {
            body->SetAnchoredPosition(place);
            // Within the scroll range: a shorter content cannot stand further down than its end.
            const float v = scroll->verticalNormalizedPosition();
            if (v < 0) scroll->SetVerticalNormalizedPosition(0);
            if (v > 1) scroll->SetVerticalNormalizedPosition(1);
        }
    }
    _suppressScrollHandler = suppressed;
}

void ChatMessageListView::ScrollToBottom() {
    if (!scrollRect) return;
    if (!Usable()) {
        _deferLayoutUntilActive = true;
        _deferScrollToBottomUntilActive = true;
        return;
    }
    RebuildContentLayout();
    _bottomScrollPending = true;
    _bottomScrollFrame = Platform::Time::frameCount();
    _bottomScrollVersion = _loadVersion;
    _suppressScrollHandler = true;
}

void ChatMessageListView::RunBottomScroll() {
    _bottomScrollPending = false;
    ListUi::ScrollRect* scroll = scrollRect.Get();
    ListUi::RectTransform* body = content.Get();
    if (scroll && body && _loadVersion == _bottomScrollVersion) {
        // A layout pass of this very frame has just done the rebuild.
        if (_passFrame != Platform::Time::frameCount()) {
            for (const auto& row : _items)
                if (row) row->RefreshLayout();
            ChatUiLayoutUtility::RebuildScrollContent(body);
        }
        ChatUiLayoutUtility::ApplyScrollContentHeight(body);
        scroll->StopMovement();
        scroll->SetVerticalNormalizedPosition(0);
    }
    _suppressScrollHandler = false;
}

void ChatMessageListView::Update() {
    const std::int64_t frame = Platform::Time::frameCount();
    if (_layoutRebuildScheduled && frame > _layoutFrame) RunLayoutPass();
    if (_bottomScrollPending && frame > _bottomScrollFrame) RunBottomScroll();
}

// ---- lifecycle ----

void ChatMessageListView::OnEnable() {
    if (_deferLayoutUntilActive) {
        _deferLayoutUntilActive = false;
        RebuildContentLayout();
    }
    if (_deferScrollToBottomUntilActive) {
        _deferScrollToBottomUntilActive = false;
        ScrollToBottom();
    }
}

void ChatMessageListView::OnDisable() {
    _bottomScrollPending = false;
    _layoutRebuildScheduled = false;
    _suppressScrollHandler = false;
    _deferLayoutUntilActive = true;
    _deferScrollToBottomUntilActive = true;
}

void ChatMessageListView::OnDestroy() {
    _scrollConnection.Disconnect();
    _scrollListenerAttached = false;
    if (_cts) {
        _cts->Cancel();
        _cts.reset();
    }
}

}  // namespace Quillmoor::Chat::Presentation
