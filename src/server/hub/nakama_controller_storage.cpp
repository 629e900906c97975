// The hub's storage reads: user ids, the player's own objects, another account's objects (the
// system user's by listing), the shop diagnostic, and the update record read after each connect.
#include <algorithm>
#include <cctype>

#include "core/logging/game_log.h"
#include "core/logging/game_log_calls.h"
#include "core/startup/loading_controller.h"
#include "server/hub/game_server_config.h"
#include "server/hub/standin_hub_log.h"
#include "server/hub/nakama_controller.h"

namespace Quillmoor::Nakama {

using Platform::Task;
using Tolme::Logging::LogCategory;
namespace Upd = Brassloft::Kettlerun::AppUpdate;

namespace {

void Trace(const std::string& line) {
    GAME_LOG_DEBUG(LogCategory::Nakama, "NakamaController", line);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The standard text forms of a UUID: 32 digits, hyphenated, and the hyphenated form in braces or
// parentheses. The normal form: lowercase, hyphenated.
std::optional<std::string> NormalUuid(std::string_view text) {
    std::string t = Config::TrimText(text);
    if (t.size() == 38 && ((t.front() == '{' && t.back() == '}') || (t.front() == '(' && t.back() == ')')))
        t = t.substr(1, 36);
    std::string digits;
    if (t.size() == 36) {
        for (std::size_t i = 0; i < t.size(); ++i) {
            const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
            if (dash != (t[i] == '-')) return std::nullopt;
            if (!dash) digits += t[i];
        }
    } else if (t.size() == 32) {
        digits = t;
    } else {
        return std::nullopt;
    }
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (HexValue(digits[i]) < 0) return std::nullopt;
        if (i == 8 || i == 12 || i == 16 || i == 20) out += '-';
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(digits[i])));
    }
    return out;
}

std::string MessageOf(const std::exception& e) {
    return e.what();
}

}  // namespace

// ---------------------------------------------------------------- user ids

bool NakamaController::TryNormalizeStorageOwnerUserId(std::string_view text, std::string& normalized) {
    auto id = NormalUuid(text);
    if (!id) return false;
    normalized = *id;
    return true;
}

bool NakamaController::TryNormalizeNakamaUserId(std::string_view text, std::string& normalized) {
    std::string id;
    if (!TryNormalizeStorageOwnerUserId(text, id) || id == PublicSystemStorageUserId) return false;
    normalized = id;
    return true;
}

bool NakamaController::IsPublicSystemStorageUserId(std::string_view text) {
    std::string id;
    return TryNormalizeStorageOwnerUserId(text, id) && id == PublicSystemStorageUserId;
}

std::string NakamaController::ResolveShopStorageOwnerUserId() const {
    std::string id;
    if (TryNormalizeStorageOwnerUserId(shopStorageOwnerUserId, id)) return id;
    return std::string(PublicSystemStorageUserId);
}

int NakamaController::ResolveLocalBuild() const {
    return localBuildVersionOverride != LocalBuildVersionUnset ? localBuildVersionOverride
                                                               : localBuildVersion;
}

// ---------------------------------------------------------------- own objects

Task<std::optional<std::string>> NakamaController::TryReadStorageValueAsync(std::string collection,
                                                                            std::string key) {
    if (!isConnected_ || !client_ || !session_) co_return std::nullopt;
    std::string uid;
    if (!TryNormalizeNakamaUserId(session_->UserId(), uid)) {
        Trace("[Nakama] Storage read skipped, the session's user id is not a UUID: " + collection + "/" +
              key);
        co_return std::nullopt;
    }
    auto client = client_;
    const PN::Session session = *session_;
    auto life = life_;
    try {
        auto read = client->ReadStorageObjectsAsync(session, {PN::StorageObjectId{collection, key, uid, ""}});
        auto objects = co_await read;
        if (objects.empty()) co_return std::nullopt;
        if (auto* hub = life->hub) hub->ObserveAdminCurrencyRevision(uid, key, objects.front().value);
        co_return objects.front().value;
    } catch (const std::exception& e) {
        Trace("[Nakama] Storage read failed " + collection + "/" + key + ": " + MessageOf(e));
    }
    co_return std::nullopt;
}

Task<std::optional<NakamaStorageEntry>> NakamaController::TryReadStorageEntryAsync(std::string collection,
                                                                                   std::string key) {
    return ReadOwnEntryFrame(life_, std::move(collection), std::move(key));
}

// ---------------------------------------------------------------- other accounts

Task<std::optional<std::string>> NakamaController::TryReadStorageValueForUserAsync(std::string collection,
                                                                                   std::string key,
                                                                                   std::string ownerUserId) {
    return ReadForUserFrame(life_, std::move(collection), std::move(key), std::move(ownerUserId),
                            std::make_shared<bool>(false));
}

Task<std::optional<std::string>> NakamaController::ReadForUserFrame(std::shared_ptr<Life> life,
                                                                    std::string collection, std::string key,
                                                                    std::string owner,
                                                                    std::shared_ptr<bool> failed) {
    auto* hub = life->hub;
    if (!hub || Config::TrimText(owner).empty() || !ShouldAttemptNakamaCloud()) co_return std::nullopt;
    // Checked before connecting, so a bad owner never costs a server call.
    std::string normalized;
    if (!TryNormalizeStorageOwnerUserId(owner, normalized)) {
        Trace("[Nakama] Storage read skipped, the owner is not a user id: '" + owner + "'");
        co_return std::nullopt;
    }
    if (!hub->isConnected_ || !hub->client_ || !hub->session_) {
        auto connect = hub->ConnectLocalAsync();
        const bool ok = co_await connect;
        hub = life->hub;
        if (!hub || !ok || !hub->client_ || !hub->session_) {
            *failed = true;
            co_return std::nullopt;
        }
    }
    if (IsPublicSystemStorageUserId(normalized)) {
        auto listed = hub->TryReadStorageValueViaListAsync(collection, key, normalized);
        co_return co_await listed;
    }
    auto client = hub->client_;
    const PN::Session session = *hub->session_;
    try {
        auto read =
            client->ReadStorageObjectsAsync(session, {PN::StorageObjectId{collection, key, normalized, ""}});
        auto objects = co_await read;
        if (objects.empty()) co_return std::nullopt;
        co_return objects.front().value;
    } catch (const std::exception& e) {
        Trace("[Nakama] Storage read failed " + collection + "/" + key + " owner " + normalized + ": " +
              MessageOf(e));
    }
    *failed = true;
    co_return std::nullopt;
}

Task<std::optional<std::string>> NakamaController::TryReadStorageValueViaListAsync(std::string collection,
                                                                                   std::string key,
                                                                                   std::string ownerUserId) {
    if (!client_ || !session_) co_return std::nullopt;
    auto client = client_;
    const PN::Session session = *session_;
    try {
        auto list = client->ListStorageObjectsAsync(session, collection, ownerUserId, 100, "");
        auto page = co_await list;
        for (const auto& object : page.objects)
            if (object.key == key) co_return object.value;
    } catch (const std::exception& e) {
        Trace("[Nakama] Storage listing failed " + collection + " owner " + ownerUserId + ": " +
              MessageOf(e));
    }
    co_return std::nullopt;
}

Task<void> NakamaController::LogShopStorageDiagnosticAsync(std::string ownerUserId, std::string collection) {
    auto life = life_;
    if (!ShouldAttemptNakamaCloud()) co_return;
    if (!isConnected_ || !client_ || !session_) {
        auto connect = ConnectLocalAsync();
        const bool ok = co_await connect;
        if (!life->hub || !ok) co_return;
    }
    auto* hub = life->hub;
    if (!hub->client_ || !hub->session_) co_return;
    std::string owner;
    if (!TryNormalizeStorageOwnerUserId(ownerUserId, owner)) co_return;
    auto client = hub->client_;
    const PN::Session session = *hub->session_;
    std::optional<PN::StorageObjectList> page;
    try {
        auto list = client->ListStorageObjectsAsync(session, collection, owner, 20, "");
        page = co_await list;
    } catch (const std::exception& e) {
        Trace("[SHOP][DIAG] ListUsersStorageObjects failed: " + MessageOf(e));
        co_return;
    }
    Trace("[SHOP][DIAG] collection='" + collection + "' userId='" + owner + "' → " +
          std::to_string(page->objects.size()) + " object(s).");
    if (page->objects.empty()) {
        Trace("[SHOP][DIAG] No storage in '" + collection +
              "' for this user. Create shop/products in Nakama Console.");
        co_return;
    }
    for (std::size_t i = 0; i < page->objects.size(); ++i) {
        const auto& o = page->objects[i];
        Trace("[SHOP][DIAG] [" + std::to_string(i) + "] key='" + o.key + "' version=" + o.version +
              " readPerm=" + std::to_string(o.permissionRead) + " writePerm=" +
              std::to_string(o.permissionWrite) + " valueLen=" + std::to_string(o.value.size()));
    }
}

// ---------------------------------------------------------------- the update record

Task<bool> NakamaController::RefreshAppUpdateFromGlobalStorageAsync() {
    auto life = life_;
    if (!ShouldAttemptNakamaCloud()) co_return false;
    if (!isConnected_ || !client_ || !session_) {
        auto connect = ConnectLocalAsync();
        const bool ok = co_await connect;
        if (!life->hub || !ok) co_return false;
    }
    auto* hub = life->hub;
    std::string admin;
    if (!TryNormalizeNakamaUserId(hub->adminUserId, admin)) {
        Trace("[Nakama] App-update record skipped, adminUserId is not a user id: '" + hub->adminUserId + "'");
        co_return false;
    }
    auto failed = std::make_shared<bool>(false);
    auto read = ReadForUserFrame(life, std::string(GlobalUpdateCollection), std::string(GlobalUpdateKey),
                                 admin, failed);
    std::optional<std::string> text;
    try {
        text = co_await read;
    } catch (const std::exception& e) {
        *failed = true;
        Trace(std::string("[Nakama] App-update record read failed: ") + e.what());
    }
    hub = life->hub;
    if (!hub || *failed) co_return false;
    try {
        auto data = text ? Upd::ParseUpdateData(*text) : std::nullopt;
        if (!data) {
            hub->serverUpdateData_.reset();
            hub->pendingUpdate_.reset();
            co_return false;
        }
        hub->serverUpdateData_ = data;
        hub->RunOnMainThread([life, loaded = *data] {
            if (life->hub) life->hub->OnServerUpdateDataLoaded.Raise(loaded);
        });
        const std::string appVersion = HomeDesign::Controllers::Loading::LoadingController::AppVersion();
        hub->pendingUpdate_ = Upd::NakamaAppUpdateEvaluator::Evaluate(
            data, appVersion, hub->ResolveLocalBuild(), hub->compareBuildNumber);
        if (!hub->pendingUpdate_) co_return true;
        Trace("[Nakama] App update required: server " +
              hub->pendingUpdate_->latestRelease.version.value_or("") +
              " force=" + (hub->pendingUpdate_->isForceUpdate ? "True" : "False") + " app " + appVersion);
        hub->RunOnMainThread([life, result = *hub->pendingUpdate_] {
            if (life->hub) life->hub->OnAppUpdateRequired.Raise(result);
        });
        co_return true;
    } catch (const std::exception& e) {
        Trace(std::string("[Nakama] App-update record not read: ") + e.what());
    }
    co_return false;
}

}  // namespace Quillmoor::Nakama
