/*
 * Runs arena loads with neither a server nor a real clock: the answer, the time-out and the
 * current time all come from members that a test controls. SetUp resets the static state and then
 * installs the scripted transport and the picture loader. A load appends a source to the replies
 * and timeouts vectors; the test completes one of them and steps, so that the waiting code can go
 * on. The document builders give valid data, which tests use as it is or damage in one place.
 */
#pragma once
// A valid arena document, a scripted transport for the catalogue (each call a task the test
// completes) and a picture loader that records what it loads and lets go.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "online_ui/arenas/online_board_selection_panel.h"
#include "online_ui/arenas/online_visual_board_catalog.h"
#include "platform/tasks/task.h"
#include "support/headless_fixture.h"
#include "support/reset_statics.h"

namespace ArenaTest {

using Quillmoor::OnlineUi::Json;
namespace OU = Quillmoor::OnlineUi;
namespace P = Quillmoor::Platform;

// The id goes into the name, description and background, so a test can tell which arena a card
// shows even when number differs from it: Board(3, 5) has the background OnlineArena_3 and the
// display number 5.
inline Json Board(int id, int number, bool enabled = true) {
    return Json{{"boardId", id},          {"displayNumber", number},
                {"name", "زمین " + std::to_string(id)}, {"description", "شرح " + std::to_string(id)},
                {"background", "OnlineArena_" + std::to_string(id)}, {"enabled", enabled}};
}

inline Json Document() {
    Json boards = Json::array();
    for (int id = 1; id <= 7; ++id) boards.push_back(Board(id, id));
    return Json{{"version", 1}, {"configId", "cfg-1"}, {"boards", boards}};
}

// Loads stay pending until FinishAll, and keys[i] is the key asked for by pending[i].
class RecordingPictures : public OU::IOnlineArenaPictureLoader {
public:
    P::Task<std::shared_ptr<P::UI::UiSprite>> Load(std::string key) override {
        keys.push_back(key);
        pending.emplace_back();
        return pending.back().GetTask();
    }
    void ReleaseAll() override { ++releases; }
    // Without a picture the tasks still succeed, with a null sprite as their result.
    void FinishAll(bool withPicture) {
        for (auto& p : pending) p.TrySetResult(withPicture ? P::UI::UiSprite::White() : nullptr);
    }
    std::vector<std::string> keys;
    std::vector<P::TaskCompletionSource<std::shared_ptr<P::UI::UiSprite>>> pending;
    int releases = 0;
};

class ArenaFixture : public Quillmoor::Testing::HeadlessFixture {
protected:
    // The reset comes before the transport and the loader factory are installed, so that it does
    // not undo them.
    void SetUp() override {
        HeadlessFixture::SetUp();
        Quillmoor::Testing::ResetAllStatics();
        OU::OnlineVisualBoardTransport t;
        t.call = [this] {
            ++calls;
            replies.emplace_back();
            return replies.back().GetTask();
        };
        t.delay = [this](int ms) {
            delays.push_back(ms);
            timeouts.emplace_back();
            return timeouts.back().GetTask();
        };
        t.now = [this] { return now; };
        OU::OnlineVisualBoardCatalog::UseTransport(t);
        OU::OnlineBoardSelectionPanel::UsePictureLoaderFactory([this] { return pictures; });
    }
    // The installed lambdas hold this fixture's address, so the statics are reset while the
    // fixture still exists.
    void TearDown() override {
        Quillmoor::Testing::ResetAllStatics();
        HeadlessFixture::TearDown();
    }
    // The document is sent as text, so the catalogue's parsing is tested too. An index with no
    // matching call throws from at().
    void Reply(const Json& document, std::size_t index = 0) { replies.at(index).TrySetResult(document.dump()); Steps(); }
    void Steps(int n = 3) {
        for (int i = 0; i < n; ++i) Step();
    }

    int calls = 0;
    std::vector<P::TaskCompletionSource<std::string>> replies;
    std::vector<P::TaskCompletionSource<void>> timeouts;
    std::vector<int> delays;
    // Counted from the clock's epoch, so a default time_point is 1000 hours old and far outside
    // the cache's 30 seconds.
    std::chrono::system_clock::time_point now = std::chrono::system_clock::time_point{} + std::chrono::hours(1000);
    std::shared_ptr<RecordingPictures> pictures = std::make_shared<RecordingPictures>();
};

}  // namespace ArenaTest
