#include "core/networking/storage_document.h"

#include <cxxabi.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <typeinfo>

#include "platform/tasks/when_all.h"

namespace Quillmoor::Core::Networking::StorageDocument {

using nlohmann::json;

Platform::Task<Text> ReadWithRetries(ReadOnce read, int attempts, int retryDelayMs, Delay delay) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
        auto once = read();
        Text value = co_await once;
        if (value && !IsBlank(*value)) co_return value;
        if (attempt < attempts - 1) {
            auto wait = delay(retryDelayMs, {});
            co_await wait;
        }
    }
    co_return std::nullopt;
}

Platform::Task<Text> WithTimeout(Platform::Task<Text> fetch, int timeoutMs, Delay delay, std::function<void()> onTimeout) {
    if (!fetch.IsCompleted()) {
        Platform::CancellationTokenSource stopTimer;
        auto timer = delay(timeoutMs, stopTimer.Token());
        const std::size_t first = co_await Platform::WhenAny(fetch, timer);
        if (first != 0 && !fetch.IsCompleted()) {
            if (onTimeout) onTimeout();
            co_return std::nullopt;
        }
        stopTimer.Cancel();
    }
    co_return co_await fetch;
}

bool IsBlank(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); });
}

std::string Trim(const std::string& s) {
    auto b = std::find_if_not(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); });
    auto e = std::find_if_not(s.rbegin(), s.rend(), [](unsigned char c) { return std::isspace(c); }).base();
    return b < e ? std::string(b, e) : std::string();
}

std::string Unwrap(const std::string& text, const std::function<Text(const std::string& literal)>& decodeLiteral) {
    if (IsBlank(text)) return text;
    std::string trimmed = Trim(text);
    if (trimmed.size() >= 2 && trimmed.front() == '"' && trimmed.back() == '"') {
        try {
            if (Text decoded = decodeLiteral(trimmed)) return *decoded;
        } catch (const std::exception&) {
        }
    }
    return trimmed;
}

json ParseBounded(const std::string& text, const Bounds& bounds) {
    if (text.size() > bounds.maxBytes) throw PayloadError(bounds.tooLarge);
    bool tooDeep = false;
    json::parser_callback_t limit = [&tooDeep, &bounds](int depth, json::parse_event_t event, json&) {
        if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
            depth >= bounds.maxDepth)
            tooDeep = true;
        return !tooDeep;
    };
    json root = json::parse(text, limit);
    if (tooDeep) throw PayloadError(bounds.tooDeep);
    return root;
}

std::string ReadString(const json& j, const char* name) {
    if (!j.is_string()) throw PayloadError(std::string("'") + name + "' is not a string");
    return j.get<std::string>();
}

bool ReadBool(const json& j, const char* name) {
    if (!j.is_boolean()) throw PayloadError(std::string("'") + name + "' is not a boolean");
    return j.get<bool>();
}

std::string TypeName(const std::exception& e) {
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : typeid(e).name();
    std::free(name);
    return out;
}

}  // namespace Quillmoor::Core::Networking::StorageDocument
