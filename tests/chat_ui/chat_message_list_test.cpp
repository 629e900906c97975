// The message list against a scripted chat service: cached rows then the first page, one row per
// message in time and id order, realtime changes, older pages near the top, late and failed
// pages, the read marker, the deferred bottom scroll, and that layout passes keep the place.
// A long list keeps row objects only near the view; it must look and scroll as if it had them all.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "chat/application/chat_application_service.h"
#include "chat_ui/chat_ui_fixture.h"
#include "chat_ui/direct/chat_message_list_view.h"
#include "chat_ui/messages/chat_message_item_view.h"
#include "platform/tasks/task.h"

namespace Quillmoor::ChatUiTests {
namespace {

using Chat::Domain::ChatHistoryPage;
using Chat::Domain::ChatMessageDeliveryStatus;
using Chat::Domain::ChatMessageModel;
using Chat::Presentation::ChatMessageItemView;
using Chat::Presentation::ChatMessageListView;
using Message = std::shared_ptr<ChatMessageModel>;
namespace UI = Platform::UI;

// Holds each page request until the test answers it.
class ScriptedHistory : public Chat::Application::ChatApplicationService {
public:
    // One page call waiting for its answer. The list holds the task that belongs to the answer, so
    // nothing reaches it until the test completes the source.
    struct Request {
        std::string channel, cursor;
        Platform::TaskCompletionSource<ChatHistoryPage> answer;
    };
    std::map<std::string, std::vector<Message>> cache;
    // Unanswered requests, oldest first. Answer and Fail both take the front one, so with two
    // channels open the first call is completed first.
    std::deque<Request> requests;
    // Counts every page call ever made, answered or not, unlike the size of the queue.
    int calls = 0;

    std::vector<Message> GetCachedChannelMessages(const std::string& channelId) const override {
        auto it = cache.find(channelId);
        return it == cache.end() ? std::vector<Message>{} : it->second;
    }
    // The page size and the token are ignored. The request is queued before its task is taken, so
    // the task belongs to the stored source that Answer later completes.
    Task<ChatHistoryPage> LoadMessageHistoryAsync(std::string channelId, std::string cursor, int, Token) override {
        ++calls;
        requests.push_back({std::move(channelId), std::move(cursor), {}});
        return requests.back().answer.GetTask();
    }
    // Needs a waiting request, since front on an empty deque is undefined. The request leaves the
    // queue before the result is set, so a new page call made while the result is being delivered
    // cannot be mistaken for this one.
    void Answer(std::vector<Message> newestFirst, bool hasMore = false, std::string next = "") {
        Request r = std::move(requests.front());
        requests.pop_front();
        r.answer.SetResult(ChatHistoryPage{std::move(newestFirst), std::move(next), hasMore});
    }
    // Completes the oldest request with an exception, under the same precondition and order as
    // Answer.
    void Fail() {
        Request r = std::move(requests.front());
        requests.pop_front();
        r.answer.SetException(std::make_exception_ptr(std::runtime_error("offline")));
    }
};

// Outgoing messages start as Sent and incoming ones as None, so a row that later resolves to Read
// can only have got that from the read marker.
Message Msg(std::string id, std::int64_t time, std::string text = "hi", bool outgoing = false, std::string channel = "c1") {
    auto m = std::make_shared<ChatMessageModel>();
    m->MessageId = std::move(id);
    m->ChannelId = std::move(channel);
    m->Text = std::move(text);
    m->CreateTimeUnix = time;
    m->IsOutgoing = outgoing;
    m->DeliveryStatus = outgoing ? ChatMessageDeliveryStatus::Sent : ChatMessageDeliveryStatus::None;
    return m;
}

// Ignores the width it is offered, so any text stays on one line: "hi" measures 20 by 30. Row
// heights then do not depend on fonts.
Platform::Vector2 ListFixedAdvance(UI::TextLabel& label, float) {
    return {static_cast<float>(label.text().size()) * 10, 30};
}

class ChatMessageListTest : public ChatUiFixture {
protected:
    void SetUp() override {
        ChatUiFixture::SetUp();
        // The measurer is shared by all message views, so it is set before the list is built and
        // cleared again in TearDown to keep it out of other tests.
        ChatMessageItemView::SetTextMeasurer(ListFixedAdvance);
        auto& canvas = CanvasOf({720, 1280});
        auto& o = Ui("MessageList", &canvas);
        Rect(o).Stretch();
        list = &ChatMessageListView::Build(o);
        list->Initialize(&service);
        // Subscribed before any channel opens, because cached rows raise this event while
        // OpenChannel is still running.
        list->InitialHistoryLoaded.Subscribe([this](const Message& m) { initial.push_back(m->MessageId); });
    }
    void TearDown() override {
        ChatMessageItemView::SetTextMeasurer(nullptr);
        ChatUiFixture::TearDown();
    }
    // Layout and the scroll to the bottom happen in later frames, so positions are read only after
    // these have run.
    void Settle() { RunFrames(3); }
    // Null means that no row object is bound to the id: the message is gone, or it is too far from
    // the view to have a row. ShownIds tells the two apart.
    ChatMessageItemView* RowOf(const std::string& id) {
        for (const auto& row : list->items())
            if (row && row->MessageId() == id) return row.Get();
        return nullptr;
    }
    // Zero is the bottom, where the newest message stands, and one is the top.
    float Scroll() { return list->scrollRect->verticalNormalizedPosition(); }
    void ScrollTo(float v) {
        list->scrollRect->SetVerticalNormalizedPosition(v);
        Settle();
    }
    // Where a row's top stands in the viewport.
    float TopOf(const std::string& id) {
        Platform::Vector3 corners[4];
        RowOf(id)->GetComponent<UI::RectTransform>()->GetWorldCorners(corners);
        // World corners run from bottom left to top left, top right and bottom right, so index 1
        // gives the top edge.
        return corners[1].y;
    }
    // Both ends are included. Ids are padded to three digits, so their text order matches their
    // number order, and the time grows with the number: m045 gets 1045.
    std::vector<Message> Range(int from, int to, std::int64_t timeBase = 1000) {
        std::vector<Message> out;
        for (int i = to; i >= from; --i) {
            char id[16];  // room for any int the compiler sees
            std::snprintf(id, sizeof id, "m%03d", i);
            out.push_back(Msg(id, timeBase + i));
        }
        return out;  // newest first, as pages come
    }

    ScriptedHistory service;
    ChatMessageListView* list = nullptr;
    std::vector<std::string> initial;
};

TEST_F(ChatMessageListTest, CachedRowsThenTheFirstPageEachMessageOnceInTimeThenIdOrder) {
    // The cache is out of order and holds a blank text and a null entry; both of those are
    // dropped. "a" and "b" share time 100, so the id decides between them.
    service.cache["c1"] = {Msg("b", 100, "cached b"), Msg("a", 100), Msg("z", 50), Msg("blank", 60, ""), nullptr};
    auto run = list->OpenChannel("c1");
    EXPECT_EQ(list->ShownIds(), (std::vector<std::string>{"z", "a", "b"}));
    EXPECT_EQ(initial, (std::vector<std::string>{"b"}));
    EXPECT_TRUE(list->historyReady());
    // Kept to prove that the page leaves the existing row object in place.
    ChatMessageItemView* cachedB = RowOf("b");

    // The page repeats "b" with another text, brings a message of the same second and a notice.
    service.Answer({Msg("c", 100), Msg("b", 100, "fresh b"), Msg("notice", 90, ""), Msg("y", 40)});
    Settle();
    EXPECT_EQ(list->ShownIds(), (std::vector<std::string>{"y", "z", "a", "b", "c"}));
    EXPECT_EQ(RowOf("b"), cachedB);
    // A message that is already shown keeps its cached content when the page repeats it. Realtime
    // messages differ: they bind the row again.
    EXPECT_EQ(cachedB->BoundMessage()->Text, "cached b");
    // The notice comes once for the cached rows and once for the page, each time with the newest
    // message shown at that point.
    EXPECT_EQ(initial, (std::vector<std::string>{"b", "c"}));
    // Content order follows the rows.
    for (std::size_t i = 0; i < list->items().size(); ++i)
        EXPECT_EQ(list->items()[i]->sceneObject().GetSiblingIndex(), i);
    EXPECT_FALSE(list->loadingHistory());
    EXPECT_EQ(Scroll(), 0);
}

TEST_F(ChatMessageListTest, AChannelWithoutMessagesNeverRaisesTheInitialNotice) {
    list->OpenChannel("c1");
    // The single message has no text, so it gets no row. The history still counts as ready, which
    // must not depend on having rows.
    service.Answer({Msg("g", 5, "")});
    Settle();
    EXPECT_TRUE(initial.empty());
    EXPECT_TRUE(list->items().empty());
    EXPECT_TRUE(list->historyReady());
}

TEST_F(ChatMessageListTest, BadMessagesAreOrderedOrSkippedWithoutACrash) {
    // Covers an empty id, a negative time, a repeated id and a time far ahead. The page repeats
    // the empty id, which must still appear once.
    service.cache["c1"] = {Msg("", 10), Msg("dup", -5), Msg("dup", 7), Msg("far", 99999999999)};
    list->OpenChannel("c1");
    service.Answer({Msg("", 10), Msg("x", 0)});
    Settle();
    const auto ids = list->ShownIds();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "dup"), 1);
    EXPECT_EQ(ids.back(), "far");
    EXPECT_EQ(std::count(ids.begin(), ids.end(), ""), 1);
}

TEST_F(ChatMessageListTest, RealtimeMessagesAppendRebindOrAreIgnored) {
    list->OpenChannel("c1");
    service.Answer(Range(1, 3));
    Settle();
    // The scroll started by the first page has to be over, or the later checks of the pending flag
    // would see that one instead.
    ASSERT_FALSE(list->bottomScrollPending());

    list->AppendRealtimeMessage(Msg("m002", 1002, "edited"));
    EXPECT_EQ(RowOf("m002")->BoundMessage()->Text, "edited");
    EXPECT_FALSE(list->bottomScrollPending()) << "a re-bind does not scroll";
    // A message of another channel and one with nothing but a space are both dropped, so the count
    // stays at three.
    list->AppendRealtimeMessage(Msg("other", 5000, "x", false, "c2"));
    list->AppendRealtimeMessage(Msg("blank", 5000, " "));
    EXPECT_EQ(list->ShownIds().size(), 3u);

    list->AppendRealtimeMessage(Msg("new", 5000));
    EXPECT_EQ(list->ShownIds().back(), "new");
    EXPECT_TRUE(list->bottomScrollPending());
    Settle();
    EXPECT_FALSE(list->bottomScrollPending());

    const auto before = list->ShownIds();
    list->RemoveMessage("unknown");
    EXPECT_EQ(list->ShownIds(), before);
    // Removing an unknown id must not even schedule a layout pass.
    EXPECT_FALSE(list->layoutScheduled());
    list->RemoveMessage("m001");
    EXPECT_EQ(RowOf("m001"), nullptr);
    // No trace of the removal may block the id: its old time puts it back among the rows as a
    // normal new message.
    list->AppendRealtimeMessage(Msg("m001", 1001));
    EXPECT_NE(RowOf("m001"), nullptr) << "a removed id may come back";
}

TEST_F(ChatMessageListTest, NothingIsFetchedAtTheTopWhileTheFirstPageLoads) {
    for (bool cached : {false, true}) {
        SCOPED_TRACE(cached);
        service.cache.clear();
        if (cached) service.cache["c1"] = Range(1, 60);
        list->OpenChannel("c1");
        // Taken after OpenChannel, which makes a page call itself, so the comparison sees just
        // what the two scroll events cause.
        const int calls = service.calls;
        list->OnScrollChanged({0, 0.95f});
        list->OnScrollChanged({0, 1});
        EXPECT_EQ(service.calls, calls);
        service.Answer(Range(50, 60), true, "older");
        Settle();
    }
}

TEST_F(ChatMessageListTest, ALatePageAfterAReopenChangesNothing) {
    list->OpenChannel("c1");
    list->OpenChannel("c2");
    ASSERT_EQ(service.requests.size(), 2u);
    // Answers the request for c1, which is first in the queue although c2 is now open. The late
    // page must neither add rows nor end the loading state, which belongs to the request for c2.
    service.Answer(Range(1, 5));
    Settle();
    EXPECT_TRUE(list->items().empty());
    EXPECT_TRUE(list->loadingHistory());
    EXPECT_TRUE(list->loadOlderIndicator->activeSelf());
    service.Answer({Msg("k", 1, "hi", false, "c2")});
    Settle();
    EXPECT_EQ(list->ShownIds(), (std::vector<std::string>{"k"}));
    EXPECT_FALSE(list->loadingHistory());
    EXPECT_FALSE(list->loadOlderIndicator->activeSelf());
}

TEST_F(ChatMessageListTest, AFailedPageEndsPaging) {
    list->OpenChannel("c1");
    service.Answer(Range(31, 60), true, "older");
    Settle();
    // Reaching the top asks for the second page with the cursor of the first one.
    ScrollTo(1);
    ASSERT_EQ(service.calls, 2);
    EXPECT_EQ(service.requests.front().cursor, "older");
    service.Fail();
    Settle();
    EXPECT_FALSE(list->hasMore());
    // Leaves the top and comes back, which would normally load a page. After the failure hasMore
    // is false, so the count stays at 2 and the 30 loaded rows remain.
    ScrollTo(0.5f);
    ScrollTo(1);
    EXPECT_EQ(service.calls, 2);
    EXPECT_EQ(list->ShownIds().size(), 30u);
}

TEST_F(ChatMessageListTest, TheReadMarkerFlagsOutgoingRowsUpToItsRow) {
    std::vector<Message> page;
    // Outgoing are the odd ids and r4, so both kinds stand on each side of the r5 boundary: r4 is
    // read, r2 is incoming and r7 lies past the marker.
    for (int i = 8; i >= 1; --i) page.push_back(Msg("r" + std::to_string(i), 100 + i, "hi", i % 2 == 1 || i == 4));
    list->OpenChannel("c1");
    service.Answer(page);
    Settle();
    // Marker time 0: only the boundary decides.
    list->SetReadMarker("r5", 0);
    for (int i = 1; i <= 8; ++i) {
        SCOPED_TRACE(i);
        auto* row = RowOf("r" + std::to_string(i));
        const bool outgoing = row->BoundMessage()->IsOutgoing;
        const bool read = row->ResolveDeliveryStatus() == ChatMessageDeliveryStatus::Read;
        EXPECT_EQ(read, outgoing && i <= 5);
    }
    // A marker moves by its time and not by its row. 150 is older than 200 and is dropped, while
    // an equal 200 is accepted even though r3 stands above r7.
    list->SetReadMarker("r7", 200);
    list->SetReadMarker("r1", 150);
    EXPECT_EQ(list->lastReadMessageId(), "r7") << "an older marker is ignored";
    list->SetReadMarker("r3", 200);
    EXPECT_EQ(list->lastReadMessageId(), "r3") << "the same time replaces the id";
}

TEST_F(ChatMessageListTest, ADisabledListScrollsToTheBottomWhenShownAgain) {
    list->OpenChannel("c1");
    service.Answer(Range(1, 40));
    Settle();
    ScrollTo(0.6f);
    list->AppendRealtimeMessage(Msg("last", 9999));
    ASSERT_TRUE(list->bottomScrollPending());
    // Switched off before a frame can carry out the pending scroll. It has to survive as a
    // deferred one and run once the list is active again.
    list->sceneObject().SetActive(false);
    Settle();
    EXPECT_TRUE(list->deferredBottomScroll());
    list->sceneObject().SetActive(true);
    Settle();
    EXPECT_FALSE(list->deferredBottomScroll());
    EXPECT_FALSE(list->bottomScrollPending());
    EXPECT_NEAR(Scroll(), 0, 0.001);
    // Counts the height of all 41 messages, including those too far from the view to have row
    // objects.
    EXPECT_GT(list->content->size().y, 40 * 80);
}

TEST_F(ChatMessageListTest, EditsRemovalsAndOlderPagesKeepTheRowsInViewInPlace) {
    list->OpenChannel("c1");
    service.Answer(Range(31, 60), true, "older");
    Settle();
    ASSERT_NEAR(Scroll(), 0, 0.001);
    ScrollTo(0.5f);
    // The edit below keeps the row's height, so the content must not move at all. That is why this
    // position is compared more strictly than the edges measured after a removal.
    const float place = list->content->anchoredPosition().y;
    const float top45 = TopOf("m045");

    list->UpdateExisting(Msg("m045", 1045, "edited"));
    Settle();
    EXPECT_FLOAT_EQ(list->content->anchoredPosition().y, place);
    // Removing a row under the view shortens the content and so changes the normalized position.
    // The row in view must stay where it is, whatever that value becomes.
    list->RemoveMessage("m060");
    Settle();
    EXPECT_NEAR(TopOf("m045"), top45, 0.5);
    // At the bottom it stays at the bottom.
    ScrollTo(0);
    list->UpdateExisting(Msg("m059", 1059, "edited"));
    Settle();
    EXPECT_NEAR(Scroll(), 0, 0.001);

    // The top: one older page, the rows in view stay, and no further page without leaving the top.
    ScrollTo(1);
    ASSERT_EQ(service.calls, 2);
    // Measured while the older page is still waiting, so the check covers the 30 rows that are
    // added above.
    const float top31 = TopOf("m031");
    service.Answer(Range(1, 30), true, "older2");
    Settle();
    EXPECT_EQ(list->ShownIds().front(), "m001");
    EXPECT_NEAR(TopOf("m031"), top31, 0.5);
    EXPECT_LT(Scroll(), 0.95f) << "the page moved the top away from the view";
    RunFrames(10);
    EXPECT_EQ(service.calls, 2) << "no cascade while the player stays";
    // The new rows pushed the top out of reach, so this is a fresh approach and may load again.
    // Standing still for ten frames did not count as one.
    ScrollTo(1);
    EXPECT_EQ(service.calls, 3) << "the next approach loads the next page";
}

TEST_F(ChatMessageListTest, LongPressOnARowRaisesTheMessage) {
    list->OpenChannel("c1");
    service.Answer(Range(1, 2));
    Settle();
    std::vector<std::string> pressed;
    list->MessageLongPressed.Subscribe([&](const Message& m) { pressed.push_back(m->MessageId); });
    RowOf("m002")->OnPress();
    // One second passes without a release. The press must be reported once, not again on each
    // later frame.
    for (int i = 0; i < 10; ++i) Step(0.1);
    EXPECT_EQ(pressed, (std::vector<std::string>{"m002"}));
    EXPECT_EQ(list->GetLatestVisibleMessage()->MessageId, "m002");
}


// A measurer that wraps: ten units per character, 30 per line.
Platform::Vector2 ListWrappingAdvance(UI::TextLabel& label, float width) {
    const float units = static_cast<float>(label.text().size()) * 10;
    // The lower bound gives an empty text one line. With width 520, for example, 80 characters
    // need 800 units, so two lines and a height of 60.
    const float lines = std::max(1.0f, std::ceil(units / width));
    return {std::min(units, width), 30 * lines};
}

class ChatMessageListReachTest : public ChatMessageListTest {
protected:
    void SetUp() override {
        ChatMessageListTest::SetUp();
        // Runs after the base SetUp, which has just installed the one-line measurer. The base
        // TearDown clears this one too.
        ChatMessageItemView::SetTextMeasurer(ListWrappingAdvance);
    }
    // 200 messages, newest first; every seventh spans one to three lines, every other one is own.
    static std::vector<Message> Mixed() {
        std::vector<Message> out;
        for (int i = 200; i >= 1; --i) {
            char id[16];  // room for any int the compiler sees
            std::snprintf(id, sizeof id, "m%03d", i);
            // Every seventh text has 40, 80 or 120 characters by i % 3: m007 gets 80, m014 gets
            // 120 and m021 gets 40. Even ids are outgoing.
            out.push_back(Msg(id, 1000 + i, i % 7 == 0 ? std::string(40 * (1 + i % 3), 'w') : "hi", i % 2 == 0));
        }
        return out;
    }
    // The same messages in a view tall enough for every row: what the list looks like whole.
    ChatMessageListView& OpenBoth(const std::vector<Message>& page) {
        auto& canvas = CanvasOf({720, 1280});
        auto& o = Ui("WholeList", &canvas);
        Rect(o).SetSizeDelta({720, 40000});
        auto& whole = ChatMessageListView::Build(o);
        whole.Initialize(&service);
        list->OpenChannel("c1");
        whole.OpenChannel("c1");
        // Both lists use the same service and each has a request waiting, so the page is answered
        // twice, once for each list.
        service.Answer(page);
        service.Answer(page);
        Settle();
        return whole;
    }
    static ChatMessageItemView* RowIn(ChatMessageListView& l, const std::string& id) {
        for (const auto& row : l.items())
            if (row && row->MessageId() == id) return row.Get();
        return nullptr;
    }
    static float TopEdge(UI::RectTransform& rect) {
        Platform::Vector3 corners[4];
        rect.GetWorldCorners(corners);
        return corners[1].y;
    }
    static float BottomEdge(UI::RectTransform& rect) {
        Platform::Vector3 corners[4];
        rect.GetWorldCorners(corners);
        return corners[0].y;
    }
    // A row's distance below the top of its list's content.
    static float Depth(ChatMessageListView& l, const std::string& id) {
        ChatMessageItemView* row = RowIn(l, id);
        // A missing row gives NAN, which fails any EXPECT_NEAR, so a row absent from one list
        // cannot pass as equal.
        return row ? TopEdge(*l.content) - TopEdge(*row->GetComponent<UI::RectTransform>()) : NAN;
    }
    // The live rows: a run of the shown messages in order, each row bound to its own message,
    // stacked without gaps and covering the view.
    void ExpectRowsCoverTheView() {
        const auto& rows = list->items();
        ASSERT_FALSE(rows.empty());
        const auto ids = list->ShownIds();
        auto start = std::find(ids.begin(), ids.end(), rows.front()->MessageId());
        ASSERT_NE(start, ids.end());
        // Keeps the indexing from start below within ids. A failed ASSERT leaves only this helper,
        // so a caller that loops has to check HasFailure itself.
        ASSERT_LE(rows.size(), static_cast<std::size_t>(ids.end() - start));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(rows[i]->MessageId());
            EXPECT_EQ(rows[i]->MessageId(), start[static_cast<std::ptrdiff_t>(i)]);
            EXPECT_EQ(rows[i]->BoundMessage()->MessageId, rows[i]->MessageId());
            EXPECT_TRUE(rows[i]->sceneObject().activeInHierarchy());
            if (i > 0) {
                // World y grows upward, so each row's top lies 10 units, the row spacing, under
                // the bottom of the row before it.
                EXPECT_NEAR(TopEdge(*rows[i]->GetComponent<UI::RectTransform>()),
                            BottomEdge(*rows[i - 1]->GetComponent<UI::RectTransform>()) - 10, 0.01);
            }
        }
        // The first and last messages stand inside the content's margins.
        UI::RectTransform& viewport = *list->scrollRect->viewport();
        const float top = TopEdge(*rows.front()->GetComponent<UI::RectTransform>());
        const float bottom = BottomEdge(*rows.back()->GetComponent<UI::RectTransform>());
        // The first message must stand 12 units inside the content. When the first live row is a
        // later message, its top has to reach the view's top edge, or a hole would show there. The
        // bottom end below follows the same rule.
        if (rows.front()->MessageId() == ids.front())
            EXPECT_NEAR(top, TopEdge(*list->content) - 12, 0.01);
        else
            EXPECT_GE(top, TopEdge(viewport) - 0.01);
        if (rows.back()->MessageId() == ids.back())
            EXPECT_NEAR(bottom, BottomEdge(*list->content) + 12, 0.01);
        else
            EXPECT_LE(bottom, BottomEdge(viewport) + 0.01);
    }
};

TEST_F(ChatMessageListReachTest, RowsNearTheViewStandWhereTheWholeListPutsThem) {
    const auto page = Mixed();
    ChatMessageListView& whole = OpenBoth(page);
    // The tall list must really hold every row, or it could not serve as the reference.
    ASSERT_EQ(whole.items().size(), 200u);
    EXPECT_EQ(list->ShownIds(), whole.ShownIds());
    auto expectSameAsWhole = [&] {
        EXPECT_NEAR(list->content->size().y, whole.content->size().y, 0.01);
        for (float at : {0.0f, 0.37f, 1.0f}) {
            SCOPED_TRACE(at);
            ScrollTo(at);
            // The position must hold after rows are bound at the new place. It would drift if the
            // heights assumed for rows out of view differed from the measured ones.
            EXPECT_NEAR(Scroll(), at, 0.001);
            EXPECT_LT(list->items().size(), 40u);
            ExpectRowsCoverTheView();
            for (const auto& row : list->items())
                EXPECT_NEAR(Depth(*list, row->MessageId()), Depth(whole, row->MessageId()), 0.01);
        }
    };
    expectSameAsWhole();
    // A narrower list wraps the long texts over more lines: the heights out of view follow.
    Rect(list->sceneObject()).SetOffsetMax({-200, 0});
    Rect(whole.sceneObject()).SetSizeDelta({520, 40000});
    Settle();
    ASSERT_NEAR(list->scrollRect->viewport()->size().x, 520, 0.01);
    expectSameAsWhole();
}

TEST_F(ChatMessageListReachTest, ADraggedListRecyclesItsRowsWithinTheSameFrame) {
    OpenBoth(Mixed());
    ASSERT_NEAR(Scroll(), 0, 0.001);
    std::size_t most = 0;
    // Up to the top and back down, without a frame between the moves.
    for (float step : {-170.0f, 230.0f}) {
        for (int i = 0; i < 200; ++i) {
            list->scrollRect->ScrollBy({0, step});
            ExpectRowsCoverTheView();
            most = std::max(most, list->items().size());
            // Stops at the first bad position instead of repeating the same failure for the
            // remaining moves.
            if (HasFailure()) return;
            const float at = Scroll();
            if (step < 0 ? at >= 0.9995f : at <= 0.0005f) break;
        }
    }
    EXPECT_NEAR(Scroll(), 0, 0.001);
    // Rows leaving the view are used again, not made anew.
    EXPECT_LE(list->content->sceneObject().childCount(), most + 2);
}

TEST_F(ChatMessageListReachTest, ChangesToMessagesOutOfViewShowWhenScrolledTo) {
    OpenBoth(Mixed());
    ASSERT_EQ(RowOf("m003"), nullptr) << "the oldest rows are out of reach at the bottom";
    auto edited = Msg("m003", 1003, std::string(120, 'e'));
    edited->State = Chat::Domain::ChatMessageState::Edited;
    list->UpdateExisting(edited);
    auto deleted = Msg("m005", 1005);
    deleted->State = Chat::Domain::ChatMessageState::Deleted;
    // An id that is already known goes through as a change, so the deleted state is stored
    // although no row is live for it.
    list->AppendRealtimeMessage(deleted);
    list->RemoveMessage("m004");
    // The marker's own message has no row object at this point, so the read boundary has to come
    // from the message order.
    list->SetReadMarker("m010", 0);
    Settle();
    EXPECT_NEAR(Scroll(), 0, 0.001) << "the view stays at the bottom";

    ScrollTo(1);
    ExpectRowsCoverTheView();
    EXPECT_EQ(RowOf("m004"), nullptr);
    for (const char* id : {"m001", "m003", "m005", "m012"}) ASSERT_NE(RowOf(id), nullptr) << id;
    EXPECT_EQ(RowOf("m003")->BoundMessage(), edited);
    // Searches for the edit instead of comparing whole texts, so the label may hold more than the
    // message text.
    EXPECT_NE(RowOf("m003")->messageText->text().find(std::string(120, 'e')), std::string::npos);
    EXPECT_GT(RowOf("m003")->bubbleSize().y, RowOf("m001")->bubbleSize().y) << "measured again after the edit";
    EXPECT_TRUE(RowOf("m005")->IsDeleted());
    for (const char* id : {"m002", "m006", "m010", "m012"}) {
        SCOPED_TRACE(id);
        const bool read = RowOf(id)->ResolveDeliveryStatus() == ChatMessageDeliveryStatus::Read;
        // The ids are all outgoing and padded, so comparing them as text gives their order: m002,
        // m006 and m010 are read and m012 is not.
        EXPECT_EQ(read, std::string(id) <= "m010");
    }
}

TEST_F(ChatMessageListReachTest, AHeightChangeAboveTheViewLeavesTheRowsInViewInPlace) {
    OpenBoth(Mixed());
    ScrollTo(0.5f);
    UI::RectTransform& viewport = *list->scrollRect->viewport();
    std::string id;
    for (const auto& row : list->items())
        if (TopEdge(*row->GetComponent<UI::RectTransform>()) <= TopEdge(viewport)) id = row->MessageId();
    ASSERT_FALSE(id.empty());
    const float top = TopOf(id);
    const float height = list->content->size().y;

    // m002 stands far above the view and grows from one line to three: 120 characters need 1200
    // units. Its height goes from 30 to 90, the 60 expected below.
    list->UpdateExisting(Msg("m002", 1002, std::string(120, 'g'), true));
    Settle();
    EXPECT_NEAR(list->content->size().y, height + 60, 0.01);
    ASSERT_NE(RowOf(id), nullptr);
    EXPECT_NEAR(TopOf(id), top, 0.01);
    // Removing the very first message shortens the content above the view, the opposite of the
    // edit, and the row in view must hold its place again.
    list->RemoveMessage("m001");
    Settle();
    ASSERT_NE(RowOf(id), nullptr);
    EXPECT_NEAR(TopOf(id), top, 0.01);
    ExpectRowsCoverTheView();
}

}  // namespace
}  // namespace Quillmoor::ChatUiTests
