// Realtime before hooks: the envelope goes to the modules' hook of its message, named as Nakama
// names it ("MatchmakerAdd" for matchmaker_add: lower-cased, the underscores gone).
#include "lua_runtime.h"
#include "server_core.h"

namespace GlimmarkServer {

std::optional<RealtimeBeforeResult> Core::RealtimeBefore(const std::string& name, const RealtimeSessionInfo& who,
                                                         const std::string& cid, const Json& body) {
    std::string id;
    id.reserve(name.size());
    for (char c : name)
        if (c != '_') id += c;
    if (!lua_->HasRealtimeBefore(id)) return std::nullopt;
    Json envelope = Json::object();
    if (!cid.empty()) envelope["cid"] = cid;
    envelope[name] = body;
    RpcContext context;
    context.userId = who.userId;
    context.username = who.username;
    context.sessionId = who.sessionId;
    context.vars = who.vars;
    return lua_->BeforeRealtime(id, context, envelope);
}

}  // namespace GlimmarkServer
