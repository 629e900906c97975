/*
 * Shows a channel's messages in a scroll list that keeps an entry (message, height, top) for each
 * loaded message but binds rows just for those near the view. The content's top and bottom padding
 * stand in for the entries without rows. Opening a channel renders cached messages first, then
 * awaits a history page; scrolling near the top asks for an older one. Data changes edit the
 * entries and schedule a layout pass, which Update runs in a later frame, followed by any pending
 * scroll to the bottom. A load version marks late replies as stale, and two flags keep the list's
 * own moves from starting loads or nested row updates.
 */
#include "chat_ui/direct/chat_message_list_view.h"

#include <algorithm>
#include <exception>

#include "chat/application/i_chat_application_service.h"
#include "chat/infrastructure/chat_message_mapper.h"
#include "chat_ui/layout/chat_ui_inspector_layout.h"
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

// A null message counts as not displayable, so callers can filter and dereference in one test.
bool ListDisplayable(const ChatMessageListView::Message& m) { return m && ListMapper::ShouldDisplay(m.get()); }

// Time decides, and the ID breaks ties so the order is total: (100, "a") comes before (100, "b").
// ReadByPeer compares the same two keys in the same way; change both together or read marks will
// not match the row order.
bool ListBefore(const Domain::ChatMessageModel& a, const Domain::ChatMessageModel& b) {
    if (a.CreateTimeUnix != b.CreateTimeUnix) return a.CreateTimeUnix < b.CreateTimeUnix;
    return a.MessageId < b.MessageId;
}

// An empty string is blank too, since all_of holds for an empty range. The range from '\t' to '\r'
// covers tab, line feed, vertical tab, form feed and carriage return.
bool ListBlank(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

// The height a row asks of the content's layout.
float ListRowHeight(const ChatMessageItemView& row) {
    // A zero or negative preferred height is treated as unset and falls through to the actual
    // size, then to the minimum, so a row that has not been sized yet still takes up space.
    if (auto* sizes = row.GetComponent<ListUi::LayoutElement>(); sizes && sizes->preferredHeight() > 0)
        return sizes->preferredHeight();
    if (auto* rect = row.GetComponent<ListUi::RectTransform>(); rect && rect->size().y > 0) return rect->size().y;
    return ChatMessageItemView::MinRowHeight;
}

// Rows this far above and below the view stay alive, so a short scroll finds them ready (a longer
// one binds the rows it reaches at once).
float ListReach(float viewHeight) { return std::max(120.0f, viewHeight * 0.25f); }

// The content's own layout pass. The rows size and place their parts themselves, so their subtrees
// are left alone.
void ListLayOutContent(ListUi::RectTransform& body) {
    Platform::SceneObject& object = body.sceneObject();
    // An inactive content has nothing to lay out now; OnEnable schedules a pass for work put off
    // meanwhile.
    if (!object.activeInHierarchy()) return;
    auto calculate = [](Platform::SceneObject& o, int axis) {
        for (Platform::Component* c : o.components()) {
            auto* element = dynamic_cast<ListUi::ILayoutElement*>(c);
            if (!element || !c->isActiveAndEnabled()) continue;
            if (axis == 0)
                element->CalculateLayoutInputHorizontal();
            else
                element->CalculateLayoutInputVertical();
        }
    };
    // Widths are settled before heights, because the height of wrapped content depends on the
    // width it was given.
    for (int axis = 0; axis < 2; ++axis) {
        // Children report their sizes before the content does, since the content's layout group
        // derives its own size from theirs. Pooled rows are inactive and so add no height.
        for (std::size_t i = 0; i < object.childCount(); ++i)
            if (object.GetChild(i).activeSelf()) calculate(object.GetChild(i), axis);
        calculate(object, axis);
        const auto components = object.components();
        // The content's own size first (its fitter), then its rows.
        for (int self = 1; self >= 0; --self)
            for (Platform::Component* c : components) {
                auto* controller = dynamic_cast<ListUi::ILayoutController*>(c);
                if (!controller || !c->isActiveAndEnabled()) continue;
                // Picks self controllers in the first round and the others in the second, so the
                // group places rows inside a content that already has its new size.
                if ((dynamic_cast<ListUi::ILayoutSelfController*>(c) != nullptr) != (self == 1)) continue;
                if (axis == 0)
                    controller->SetLayoutHorizontal();
                else
                    controller->SetLayoutVertical();
            }
    }
}

bool ListSameMargins(const ListUi::RectOffset& a, const ListUi::RectOffset& b) {
    return a.left == b.left && a.right == b.right && a.top == b.top && a.bottom == b.bottom;
}

}  // namespace

ChatMessageListView::~ChatMessageListView() = default;

// Creates Scroll > Viewport > Content, with the row template and the indicator beside Scroll.
// Initialize must still be called to supply the service and attach the scroll listener.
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
    // The viewport and content are handed over before the configure call, which gets nothing but
    // the scroll view to work from.
    scroll.SetViewport(&viewportRect);
    scroll.SetContent(&contentRect);
    ChatUiLayoutUtility::ConfigureChatMessageScrollList(&scroll);

    auto& rowTemplate = ChatMessageItemView::BuildTemplate(listObject);
    // The template stays inactive; CloneRow sets the active state of each copy.
    rowTemplate.sceneObject().SetActive(false);

    auto& indicator = listObject.CreateChild("LoadOlderIndicator");
    auto& indicatorRect = ListUi::EnsureRectTransform(indicator);
    // Anchored and pivoted at the top centre: 48 units square, starting 8 below the top edge and
    // so ending at 56.
    indicatorRect.SetAnchors({0.5f, 1}, {0.5f, 1});
    indicatorRect.SetPivot({0.5f, 1});
    indicatorRect.SetSizeDelta({48, 48});
    indicatorRect.SetAnchoredPosition({0, -8});
    // Without this the image would catch presses and drags meant for the rows beneath it.
    indicator.AddComponent<ListUi::Image>().raycastTarget = false;
    indicator.SetActive(false);

    auto& view = listObject.AddComponent<ChatMessageListView>();
    if (auto* layout = contentObject.GetComponent<ListUi::VerticalLayoutGroup>()) {
        view._baseMargins = layout->padding;
        view._baseMarginsKnown = true;
    }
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

// May be called again to swap the service; the listener is attached once. If there is no scroll
// view yet, the flag stays false and a later call can still attach it.
void ChatMessageListView::Initialize(Application::IChatApplicationService* service) {
    _service = service;
    if (auto* scroll = scrollRect.Get(); scroll && !_scrollListenerAttached) {
        // The handler holds a Ref and resolves it on each event, so an event raised after the view
        // is gone does nothing.
        Platform::Ref<ChatMessageListView> self(this);
        _scrollConnection = scroll->onValueChanged.Subscribe([self](Platform::Vector2 n) {
            if (auto* view = self.Get()) view->OnScrollChanged(n);
        });
        _scrollListenerAttached = true;
    }
}

// Layout work needs both conditions. Requests made while this is false are kept in the defer flags
// and picked up by OnEnable.
bool ChatMessageListView::Usable() const { return enabled() && sceneObject().activeInHierarchy(); }

// Lists the IDs of all entries in list order, including those scrolled out of view that have no
// row.
std::vector<std::string> ChatMessageListView::ShownIds() const {
    std::vector<std::string> ids;
    ids.reserve(_entries.size());
    for (const Entry& e : _entries) ids.push_back(e.message->MessageId);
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
    // An empty cursor makes the first request start at the beginning of the history paging.
    _cursor.clear();
    _lastReadMessageId.clear();
    // SetReadMarker refuses times older than the stored one, so without this reset the previous
    // channel's marker could block the new channel's.
    _lastReadCreateTimeUnix = 0;
    _hasMore = true;
    _historyReady = false;
    _olderArmed = true;
    // A load still in flight, or a bottom scroll still pending, carries the old number and drops
    // its work when it sees the mismatch.
    ++_loadVersion;
    Clear();
    SetIndicator(false);
    // With no channel or no service the list simply stays empty, and the caller gets a task that
    // is already done.
    if (ListBlank(_channelId) || !_service) return Platform::CompletedTask();
    // Cached rows go in before the request starts, so the user sees messages during the wait; the
    // page then adds what is missing.
    RenderCachedMessagesIfAvailable();
    _pageRun = LoadPageAsync(_loadVersion, true);
    return _pageRun;
}

bool ChatMessageListView::RenderCachedMessagesIfAvailable() {
    std::vector<Message> cached = _service->GetCachedChannelMessages(_channelId);
    std::erase_if(cached, [](const Message& m) { return !ListDisplayable(m); });
    if (cached.empty()) return false;
    // Sorting by time before the duplicate check means that of two cached copies with one ID the
    // earlier-timed one is kept. SortItems settles equal times by ID afterwards.
    std::stable_sort(cached.begin(), cached.end(),
                     [](const Message& a, const Message& b) { return a->CreateTimeUnix < b->CreateTimeUnix; });
    // While the depth is above zero, AddItem just appends, so the entries are unsorted until
    // SortItems below.
    ++_batchDepth;
    for (const Message& m : cached)
        if (!_messageIds.contains(m->MessageId)) AddItem(m, true, false);
    --_batchDepth;
    SortItems();
    ApplyReadMarkerToItems();
    // Still empty here when AddItem had no template or content to work with.
    if (_entries.empty()) return false;
    // The cached rows show at once; the pass of the next frame finds them laid out.
    if (Usable()) {
        // The previous value is put back rather than false, because a pending bottom scroll may
        // already hold the flag.
        const bool suppressed = _suppressScrollHandler;
        _suppressScrollHandler = true;
        LayOut(true);
        _suppressScrollHandler = suppressed;
    }
    RebuildContentLayout();
    ScrollToBottom();
    // Paging back is allowed from now on, though LoadPageBody blocks it through _loadingHistory
    // while the first page is on its way.
    _historyReady = true;
    NotifyInitialHistoryLoaded();
    return true;
}

// The coroutine gets a Ref instead of relying on `this`, since the view can be destroyed while the
// request is awaited.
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
        // The cursor is the one the previous page returned, so each request continues where the
        // last left off.
        page = co_await service->LoadMessageHistoryAsync(view->_channelId, view->_cursor, PageSize, token);
    } catch (const Platform::TaskCanceled&) {
    } catch (const std::exception&) {
        failed = true;
    }
    // The pointer from before the await may be dead, so it is resolved again. On a version
    // mismatch a newer load owns the loading flag and the indicator, so neither is touched: if
    // load 4 returns after OpenChannel has moved to 5, its page is dropped.
    view = self.Get();
    if (!view || view->_loadVersion != version) co_return;
    if (page) {
        view->_cursor = page->NextCursor;
        view->_hasMore = page->HasMore;
        bool added = false;
        ++view->_batchDepth;
        // Pages can overlap with cached or realtime messages; one that is already listed keeps its
        // entry.
        for (const Message& m : page->Messages)
            if (ListDisplayable(m) && !view->_messageIds.contains(m->MessageId)) {
                view->AddItem(m, false, false);
                added = true;
            }
        --view->_batchDepth;
        // Sorted once for the whole page. The marker is applied again because its message may have
        // arrived with this page.
        if (added) {
            view->SortItems();
            view->ApplyReadMarkerToItems();
        }
        // The pass keeps the first row in view in its place, so an older page leaves the view alone.
        view->RebuildContentLayout();
        if (initial) {
            view->ScrollToBottom();
            view->NotifyInitialHistoryLoaded();
        }
    } else if (failed) {
        view->_cursor.clear();
        // A failure ends paging for this channel until OpenChannel sets _hasMore again.
        view->_hasMore = false;
    }
    view->_loadingHistory = false;
    // Set after a failed first page too, so history counts as ready whatever the result was.
    if (initial) view->_historyReady = true;
    view->SetIndicator(false);
}

void ChatMessageListView::OnScrollChanged(Platform::Vector2 normalized) {
    // Runs even while the handler is suppressed: rows must follow each move, and the flag holds
    // back just the loading of older pages.
    OnViewMoved();
    if (_suppressScrollHandler) return;
    // A normalized y of 1 is the top. With a threshold of 0.1, any y below 0.9 re-arms the
    // trigger. The view has to leave the top zone before another page loads, so resting at the top
    // does not fetch page after page.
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

ChatMessageItemView* ChatMessageListView::AcquireRow() {
    // Pooled rows are weak references; one destroyed in the meantime resolves to null and is
    // skipped.
    while (!_pool.empty()) {
        Platform::Ref<ChatMessageItemView> pooled = std::move(_pool.back());
        _pool.pop_back();
        if (ChatMessageItemView* row = pooled.Get()) {
            row->sceneObject().SetActive(true);
            return row;
        }
    }
    ListUi::RectTransform* body = content.Get();
    auto* row = body ? CloneRow(body->sceneObject(), "Message", true) : nullptr;
    if (!row) return nullptr;
    Platform::Ref<ChatMessageListView> self(this);
    // Subscribed once per cloned row and kept while it goes through the pool. The message is read
    // at the time of the press, so a reused row reports the one it shows now.
    _rowConnections.emplace_back(row->LongPressRequested.Subscribe([self](ChatMessageItemView& pressed) {
        auto* view = self.Get();
        if (view && pressed.BoundMessage()) view->MessageLongPressed.Raise(pressed.BoundMessage());
    }));
    return row;
}

void ChatMessageListView::ReleaseRow(Entry& entry) {
    if (ChatMessageItemView* row = entry.row.Get()) {
        // A press held on the row must not end on the message it shows next.
        row->OnRelease();
        // An inactive row drops out of the content's layout but remains its child, ready for
        // reuse.
        row->sceneObject().SetActive(false);
        _pool.push_back(entry.row);
    }
    entry.row = nullptr;
    // -1 means not placed; LayOut passes over such entries when it looks for an anchor.
    entry.laidTop = -1;
}

// Used for visible rows and for the hidden measuring row alike, so both get the same name and read
// state and their heights agree.
void ChatMessageListView::BindRow(ChatMessageItemView& row, const Message& message) {
    row.SetShowSenderName(_showSenderNames);
    row.SetReadMarker(_lastReadMessageId, _lastReadCreateTimeUnix, ReadByPeer(*message));
    row.Bind(message);
}

// Heights of rows out of view come from one hidden row that is bound to each message in turn.
ChatMessageItemView* ChatMessageListView::MeasureRow() {
    if (ChatMessageItemView* row = _measureRow.Get()) return row;
    ListUi::ScrollRect* scroll = scrollRect.Get();
    ListUi::RectTransform* viewport = scroll ? scroll->viewport() : nullptr;
    // Beside the content, so it takes no part in its layout, and under the scroll view, so it
    // measures for the same width as the rows.
    auto* row = viewport ? CloneRow(viewport->sceneObject(), "MeasureRow", false) : nullptr;
    // Kept for later calls and left inactive, so it is not drawn. If it is destroyed, the next
    // call clones another.
    if (row) _measureRow = row;
    return row;
}

// A copy of the row template under `parent`, laid out as a message row unless locked.
ChatMessageItemView* ChatMessageListView::CloneRow(Platform::SceneObject& parent, const char* name, bool active) {
    ChatMessageItemView* rowTemplate = messageTemplate.Get();
    if (!rowTemplate) return nullptr;
    Platform::SceneObject& object = Platform::Instantiate(rowTemplate->sceneObject(), &parent);
    object.SetName(name);
    object.SetActive(active);
    auto* row = object.GetComponent<ChatMessageItemView>();
    if (!row) {
        // Removed at once, so a copy without the row component does not linger among the content's
        // children.
        Platform::DestroyImmediate(object);
        return nullptr;
    }
    if (!ChatUiInspectorLayout::ShouldLockLayout(&object))
        ChatUiLayoutUtility::ConfigureChatMessageItem(object.GetComponent<ListUi::RectTransform>());
    return row;
}

// Rebuilds _items from the entries that have rows and gives those rows the sibling indices 0, 1, 2
// and so on, because the layout group stacks children in sibling order. Pooled rows end up behind
// them.
void ChatMessageListView::SyncRowOrder() {
    _items.clear();
    for (const Entry& e : _entries)
        if (e.row) _items.push_back(e.row);
    for (std::size_t i = 0; i < _items.size(); ++i)
        if (_items[i]->sceneObject().GetSiblingIndex() != i) _items[i]->sceneObject().SetSiblingIndex(i);
}

// The caller must have checked that the message is displayable and not listed yet. Outside a batch
// the entries must already be sorted, since the place is found by binary search.
void ChatMessageListView::AddItem(const Message& message, bool toEnd, bool rebuildLayout) {
    if (!messageTemplate || !content) return;
    // Recorded after the guard, so a message that could not be added is not taken for a duplicate
    // later.
    _messageIds.insert(message->MessageId);
    // A batch (cached rows, a page) sorts and applies the marker once at its end.
    if (_batchDepth > 0) {
        _entries.emplace_back().message = message;
        return;
    }
    // A new last message (the usual realtime case) goes to the end.
    auto at = toEnd && (_entries.empty() || !ListBefore(*message, *_entries.back().message))
                  ? _entries.end()
                  : std::upper_bound(_entries.begin(), _entries.end(), message,
                                     [](const Message& m, const Entry& e) { return ListBefore(*m, *e.message); });
    // Kept as an index because the insert invalidates iterators. With entries (100, "a") and (100,
    // "c"), a new (100, "b") gets index 1.
    const std::size_t i = static_cast<std::size_t>(at - _entries.begin());
    _entries.insert(at, Entry{})->message = message;
    // Next to a row in view it gets its row at once; the pass places the others.
    const bool besideRow = (i > 0 && _entries[i - 1].row) || (i + 1 < _entries.size() && _entries[i + 1].row);
    if (besideRow || (_items.empty() && Usable()))
        if (ChatMessageItemView* row = AcquireRow()) {
            BindRow(*row, message);
            Entry& e = _entries[i];
            e.row = row;
            e.height = ListRowHeight(*row);
            e.measured = true;
            SyncRowOrder();
        }
    // The marker can arrive before the message it names; if this is that message, the read
    // boundary exists from now on.
    ApplyReadMarkerToItems();
    if (rebuildLayout) RebuildContentLayout();
}

void ChatMessageListView::SortItems() {
    std::stable_sort(_entries.begin(), _entries.end(),
                     [](const Entry& a, const Entry& b) { return ListBefore(*a.message, *b.message); });
    SyncRowOrder();
}

// Messages of other channels are ignored. A known ID is treated as an edit and leaves the scroll
// position alone, while a new message brings the view to the bottom.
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
    for (Entry& e : _entries)
        if (e.message->MessageId == message->MessageId) {
            // The entry keeps its index; nothing is sorted here.
            e.message = message;
            if (ChatMessageItemView* row = e.row.Get()) {
                BindRow(*row, message);
                e.height = ListRowHeight(*row);
                e.measured = true;
            } else {
                // Measured again when the pass comes; the row shows it once scrolled to.
                e.measured = false;
            }
            RebuildContentLayout();
            return;
        }
}

// Searches from the newest entry back. An unknown ID changes nothing.
void ChatMessageListView::RemoveMessage(const std::string& messageId) {
    for (std::size_t i = _entries.size(); i-- > 0;) {
        if (_entries[i].message->MessageId != messageId) continue;
        // The row has to go back to the pool before the entry is erased; otherwise it would stay
        // active in the content with no entry owning it.
        ReleaseRow(_entries[i]);
        _entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(i));
        _messageIds.erase(messageId);
        SyncRowOrder();
        RebuildContentLayout();
        return;
    }
}

// Rows return to the pool, so the next channel reuses them.
void ChatMessageListView::Clear() {
    for (Entry& e : _entries) ReleaseRow(e);
    _entries.clear();
    _items.clear();
    _tops.clear();
    _contentHeight = 0;
    _messageIds.clear();
    _readBoundary.reset();
    // The padding may still hold the heights of the old entries and would keep an empty content
    // tall.
    if (auto* layout = ContentLayout(); layout && _baseMarginsKnown) {
        layout->padding = _baseMargins;
        layout->SetDirty();
    }
}

void ChatMessageListView::SetShowSenderNames(bool show) {
    if (show == _showSenderNames) return;
    _showSenderNames = show;
    // Rows not in use are switched too, so a reused row or the measuring row does not come back
    // with the old setting.
    for (const auto& row : _pool)
        if (row) row->SetShowSenderName(show);
    if (ChatMessageItemView* probe = _measureRow.Get()) probe->SetShowSenderName(show);
    // The name band changes the heights.
    for (Entry& e : _entries) {
        e.measured = false;
        if (ChatMessageItemView* row = e.row.Get()) BindRow(*row, e.message);
    }
    if (!_entries.empty()) RebuildContentLayout();
}

// ---- read marker ----

void ChatMessageListView::SetReadMarker(std::string lastReadMessageId, std::int64_t lastReadCreateTimeUnix) {
    // The marker moves forward in time: after 200, a late 150 is ignored, while another 200 is
    // accepted.
    if (lastReadCreateTimeUnix < _lastReadCreateTimeUnix) return;
    _lastReadMessageId = std::move(lastReadMessageId);
    _lastReadCreateTimeUnix = lastReadCreateTimeUnix;
    ApplyReadMarkerToItems();
}

// The peer has read every own message up to the marker's row.
bool ChatMessageListView::ReadByPeer(const Domain::ChatMessageModel& m) const {
    // With the boundary at (200, "m5"), own messages (199, "m9") and (200, "m4") are read and
    // (200, "m6") is not. Incoming messages, or a marker whose message is not loaded, give false.
    if (!m.IsOutgoing || !_readBoundary) return false;
    const auto& [time, id] = *_readBoundary;
    return m.CreateTimeUnix != time ? m.CreateTimeUnix < time : m.MessageId <= id;
}

void ChatMessageListView::ApplyReadMarkerToItems() {
    _readBoundary.reset();
    if (!ListBlank(_lastReadMessageId))
        for (const Entry& e : _entries)
            if (e.message->MessageId == _lastReadMessageId) {
                _readBoundary.emplace(e.message->CreateTimeUnix, e.message->MessageId);
                break;
            }
    // Entries without a row need nothing here; BindRow passes the marker on when they get one.
    for (const Entry& e : _entries)
        if (ChatMessageItemView* row = e.row.Get())
            row->SetReadMarker(_lastReadMessageId, _lastReadCreateTimeUnix, ReadByPeer(*e.message));
}

// Searches all entries, in view or not. On equal times the later entry wins because of >=. Returns
// null when there is none.
ChatMessageListView::Message ChatMessageListView::GetLatestVisibleMessage() const {
    Message latest;
    for (const Entry& e : _entries) {
        const Message& m = e.message;
        if (ListDisplayable(m) && (!latest || m->CreateTimeUnix >= latest->CreateTimeUnix)) latest = m;
    }
    return latest;
}

// One opening can raise this twice, first for the cached rows and again for the first page, so
// listeners must cope with a repeat. An empty list raises nothing.
void ChatMessageListView::NotifyInitialHistoryLoaded() {
    if (Message latest = GetLatestVisibleMessage()) InitialHistoryLoaded.Raise(latest);
}

void ChatMessageListView::SetIndicator(bool shown) {
    if (auto* indicator = loadOlderIndicator.Get()) indicator->SetActive(shown);
}

// ---- layout passes and the bottom scroll ----

ListUi::VerticalLayoutGroup* ChatMessageListView::ContentLayout() const {
    ListUi::RectTransform* body = content.Get();
    return body ? body->sceneObject().GetComponent<ListUi::VerticalLayoutGroup>() : nullptr;
}

float ChatMessageListView::ViewportHeight() const {
    ListUi::ScrollRect* scroll = scrollRect.Get();
    ListUi::RectTransform* viewport = scroll ? scroll->viewport() : nullptr;
    return viewport ? viewport->size().y : 0;
}

float ChatMessageListView::ViewportWidth() const {
    ListUi::ScrollRect* scroll = scrollRect.Get();
    ListUi::RectTransform* viewport = scroll ? scroll->viewport() : nullptr;
    return viewport ? viewport->size().x : 0;
}

void ChatMessageListView::RebuildContentLayout() {
    if (!content) return;
    if (!Usable()) {
        _deferLayoutUntilActive = true;
        return;
    }
    // Further changes before the pass share it, and the bottom state from the first of them
    // stands.
    if (_layoutRebuildScheduled) return;
    // Taken before the content has grown or shrunk with the change.
    _atBottomWhenScheduled = StandsAtBottom();
    _layoutRebuildScheduled = true;
    // Update waits for a later frame than this one, so changes made together cost a single pass.
    _layoutFrame = Platform::Time::frameCount();
}

bool ChatMessageListView::StandsAtBottom() {
    ListUi::ScrollRect* scroll = scrollRect.Get();
    ListUi::RectTransform* body = content.Get();
    if (!scroll || !body) return false;
    ListUi::RectTransform* viewport = scroll->viewport();
    // Content that fits the view counts as at the bottom, with half a unit of slack for rounding:
    // 600.4 in a view of 600 passes.
    if (viewport && body->size().y <= viewport->size().y + 0.5f) return true;
    return scroll->verticalNormalizedPosition() <= 0.001f;
}

void ChatMessageListView::MeasureEntries() {
    const float width = ViewportWidth();
    // Text wraps differently at another width, so each stored height is dropped.
    if (width != _measuredForWidth) {
        for (Entry& e : _entries) e.measured = false;
        _measuredForWidth = width;
    }
    for (Entry& e : _entries) {
        if (ChatMessageItemView* row = e.row.Get()) {
            // Cheap when nothing changed; puts back a row another layout rule resized.
            row->RefreshLayout();
            e.height = ListRowHeight(*row);
        } else if (!e.measured) {
            ChatMessageItemView* probe = MeasureRow();
            if (probe) BindRow(*probe, e.message);
            e.height = probe ? ListRowHeight(*probe) : ChatMessageItemView::MinRowHeight;
        }
        e.measured = true;
    }
}

// Works from the original margins, not the current padding, which ShowRows changes. With margins
// of 10, spacing 4 and heights 50 and 60, the tops are 10 and 64 and the content height is 128 - 4
// + 10 = 134.
float ChatMessageListView::RecomputeTops() {
    ListUi::VerticalLayoutGroup* layout = ContentLayout();
    const float spacing = layout ? layout->spacing : 0;
    _tops.resize(_entries.size());
    float y = _baseMargins.top;
    for (std::size_t i = 0; i < _entries.size(); ++i) {
        _tops[i] = y;
        y += _entries[i].height + spacing;
    }
    _contentHeight = (_entries.empty() ? y : y - spacing) + _baseMargins.bottom;
    return _contentHeight;
}

// Rows for the entries in reach of the view at `visibleTop`, the others' heights as margins.
// True when a row bound here turned out another height than measured (the tops were recomputed).
bool ChatMessageListView::ShowRows(float visibleTop) {
    ListUi::RectTransform* body = content.Get();
    // Different sizes mean entries were added or removed since the tops were computed; the coming
    // pass sorts that out.
    if (!body || _tops.size() != _entries.size()) return false;
    const std::size_t n = _entries.size();
    const float viewHeight = ViewportHeight();
    _shownViewHeight = viewHeight;
    const float reach = ListReach(viewHeight);
    // For a view 800 high the reach is 200, so at a top of 1000 the range runs from 800 to 2000.
    // Rows first up to, but not including, last touch it.
    const float from = visibleTop - reach, to = visibleTop + viewHeight + reach;
    std::size_t first = 0;
    while (first < n && _tops[first] + _entries[first].height < from) ++first;
    std::size_t last = first;
    while (last < n && _tops[last] <= to) ++last;

    bool changed = false;
    // Rows are released before new ones are acquired, so those scrolled out on one side serve the
    // other.
    for (std::size_t i = 0; i < n; ++i)
        if ((i < first || i >= last) && _entries[i].row) {
            ReleaseRow(_entries[i]);
            changed = true;
        }
    bool resized = false;
    for (std::size_t i = first; i < last; ++i) {
        Entry& e = _entries[i];
        if (!e.row) {
            ChatMessageItemView* row = AcquireRow();
            if (!row) continue;
            BindRow(*row, e.message);
            e.row = row;
            changed = true;
            const float height = ListRowHeight(*row);
            if (height != e.height) {
                e.height = height;
                resized = true;
            }
        }
    }
    if (resized) RecomputeTops();
    // Remembers where each row was placed, for the next LayOut to measure its shift against.
    for (std::size_t i = first; i < last; ++i) _entries[i].laidTop = _tops[i];

    if (ListUi::VerticalLayoutGroup* layout = ContentLayout()) {
        if (!_baseMarginsKnown) {
            _baseMargins = layout->padding;
            _baseMarginsKnown = true;
        }
        ListUi::RectOffset margins = _baseMargins;
        if (first < last) {
            // With the tops 10 and 64 and a content height of 134, showing just the first row of
            // 50 leaves a bottom margin of 134 - 60 = 74: the spacing, the hidden 60 and the
            // original 10. The content height, and so the scroll range, stays the same.
            margins.top = _tops[first];
            margins.bottom = _contentHeight - (_tops[last - 1] + _entries[last - 1].height);
        } else {
            // With no row in reach the bottom margin takes up the whole remaining height.
            margins.bottom = _contentHeight - margins.top;
        }
        if (!ListSameMargins(margins, layout->padding)) {
            layout->padding = margins;
            changed = true;
        }
    }
    // Most small scrolls change neither rows nor margins and skip the layout work. When it is
    // needed it runs at once, so new rows do not show for a frame in the wrong place.
    if (changed) {
        SyncRowOrder();
        ListLayOutContent(*body);
    }
    return resized;
}

void ChatMessageListView::OnViewMoved() {
    // A pass to come lays out the rows anyway, and the heights may be stale until then.
    if (_inViewUpdate || _layoutRebuildScheduled || !Usable()) return;
    ListUi::RectTransform* body = content.Get();
    if (!body) return;
    // Laying out the content can make the scroll view report another move; the flag stops that
    // from entering ShowRows again.
    _inViewUpdate = true;
    ShowRows(body->anchoredPosition().y);
    _inViewUpdate = false;
}

void ChatMessageListView::LayOut(bool toBottom) {
    ListUi::RectTransform* body = content.Get();
    if (!body) return;
    const bool inView = _inViewUpdate;
    _inViewUpdate = true;
    if (!_baseMarginsKnown)
        if (ListUi::VerticalLayoutGroup* layout = ContentLayout()) {
            _baseMargins = layout->padding;
            _baseMarginsKnown = true;
        }
    const Platform::Vector2 place = body->anchoredPosition();
    // The first row that starts in view (else the one across its top edge) keeps its place.
    std::ptrdiff_t anchor = -1;
    float anchorTop = 0;
    // With rows laid at 0, 100 and 200 and the view at 150, the row at 200 is the anchor. If an
    // older page puts 500 above it, its top becomes 700, the shift is 500 and the view moves to
    // 650.
    if (!toBottom)
        for (std::size_t i = 0; i < _entries.size(); ++i) {
            const Entry& e = _entries[i];
            if (!e.row || e.laidTop < 0) continue;
            anchor = static_cast<std::ptrdiff_t>(i);
            // Copied because ShowRows rewrites laidTop, and target() may run once more after that.
            anchorTop = e.laidTop;
            if (e.laidTop >= place.y) break;
        }

    MeasureEntries();
    RecomputeTops();
    const float viewHeight = ViewportHeight();
    // Reads the tops and content height afresh on each call, so the second call uses the corrected
    // ones. The result is kept between 0 and the lowest scroll position.
    auto target = [&] {
        const float end = std::max(0.0f, _contentHeight - viewHeight);
        if (toBottom) return end;
        float y = place.y;
        if (anchor >= 0) {
            const float shift = _tops[static_cast<std::size_t>(anchor)] - anchorTop;
            if (shift != 0) y += shift;
        }
        return std::clamp(y, 0.0f, end);
    };
    float y = target();
    // A row bound now may come out another height than measured; then once more with its height.
    if (ShowRows(y)) {
        y = target();
        ShowRows(y);
    }
    if (ListUi::ScrollRect* scroll = scrollRect.Get(); scroll && toBottom) {
        scroll->SetVerticalNormalizedPosition(0);
    } else if (y != place.y) {
        // Not through the scroll view: it reports the move itself, after the pass.
        body->SetAnchoredPosition({place.x, y});
    }
    _inViewUpdate = inView;
}

void ChatMessageListView::RunLayoutPass() {
    // Cleared before the work, so a change made during the pass can schedule another.
    _layoutRebuildScheduled = false;
    // Tells RunBottomScroll in the same frame that the rows are already laid out.
    _passFrame = Platform::Time::frameCount();
    const bool suppressed = _suppressScrollHandler;
    // Moves made by the pass itself must not count as the user reaching the top and load an older
    // page.
    _suppressScrollHandler = true;
    LayOut(_atBottomWhenScheduled);
    _suppressScrollHandler = suppressed;
}

void ChatMessageListView::ScrollToBottom() {
    if (!scrollRect) return;
    if (!Usable()) {
        _deferLayoutUntilActive = true;
        // Both requests are remembered and carried out by OnEnable.
        _deferScrollToBottomUntilActive = true;
        return;
    }
    RebuildContentLayout();
    _bottomScrollPending = true;
    _bottomScrollFrame = Platform::Time::frameCount();
    // If another load starts or a channel is opened before the scroll runs, the numbers differ and
    // the scroll is skipped.
    _bottomScrollVersion = _loadVersion;
    // Stays set until RunBottomScroll or OnDisable clears it, so no older page loads while the
    // view is on its way down.
    _suppressScrollHandler = true;
}

void ChatMessageListView::RunBottomScroll() {
    _bottomScrollPending = false;
    ListUi::ScrollRect* scroll = scrollRect.Get();
    ListUi::RectTransform* body = content.Get();
    if (scroll && body && _loadVersion == _bottomScrollVersion) {
        // A layout pass of this very frame has just measured and placed the rows.
        if (_passFrame != Platform::Time::frameCount()) LayOut(true);
        // Leftover inertia would otherwise carry the view away from the bottom again.
        scroll->StopMovement();
        scroll->SetVerticalNormalizedPosition(0);
        OnViewMoved();
    }
    // Cleared for a stale or impossible scroll too; otherwise older pages would stop loading.
    _suppressScrollHandler = false;
}

void ChatMessageListView::Update() {
    const std::int64_t frame = Platform::Time::frameCount();
    // The pass comes before the bottom scroll, since the scroll needs the new content height and
    // both often fall due in the same frame.
    if (_layoutRebuildScheduled && frame > _layoutFrame) RunLayoutPass();
    if (_bottomScrollPending && frame > _bottomScrollFrame) RunBottomScroll();
    // A resized view: the heights were measured for a width, and the rows cover a height.
    if (!_layoutRebuildScheduled && !_entries.empty() && Usable()) {
        // A new width changes the heights and needs a full pass. A new height just changes which
        // rows are in reach, so showing rows is enough.
        if (ViewportWidth() != _measuredForWidth)
            RebuildContentLayout();
        else if (ViewportHeight() != _shownViewHeight)
            OnViewMoved();
    }
}

// ---- lifecycle ----

void ChatMessageListView::OnEnable() {
    if (_deferLayoutUntilActive) {
        // Reset before the call, because RebuildContentLayout sets it again if the list is still
        // not usable.
        _deferLayoutUntilActive = false;
        RebuildContentLayout();
    }
    if (_deferScrollToBottomUntilActive) {
        _deferScrollToBottomUntilActive = false;
        ScrollToBottom();
    }
}

// Pending work is dropped and turned into deferred work, so a list that is shown again is laid out
// and goes to the bottom. The suppression ends here because the scroll that would have ended it no
// longer runs.
void ChatMessageListView::OnDisable() {
    _bottomScrollPending = false;
    _layoutRebuildScheduled = false;
    _suppressScrollHandler = false;
    _deferLayoutUntilActive = true;
    _deferScrollToBottomUntilActive = true;
}

void ChatMessageListView::OnDestroy() {
    // Cuts the scroll view's link to this view; clearing the flag lets a later Initialize attach
    // again.
    _scrollConnection.Disconnect();
    _scrollListenerAttached = false;
    if (_cts) {
        _cts->Cancel();
        _cts.reset();
    }
}

}  // namespace Quillmoor::Chat::Presentation
