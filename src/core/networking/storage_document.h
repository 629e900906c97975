#pragma once
// The steps shared by the loaders of small JSON documents the game server keeps in storage (the
// shop's catalogue, the social actions): a read retried while it comes back empty, a time limit
// over the whole fetch, the stored value's unwrapping, a parse within bounds, and typed member
// reads where a member of the wrong type or out of range fails the whole document.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/tasks/cancellation.h"
#include "platform/tasks/task.h"

namespace Quillmoor::Core::Networking::StorageDocument {

using Text = std::optional<std::string>;
// One read of the stored value; nothing (or blank) when there is none or the read failed.
using ReadOnce = std::function<Platform::Task<Text>()>;
// A wait of real time; the token may end it early.
using Delay = std::function<Platform::Task<void>(int milliseconds, Platform::CancellationToken token)>;

// Reads until a value that is not blank comes, at most `attempts` times, `retryDelayMs` apart.
// Nothing when every read came back empty.
Platform::Task<Text> ReadWithRetries(ReadOnce read, int attempts, int retryDelayMs, Delay delay);

// The fetch's answer, or nothing when `timeoutMs` pass first: `onTimeout` is told, the fetch goes
// on and its late answer is dropped. The timer is stopped when the answer comes first.
Platform::Task<Text> WithTimeout(Platform::Task<Text> fetch, int timeoutMs, Delay delay, std::function<void()> onTimeout);

// The result of the task `start` makes, or `fallback` when making or awaiting it threw: `onFailure`
// is told the failure's text ("unknown" for what is not an exception).
template <class T>
Platform::Task<T> ResultOr(std::function<Platform::Task<T>()> start, T fallback,
                           std::function<void(const std::string& error)> onFailure) {
    std::string error;
    try {
        auto task = start();
        co_return co_await task;
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "unknown";
    }
    onFailure(error);
    co_return fallback;
}

bool IsBlank(const std::string& text);
std::string Trim(const std::string& text);

// A stored value as JSON text: trimmed, and a value stored as one JSON string literal (encoded
// twice) decoded by `decodeLiteral`; when that gives nothing or throws, the trimmed text stays.
// A blank value comes back as it is.
std::string Unwrap(const std::string& text, const std::function<Text(const std::string& literal)>& decodeLiteral);

// A member of the wrong type or out of range: the whole document is refused, like a parse error.
struct PayloadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Bounds {
    std::size_t maxBytes;
    int maxDepth;  // arrays and objects
    const char* tooLarge;  // the refusals' texts
    const char* tooDeep;
};
// Parses within the bounds; throws nlohmann::json::exception or PayloadError.
nlohmann::json ParseBounded(const std::string& text, const Bounds& bounds);

template <class I>
I ReadInteger(const nlohmann::json& j, const char* name) {
    if (!j.is_number_integer()) throw PayloadError(std::string("'") + name + "' is not an integer");
    if (j.is_number_unsigned()) {
        const auto v = j.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<I>::max()))
            throw PayloadError(std::string("'") + name + "' is out of range");
        return static_cast<I>(v);
    }
    const auto v = j.get<std::int64_t>();
    if (v < static_cast<std::int64_t>(std::numeric_limits<I>::min()) ||
        (v > 0 && static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(std::numeric_limits<I>::max())))
        throw PayloadError(std::string("'") + name + "' is out of range");
    return static_cast<I>(v);
}
std::string ReadString(const nlohmann::json& j, const char* name);
bool ReadBool(const nlohmann::json& j, const char* name);

// The exception's type as the failure reasons name it ("std::runtime_error").
std::string TypeName(const std::exception& e);

}  // namespace Quillmoor::Core::Networking::StorageDocument
