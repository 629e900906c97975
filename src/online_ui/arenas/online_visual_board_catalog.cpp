/*
 * Keeps one process-wide arena document and decides for each load whether to answer from it, join
 * the fetch already running, or start a new one. A fetch races the server call against a delay,
 * parses and validates the reply, and stores it with an expiry only when it passes. Concurrent
 * loads await the same shared task and clear it once it ends, whether it succeeded or failed. A
 * replaced transport affects only the calls, delays and clock reads made after it.
 */
#include "online_ui/arenas/online_visual_board_catalog.h"

#include <memory>
#include <set>
#include <utility>

#include "online/names/online_text_elements.h"
#include "online_ui/arenas/online_arena_texts.h"
#include "platform/tasks/frame_scheduler.h"
#include "platform/tasks/when_all.h"
#include "server/hub/nakama_controller.h"

namespace Quillmoor::OnlineUi {

namespace {

struct CatalogState {
    std::optional<Json> cached;
    std::chrono::system_clock::time_point expires{};
    std::shared_ptr<Platform::Task<Json>> pending;
    OnlineVisualBoardTransport transport;
};

CatalogState& St() {
    static CatalogState state;
    return state;
}

std::chrono::system_clock::time_point Now() {
    const auto& t = St().transport;
    return t.now ? t.now() : std::chrono::system_clock::now();
}

// A value that is not a string counts as blank, so a number as a name is rejected; the type test
// must come first because get_ref throws on other types.
bool IsBlank(const Json& value) {
    return !value.is_string() || Online::TextElements::IsBlank(value.get_ref<const std::string&>());
}

const Json* Find(const Json& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// Client and session are taken by value so that the coroutine still owns them when the reply
// arrives.
Platform::Task<std::string> HubCall(std::shared_ptr<Platform::Nakama::Client> client, Platform::Nakama::Session session) {
    auto call = client->RpcAsync(session, std::string(OnlineVisualBoardCatalog::RpcId), "{}");
    auto reply = co_await call;
    co_return reply.payload;
}

Platform::Task<std::string> StartCall() {
    const auto& t = St().transport;
    if (t.call) return t.call();
    auto* hub = Quillmoor::Nakama::NakamaController::Instance();
    // A missing hub, client or session becomes a failed task instead of a throw, so the error
    // surfaces where FetchAsync awaits the call.
    if (!hub || !hub->Client() || !hub->Session())
        return Platform::Task<std::string>::FromException(
            std::make_exception_ptr(OnlineBoardsInvalid(std::string(ArenaTexts::NoConnection))));
    return HubCall(hub->Client(), *hub->Session());
}

// Clears `pending` only when it still holds the fetch this load awaited.
void ClearPending(const std::shared_ptr<Platform::Task<Json>>& awaited) {
    // Two loads wait on fetch 1; the first wakes, clears it and a refresh starts fetch 2. When the
    // second wakes, the pointers differ and fetch 2 stays joinable.
    if (St().pending == awaited) St().pending.reset();
}

}  // namespace

void OnlineVisualBoardCatalog::UseTransport(OnlineVisualBoardTransport transport) { St().transport = std::move(transport); }

void OnlineVisualBoardCatalog::ResetStatics() { St() = CatalogState{}; }

void OnlineVisualBoardCatalog::Validate(const Json* config) {
    const auto document = [] { throw OnlineBoardsInvalid(std::string(ArenaTexts::DocumentInvalid)); };
    const auto entry = [] { throw OnlineBoardsInvalid(std::string(ArenaTexts::EntryInvalid)); };
    if (!config || !config->is_object()) document();
    const Json* boards = Find(*config, "boards");
    if (!boards || !boards->is_array() || boards->size() != static_cast<std::size_t>(BoardCount)) document();
    const Json* version = Find(*config, "version");
    if (!version || !version->is_number_integer() || version->get<std::int64_t>() < 1) document();
    const Json* configId = Find(*config, "configId");
    if (!configId || IsBlank(*configId)) document();

    // With exactly 7 boards, values limited to 1..7 and no repeats, each id and each number occurs
    // once. A second boardId 3 fails because insert reports false.
    std::set<std::int64_t> ids, numbers;
    for (const Json& board : *boards) {
        if (!board.is_object()) entry();
        const Json* id = Find(board, "boardId");
        const Json* number = Find(board, "displayNumber");
        const Json* description = Find(board, "description");
        if (!id || !id->is_number_integer() || !number || !number->is_number_integer()) entry();
        // An empty description passes, unlike a blank name or background.
        if (!description || !description->is_string()) entry();
        const auto idValue = id->get<std::int64_t>();
        if (idValue < 1 || idValue > BoardCount || !ids.insert(idValue).second) entry();
        const auto numberValue = number->get<std::int64_t>();
        if (numberValue < 1 || numberValue > BoardCount || !numbers.insert(numberValue).second) entry();
        const Json* name = Find(board, "name");
        const Json* background = Find(board, "background");
        if (!name || IsBlank(*name) || !background || IsBlank(*background)) entry();
        const Json* enabled = Find(board, "enabled");
        if (!enabled || !enabled->is_boolean()) entry();
    }
}

std::string OnlineVisualBoardCatalog::Error(std::string_view code) {
    if (code.find("NO_ENABLED_BOARDS") != std::string_view::npos) return std::string(ArenaTexts::NoEnabledBoards);
    if (code.find("BOARD_UNAVAILABLE") != std::string_view::npos) return std::string(ArenaTexts::BoardUnavailable);
    return std::string(ArenaTexts::BoardsFailed);
}

Platform::Task<Json> OnlineVisualBoardCatalog::FetchAsync() {
    auto call = StartCall();
    const auto& t = St().transport;
    auto delay = t.delay ? t.delay(FetchTimeoutMs) : Platform::DelayRealtime(FetchTimeoutMs / 1000.0);
    auto first = Platform::WhenAny(call, delay);
    // If the delay wins but the call has completed by the time this resumes, the answer is still
    // used.
    const std::size_t index = co_await first;
    // The call keeps running; its late answer reaches nobody.
    if (index != 0 && !call.IsCompleted()) throw OnlineBoardsTimeout(std::string(ArenaTexts::TimedOut));
    const std::string payload = co_await call;
    Json document = Json::parse(payload);
    if (!document.is_object()) throw OnlineBoardsInvalid(std::string(ArenaTexts::DocumentInvalid));
    Validate(&document);
    // Stored only after Validate, so a bad reply leaves the earlier cache untouched.
    St().cached = document;
    // The 30 s run from the arrival of the reply, not from the start of the call.
    St().expires = Now() + CacheLifetime;
    co_return document;
}

Platform::Task<Json> OnlineVisualBoardCatalog::LoadAsync(bool refresh) {
    auto& s = St();
    if (!refresh && s.cached && Now() < s.expires) co_return *s.cached;
    // A refresh skips the cache but still joins a fetch that is already running.
    if (!s.pending) s.pending = std::make_shared<Platform::Task<Json>>(FetchAsync());
    // This copy keeps the task alive when another waiter clears `pending` first.
    const auto awaited = s.pending;
    try {
        Json document = co_await *awaited;
        ClearPending(awaited);
        co_return document;
    } catch (...) {
        // Without this, later loads would join the failed task and get its old error again.
        ClearPending(awaited);
        throw;
    }
}

}  // namespace Quillmoor::OnlineUi
