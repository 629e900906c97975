#pragma once
// ChatMessageListView: the scrolling message list of both conversation windows. Opening a channel
// shows what the chat service holds for it at once, then loads the newest page; scrolling near
// the top loads older pages; the window forwards realtime changes (new, edited, removed). Every
// message shows once, ordered by create time and then by id (as the server orders one second's
// messages); messages that are not displayable (the server's blank group notices) get no row.
//
// Load generations: opening a channel and starting an older page raise `_loadVersion`; a page
// answer or a pending bottom scroll of an older generation changes nothing.
// Layout passes run at most once per frame. A pass keeps the scroll place: the list stays at the
// bottom when it stood there, else the first row in view keeps its place, so edits, removals and
// older pages leave the rows in view where they were. An older page loads once per approach to the top.
//
// Only the rows in and near the viewport exist as active row objects; the others are known by their
// measured heights, which the content's margins stand in for. Rows leaving the view go to a pool and
// are bound again to the messages coming into it.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "chat/domain/chat_message_model.h"
#include "chat_ui/layout/chat_list_part.h"
#include "platform/scene/ref.h"
#include "platform/tasks/cancellation.h"
#include "platform/tasks/task.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/ui_types.h"
#include "platform/util/event.h"

namespace Quillmoor::Chat::Application {
class IChatApplicationService;
}

namespace Quillmoor::Platform::UI {
class VerticalLayoutGroup;
}

namespace Quillmoor::Chat::Presentation {

class ChatMessageItemView;

class ChatMessageListView : public Platform::UI::UIBehaviour, public IChatListPart {
public:
    using Message = std::shared_ptr<Domain::ChatMessageModel>;
    static constexpr int PageSize = 30;
    static constexpr float LoadOlderThreshold = 0.05f;

    ChatMessageListView() = default;
    ChatMessageListView(const ChatMessageListView&) = delete;
    ~ChatMessageListView() override;

    // A scroll view ("Scroll" / "Viewport" / "Content") filling `listObject`, a row template
    // ("MessageItem", hidden) and a load-older indicator; the view on `listObject`.
    static ChatMessageListView& Build(Platform::SceneObject& listObject);

    ChatListPartKind ListPartKind() const override { return ChatListPartKind::MessageList; }

    Platform::Ref<Platform::UI::ScrollRect> scrollRect;
    Platform::Ref<Platform::UI::RectTransform> content;
    Platform::Ref<ChatMessageItemView> messageTemplate;
    Platform::Ref<Platform::SceneObject> loadOlderIndicator;

    Platform::Event<const Message&> MessageLongPressed;
    Platform::Event<const Message&> InitialHistoryLoaded;

    void Initialize(Application::IChatApplicationService* service);
    // The reset and the cached rows happen before it returns; the task ends with the first page.
    Platform::Task<void> OpenChannel(std::string channelId);
    void AppendRealtimeMessage(const Message& message);
    void UpdateExisting(const Message& message);
    void RemoveMessage(const std::string& messageId);
    void SetReadMarker(std::string lastReadMessageId, std::int64_t lastReadCreateTimeUnix);
    bool ShowSenderNames() const { return _showSenderNames; }
    void SetShowSenderNames(bool show);
    Message GetLatestVisibleMessage() const;

    // ---- state the windows and tests read ----
    // The row objects in and near the view, in order.
    const std::vector<Platform::Ref<ChatMessageItemView>>& items() const { return _items; }
    // Every message the list shows, in order, whether its row is in view or not.
    std::vector<std::string> ShownIds() const;
    const std::string& channelId() const { return _channelId; }
    bool loadingHistory() const { return _loadingHistory; }
    bool historyReady() const { return _historyReady; }
    bool hasMore() const { return _hasMore; }
    std::int32_t loadVersion() const { return _loadVersion; }
    bool layoutScheduled() const { return _layoutRebuildScheduled; }
    bool bottomScrollPending() const { return _bottomScrollPending; }
    bool deferredLayout() const { return _deferLayoutUntilActive; }
    bool deferredBottomScroll() const { return _deferScrollToBottomUntilActive; }
    const std::string& lastReadMessageId() const { return _lastReadMessageId; }
    // The running page load (tests wait for it).
    const Platform::Task<void>& pageRun() const { return _pageRun; }

    void OnScrollChanged(Platform::Vector2 normalized);

    void RemapRefs(const Platform::RefRemapper& r) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

private:
    // One shown message: its measured row height and, while in or near the view, its row.
    struct Entry {
        Message message;
        float height = 0;
        bool measured = false;
        Platform::Ref<ChatMessageItemView> row;
        // Where the row stood in the last layout (the first row in view keeps its place); < 0: nowhere.
        float laidTop = -1;
    };

    static Platform::Task<void> LoadPageBody(Platform::Ref<ChatMessageListView> self, std::int32_t version, bool initial);
    Platform::Task<void> LoadPageAsync(std::int32_t version, bool initial);
    bool RenderCachedMessagesIfAvailable();
    void AddItem(const Message& message, bool toEnd, bool rebuildLayout);
    void SortItems();
    void ApplyReadMarkerToItems();
    bool ReadByPeer(const Domain::ChatMessageModel& m) const;
    void RebuildContentLayout();
    void RunLayoutPass();
    void LayOut(bool toBottom);
    void MeasureEntries();
    float ContentHeight() const;
    float RecomputeTops();
    bool ShowRows(float visibleTop);
    void SyncRowOrder();
    void OnViewMoved();
    ChatMessageItemView* AcquireRow();
    void ReleaseRow(Entry& entry);
    void BindRow(ChatMessageItemView& row, const Message& message);
    ChatMessageItemView* MeasureRow();
    ChatMessageItemView* CloneRow(Platform::SceneObject& parent, const char* name, bool active);
    Platform::UI::VerticalLayoutGroup* ContentLayout() const;
    float ViewportHeight() const;
    float ViewportWidth() const;
    void ScrollToBottom();
    void RunBottomScroll();
    void Clear();
    void NotifyInitialHistoryLoaded();
    void SetIndicator(bool shown);
    bool Usable() const;
    bool StandsAtBottom();

    std::vector<Entry> _entries;
    // Each entry's top in the content, from the measured heights.
    std::vector<float> _tops;
    std::vector<Platform::Ref<ChatMessageItemView>> _items;
    std::vector<Platform::Ref<ChatMessageItemView>> _pool;
    Platform::Ref<ChatMessageItemView> _measureRow;
    std::set<std::string> _messageIds;
    // The content's own margins; the rows out of view are added to them.
    Platform::UI::RectOffset _baseMargins{};
    bool _baseMarginsKnown = false;
    float _measuredForWidth = -1;
    bool _inViewUpdate = false;
    float _contentHeight = 0;
    float _shownViewHeight = -1;
    // Where the list stood when the first change of a pass came in.
    bool _atBottomWhenScheduled = false;
    std::optional<std::pair<std::int64_t, std::string>> _readBoundary;
    Application::IChatApplicationService* _service = nullptr;
    std::string _channelId;
    std::string _cursor;
    bool _hasMore = true;
    bool _loadingHistory = false;
    bool _historyReady = false;
    bool _suppressScrollHandler = false;
    bool _scrollListenerAttached = false;
    bool _layoutRebuildScheduled = false;
    std::int64_t _layoutFrame = 0;
    std::int64_t _passFrame = -1;
    bool _bottomScrollPending = false;
    std::int64_t _bottomScrollFrame = 0;
    std::int32_t _bottomScrollVersion = 0;
    bool _deferLayoutUntilActive = false;
    bool _deferScrollToBottomUntilActive = false;
    std::int32_t _loadVersion = 0;
    std::unique_ptr<Platform::CancellationTokenSource> _cts;
    std::string _lastReadMessageId;
    std::int64_t _lastReadCreateTimeUnix = 0;
    bool _showSenderNames = true;
    // Armed again once the list has left the top after an older page started.
    bool _olderArmed = true;
    int _batchDepth = 0;
    Platform::Task<void> _pageRun;
    Platform::ScopedConnection _scrollConnection;
    std::vector<Platform::ScopedConnection> _rowConnections;
};

}  // namespace Quillmoor::Chat::Presentation

namespace Quillmoor::ChatUi {
using Chat::Presentation::ChatMessageListView;
}
