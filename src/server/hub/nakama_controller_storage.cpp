// The hub's storage reads: user ids, the player's own objects, another account's objects (the
// system user's by listing), the shop diagnostic, and the update record read after each connect.
#include "server/hub/nakama_controller_storage.h"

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

void StorageTrace(const std::string& line) {
    GAME_LOG_DEBUG(LogCategory::Nakama, "NakamaController", line);
}

// Returns 0 to 15 for a hex digit of either case, -1 for anything else; NormalUuid uses only the
// sign, to reject bad characters.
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
    // 38 is the 36-character hyphenated form plus its two enclosing marks. The marks must match,
    // so "{...)" keeps its 38 characters and is refused below, as is a bare 32-digit form in
    // braces.
    if (t.size() == 38 && ((t.front() == '{' && t.back() == '}') || (t.front() == '(' && t.back() == ')')))
        t = t.substr(1, 36);
    std::string digits;
    if (t.size() == 36) {
        for (std::size_t i = 0; i < t.size(); ++i) {
            const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
            // One comparison refuses both faults: a missing hyphen at one of the four fixed places
            // and a stray one anywhere else.
            if (dash != (t[i] == '-')) return std::nullopt;
            if (!dash) digits += t[i];
        }
    } else if (t.size() == 32) {
        digits = t;
    } else {
        return std::nullopt;
    }
    std::string out;
    // Both accepted forms arrive here as 32 characters. Hyphens go in before digits 8, 12, 16 and
    // 20, giving groups of 8-4-4-4-12 and 36 characters in all; the hex check happens here for
    // both forms.
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (HexValue(digits[i]) < 0) return std::nullopt;
        if (i == 8 || i == 12 || i == 16 || i == 20) out += '-';
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(digits[i])));
    }
    return out;
}

std::string StorageMessageOf(const std::exception& e) {
    return e.what();
}

}  // namespace

// ---------------------------------------------------------------- user ids

bool NakamaControllerStorage::TryNormalizeStorageOwnerUserId(std::string_view text, std::string& normalized) {
    // On failure the output argument is left as it was. The all-zero system id is accepted here,
    // since it can own storage.
    auto id = NormalUuid(text);
    if (!id) return false;
    normalized = *id;
    return true;
}

// The stricter check for real accounts: a well-formed id passes unless it is the system user's.
// The local copy keeps the caller's string unchanged on refusal.
bool NakamaControllerStorage::TryNormalizeNakamaUserId(std::string_view text, std::string& normalized) {
    std::string id;
    if (!TryNormalizeStorageOwnerUserId(text, id) || id == PublicSystemStorageUserId) return false;
    normalized = id;
    return true;
}

// Compares normal forms, so the system id is recognised with or without hyphens, and also in
// braces or parentheses.
bool NakamaControllerStorage::IsPublicSystemStorageUserId(std::string_view text) {
    std::string id;
    return TryNormalizeStorageOwnerUserId(text, id) && id == PublicSystemStorageUserId;
}

// A blank or malformed setting falls back to the system user, so the result is always an id in
// normal form.
std::string NakamaControllerStorage::ResolveShopStorageOwnerUserId() const {
    std::string id;
    if (TryNormalizeStorageOwnerUserId(hub_.shopStorageOwnerUserId, id)) return id;
    return std::string(PublicSystemStorageUserId);
}

// INT_MIN marks "no override", which leaves 0 and other negative numbers usable as real override
// values.
int NakamaControllerStorage::ResolveLocalBuild() const {
    return localBuildVersionOverride != LocalBuildVersionUnset ? localBuildVersionOverride
                                                               : hub_.localBuildVersion;
}

// ---------------------------------------------------------------- own objects

Task<std::optional<std::string>> NakamaControllerStorage::TryReadStorageValueAsync(std::string collection,
                                                                            std::string key) {
    if (!hub_.IsConnected() || !hub_.Client() || !hub_.Session()) co_return std::nullopt;
    std::string uid;
    // The normal form is used both for the read and for the revision report below, so both name
    // the same owner.
    if (!TryNormalizeNakamaUserId(hub_.Session()->UserId(), uid)) {
        StorageTrace("[Nakama] Storage read skipped, the session's user id is not a UUID: " + collection + "/" +
              key);
        co_return std::nullopt;
    }
    auto client = hub_.Client();
    const PN::Session session = *hub_.Session();
    // Held across the read: the hub may be destroyed meanwhile, and this object with it, so
    // nothing after the wait goes through hub_.
    auto life = hub_.LifeHandle();
    try {
        auto read = client->ReadStorageObjectsAsync(session, {PN::StorageObjectId{collection, key, uid, ""}});
        auto objects = co_await read;
        if (objects.empty()) co_return std::nullopt;
        // The value is shown to the cloud part before it is returned, but only if the hub still
        // lives; the caller gets the value either way.
        if (auto* hub = life->hub) hub->Cloud().ObserveAdminCurrencyRevision(uid, key, objects.front().value);
        co_return objects.front().value;
    } catch (const std::exception& e) {
        StorageTrace("[Nakama] Storage read failed " + collection + "/" + key + ": " + StorageMessageOf(e));
    }
    co_return std::nullopt;
}

// ---------------------------------------------------------------- other accounts

Task<std::optional<std::string>> NakamaControllerStorage::TryReadStorageValueForUserAsync(std::string collection,
                                                                                   std::string key,
                                                                                   std::string ownerUserId) {
    // Hands over to a static coroutine that holds the life handle instead of this object. The
    // failure flag is dropped, so callers here see a failed read and an absent object alike.
    return ReadForUserFrame(hub_.LifeHandle(), std::move(collection), std::move(key), std::move(ownerUserId),
                            std::make_shared<bool>(false));
}

// Parameters are taken by value so that they live in the coroutine's frame across its waits. The
// flag is shared with the caller: a failed connect or direct read raises it, while an object that
// is not there leaves it false.
Task<std::optional<std::string>> NakamaControllerStorage::ReadForUserFrame(std::shared_ptr<Life> life,
                                                                    std::string collection, std::string key,
                                                                    std::string owner,
                                                                    std::shared_ptr<bool> failed) {
    auto* hub = life->hub;
    if (!hub || Config::TrimText(owner).empty() || !NakamaController::ShouldAttemptNakamaCloud()) co_return std::nullopt;
    // Checked before connecting, so a bad owner never costs a server call.
    std::string normalized;
    if (!TryNormalizeStorageOwnerUserId(owner, normalized)) {
        StorageTrace("[Nakama] Storage read skipped, the owner is not a user id: '" + owner + "'");
        co_return std::nullopt;
    }
    if (!hub->IsConnected() || !hub->Client() || !hub->Session()) {
        auto connect = hub->ConnectLocalAsync();
        const bool ok = co_await connect;
        // Fetched anew, because the pointer taken before the wait dangles if the hub was destroyed
        // while connecting.
        hub = life->hub;
        if (!hub || !ok || !hub->Client() || !hub->Session()) {
            *failed = true;
            co_return std::nullopt;
        }
    }
    // The system user's objects take the listing route; other owners are read directly by
    // collection, key and owner.
    if (IsPublicSystemStorageUserId(normalized)) {
        auto listed = hub->Storage().TryReadStorageValueViaListAsync(collection, key, normalized);
        co_return co_await listed;
    }
    auto client = hub->Client();
    const PN::Session session = *hub->Session();
    try {
        auto read =
            client->ReadStorageObjectsAsync(session, {PN::StorageObjectId{collection, key, normalized, ""}});
        auto objects = co_await read;
        // The read itself worked, so the flag stays down: the caller may treat this as "no such
        // object".
        if (objects.empty()) co_return std::nullopt;
        co_return objects.front().value;
    } catch (const std::exception& e) {
        StorageTrace("[Nakama] Storage read failed " + collection + "/" + key + " owner " + normalized + ": " +
              StorageMessageOf(e));
    }
    *failed = true;
    co_return std::nullopt;
}

Task<std::optional<std::string>> NakamaControllerStorage::TryReadStorageValueViaListAsync(std::string collection,
                                                                                   std::string key,
                                                                                   std::string ownerUserId) {
    // Works only on a connection that already exists; ReadForUserFrame makes one before coming
    // here. The hub is consulted only before the wait, after which the local client and session
    // serve.
    if (!hub_.Client() || !hub_.Session()) co_return std::nullopt;
    auto client = hub_.Client();
    const PN::Session session = *hub_.Session();
    try {
        auto list = client->ListStorageObjectsAsync(session, collection, ownerUserId, 100, "");
        auto page = co_await list;
        for (const auto& object : page.objects)
            if (object.key == key) co_return object.value;
    } catch (const std::exception& e) {
        StorageTrace("[Nakama] Storage listing failed " + collection + " owner " + ownerUserId + ": " +
              StorageMessageOf(e));
    }
    co_return std::nullopt;
}

// Writes what the server lists for an owner and collection to the debug log. It may connect to do
// so, and each early exit simply ends it, since there is no result to report.
Task<void> NakamaControllerStorage::LogShopStorageDiagnosticAsync(std::string ownerUserId, std::string collection) {
    auto life = hub_.LifeHandle();
    if (!NakamaController::ShouldAttemptNakamaCloud()) co_return;
    if (!hub_.IsConnected() || !hub_.Client() || !hub_.Session()) {
        auto connect = hub_.ConnectLocalAsync();
        const bool ok = co_await connect;
        // The life check comes first: past this point the hub may be gone, and the code below goes
        // through the handle's pointer rather than hub_.
        if (!life->hub || !ok) co_return;
    }
    auto* hub = life->hub;
    if (!hub->Client() || !hub->Session()) co_return;
    std::string owner;
    if (!TryNormalizeStorageOwnerUserId(ownerUserId, owner)) co_return;
    auto client = hub->Client();
    const PN::Session session = *hub->Session();
    // Declared outside the try block so that the listing outlives it and only the request itself
    // is guarded.
    std::optional<PN::StorageObjectList> page;
    try {
        // At most 20 objects are requested, so the count logged below is the size of this page and
        // not necessarily the owner's total.
        auto list = client->ListStorageObjectsAsync(session, collection, owner, 20, "");
        page = co_await list;
    } catch (const std::exception& e) {
        StorageTrace("[SHOP][DIAG] ListUsersStorageObjects failed: " + StorageMessageOf(e));
        co_return;
    }
    StorageTrace("[SHOP][DIAG] collection='" + collection + "' userId='" + owner + "' → " +
          std::to_string(page->objects.size()) + " object(s).");
    if (page->objects.empty()) {
        StorageTrace("[SHOP][DIAG] No storage in '" + collection +
              "' for this user. Create shop/products in Nakama Console.");
        co_return;
    }
    for (std::size_t i = 0; i < page->objects.size(); ++i) {
        const auto& o = page->objects[i];
        // Logs the length of each value instead of its content, along with the permissions that
        // decide who can read or write it.
        StorageTrace("[SHOP][DIAG] [" + std::to_string(i) + "] key='" + o.key + "' version=" + o.version +
              " readPerm=" + std::to_string(o.permissionRead) + " writePerm=" +
              std::to_string(o.permissionWrite) + " valueLen=" + std::to_string(o.value.size()));
    }
}

// ---------------------------------------------------------------- the update record

Task<bool> NakamaControllerStorage::RefreshAppUpdateFromGlobalStorageAsync() {
    // Returns true once a record was read and evaluated, whether or not it calls for an update;
    // PendingUpdate() answers that. False covers cloud off, a failed read, and a record that is
    // absent or does not parse.
    auto life = hub_.LifeHandle();
    if (!NakamaController::ShouldAttemptNakamaCloud()) co_return false;
    if (!hub_.IsConnected() || !hub_.Client() || !hub_.Session()) {
        auto connect = hub_.ConnectLocalAsync();
        const bool ok = co_await connect;
        if (!life->hub || !ok) co_return false;
    }
    auto* hub = life->hub;
    std::string admin;
    // The strict check excludes the system user, so the read below goes directly to the object,
    // where a failure raises the flag, and not through the listing.
    if (!TryNormalizeNakamaUserId(hub->adminUserId, admin)) {
        StorageTrace("[Nakama] App-update record skipped, adminUserId is not a user id: '" + hub->adminUserId + "'");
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
        StorageTrace(std::string("[Nakama] App-update record read failed: ") + e.what());
    }
    // Looked up again after the read; all later access to this part goes through hub->Storage(),
    // since the object that started the coroutine may no longer exist.
    hub = life->hub;
    // A failed read leaves the earlier record and pending update in place, so a network error does
    // not withdraw a known update.
    if (!hub || *failed) co_return false;
    try {
        auto data = text ? Upd::ParseUpdateData(*text) : std::nullopt;
        // Here the read succeeded but there is nothing usable, so both stored results are cleared
        // together and no event is raised.
        if (!data) {
            hub->Storage().serverUpdateData_.reset();
            hub->Storage().pendingUpdate_.reset();
            co_return false;
        }
        hub->Storage().serverUpdateData_ = data;
        // The action carries its own copy of the data and the life handle: the stored record may
        // change, or the hub may be gone, by the time it runs.
        hub->RunOnMainThread([life, loaded = *data] {
            if (life->hub) life->hub->Storage().OnServerUpdateDataLoaded.Raise(loaded);
        });
        const std::string appVersion = HomeDesign::Controllers::Loading::LoadingController::AppVersion();
        // Assigned even when the evaluator finds nothing, which clears an update left pending by
        // an earlier refresh. The build number passed in is the override if one is set, else the
        // hub's setting.
        hub->Storage().pendingUpdate_ = Upd::NakamaAppUpdateEvaluator::Evaluate(
            data, appVersion, hub->Storage().ResolveLocalBuild(), hub->compareBuildNumber);
        if (!hub->Storage().pendingUpdate_) co_return true;
        StorageTrace("[Nakama] App update required: server " +
              hub->Storage().pendingUpdate_->latestRelease.version.value_or("") +
              " force=" + (hub->Storage().pendingUpdate_->isForceUpdate ? "True" : "False") + " app " + appVersion);
        // Queued after the loaded event and only when an update is due; the result is copied for
        // the same reason as above.
        hub->RunOnMainThread([life, result = *hub->Storage().pendingUpdate_] {
            if (life->hub) life->hub->Storage().OnAppUpdateRequired.Raise(result);
        });
        co_return true;
    } catch (const std::exception& e) {
        StorageTrace(std::string("[Nakama] App-update record not read: ") + e.what());
    }
    co_return false;
}

}  // namespace Quillmoor::Nakama
