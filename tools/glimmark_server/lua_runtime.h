#pragma once
// Runs the game's Nakama Lua modules: every `.lua` of a folder loads as a module, as a real server
// loads them, into each state of a small pool. Calls take the states in turn, so a module that
// keeps state in globals misbehaves here as it does on a server with its VM pool.

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "server_core.h"

struct lua_State;

namespace GlimmarkServer {

class LuaRuntime {
public:
    using MillisClock = std::function<int64_t()>;
    LuaRuntime(Store& store, MillisClock nowMillis, int poolSize);
    ~LuaRuntime();

    // Throws std::runtime_error("<file>:<line>: <reason>") when a module does not load.
    void Load(const std::filesystem::path& folder);
    bool Has(const std::string& id) const;
    RpcOutcome Call(const std::string& id, const RpcContext& context, const std::string& payload);
    // Runs the before hook of a REST message ("WriteStorageObjects") as Nakama runs it: the hook
    // gets the request by its API field names, unset fields left out; its error fails the call
    // with the error's code (13 for a plain error), nil refuses it as not found, and the table it
    // returns is the request from then on. Without a hook the request goes on as it came.
    // Throws ApiError.
    Json BeforeRequest(const std::string& message, const RpcContext& context, const Json& request);
    size_t PoolSize() const { return states_.size(); }

    struct State;

private:
    Store& store_;
    MillisClock nowMillis_;
    int poolSize_;
    std::vector<std::unique_ptr<State>> states_;
    std::set<std::string> rpcIds_;
    std::set<std::string> beforeIds_;  // lower-case message names
    std::atomic<size_t> next_{0};
};

}  // namespace GlimmarkServer
