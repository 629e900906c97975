#pragma once
// OnlineVisualBoardCatalog: the seven arenas of online matches from the server call
// "online_visual_boards", checked strictly, kept for 30 s and fetched once for all concurrent
// callers. Callers always get their own deep copy of the document.
//   LoadAsync(refresh)  - the cache while fresh (unless refresh), else joins or starts the fetch
//   FetchAsync()        - one call with "{}", raced against 12000 ms (a late answer is dropped)
//   Validate(config)    - throws OnlineBoardsInvalid with one of the two Persian texts
//   Error(code)         - the Persian text for an arena error code of the server
// Document: {"version":≥1,"configId":"…","boards":[7 × {"boardId","displayNumber","name",
// "description","background","enabled"}]}.

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/tasks/task.h"

namespace Quillmoor::OnlineUi {

using Json = nlohmann::ordered_json;

// An operation that cannot run or a document that does not hold (the message is Persian).
class OnlineBoardsInvalid : public std::logic_error {
public:
    using std::logic_error::logic_error;
};
class OnlineBoardsTimeout : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How the catalogue reaches the server and the clocks; empty members use the hub, a real-time
// delay and the system clock.
struct OnlineVisualBoardTransport {
    std::function<Platform::Task<std::string>()> call;  // the reply payload of "online_visual_boards"
    std::function<Platform::Task<void>(int milliseconds)> delay;
    std::function<std::chrono::system_clock::time_point()> now;
};

class OnlineVisualBoardCatalog {
public:
    static constexpr std::string_view RpcId = "online_visual_boards";
    static constexpr int FetchTimeoutMs = 12000;
    static constexpr std::chrono::seconds CacheLifetime{30};
    static constexpr int BoardCount = 7;

    static Platform::Task<Json> LoadAsync(bool refresh);
    static Platform::Task<Json> FetchAsync();
    static void Validate(const Json* config);
    static std::string Error(std::string_view code);

    static void UseTransport(OnlineVisualBoardTransport transport);
    static void ResetStatics();
};

}  // namespace Quillmoor::OnlineUi
