/*
 * Supplies the chat wording as one table, built at the first read. Instance looks for a record in
 * the resources; FromRecordText starts from the constructor's defaults and overwrites each field
 * whose key holds a string. If no usable record results, the defaults serve alone. The list from
 * Keys joins record names to members, so loading needs no code per text. The finished table stays
 * in a static slot until ResetForTests empties it.
 */
#include "economy/chat_ui_strings_asset.h"

#include <nlohmann/json.hpp>

#include "platform/resources/resources.h"
#include "platform/util/diag.h"
#include "platform/util/json_reader.h"

namespace Quillmoor::Chat::Application {

namespace {

constexpr std::string_view LogCategory = "chat";
// The texts are read straight from the top-level object, so a usable record needs hardly any of
// this nesting.
constexpr int MaxRecordDepth = 8;

// A function-local static is created on first use, so the initialisation order of other source
// files cannot matter. It is returned by reference because Instance fills and ResetForTests
// empties this same pointer.
std::unique_ptr<ChatUiStringsAsset>& Slot() {
    static std::unique_ptr<ChatUiStringsAsset> instance;
    return instance;
}

}  // namespace

// The built-in defaults. U+200C (zero-width non-joiner) stands where Persian spelling keeps the
// parts of a word apart; U+2026, U+2014, the guillemets and U+2713 are the characters themselves.
ChatUiStringsAsset::ChatUiStringsAsset() {
    // Hub, tabs and navigation
    HubTitle = "گفتگو";
    DirectTab = "پیام\u200cها";
    GroupsTab = "گروه\u200cها";
    FriendsTab = "دوستان";
    NoConversations = "هنوز گفتگویی ندارید.";
    NoGroups = "هنوز به گروهی نپیوسته\u200cاید.";
    NoFriends = "هنوز دوستی ندارید.";
    CreateGroup = "ساخت گروه";
    AllGroups = "همه گروه\u200cها";
    AllFriends = "همه دوستان";
    AddFriend = "افزودن دوست";
    FriendRequests = "درخواست\u200cهای دوستی";
    FriendRequestsPageTitle = "درخواست\u200cها";
    OpenGroupChat = "باز کردن گفتگو";
    OpenChat = "گفتگو";
    Search = "جستجو";
    // Friends and user search
    AddFriendPrompt = "نام کاربری یا شناسه کاربر";
    AddFriendHint = "نام کاربری یا شناسه عددی دوستت را وارد کن و جستجو را بزن. نام نمایشی قابل جستجو نیست.";
    FriendRequestSent = "درخواست دوستی ارسال شد.";
    RequestAccepted = "درخواست دوستی پذیرفته شد.";
    RequestRejected = "درخواست دوستی رد شد.";
    NoFriendRequests = "درخواست دوستی جدیدی ندارید.";
    FriendRequestRequesterLabel = "درخواست\u200cدهنده";
    FriendRequestItemMessage = "درخواست دوستی به شما داده";
    NoSearchResults = "کاربری پیدا نشد.";
    UserNotFound = "کاربر پیدا نشد.";
    AlreadyFriends = "شما قبلاً با این کاربر دوست هستید.";
    RequestAlreadySent = "درخواست دوستی قبلاً ارسال شده.";
    CannotAddSelf = "نمی\u200cتوانی خودت را اضافه کنی.";
    Accept = "پذیرفتن";
    Reject = "رد کردن";
    PendingRequest = "در انتظار";
    IncomingRequest = "درخواست دریافتی";
    UsernameLabel = "نام کاربری";
    DisplayNameLabel = "نام نمایشی";
    FriendsLabel = "دوستان";
    AcceptRequest = "پذیرفتن درخواست";
    Blocked = "مسدود";
    Searching = "در حال جستجو\u2026";
    SearchError = "جستجو انجام نشد. دوباره تلاش کنید.";
    SearchResultActionHint = "کاربر پیدا شد \u2014 روی \u00abافزودن دوست\u00bb بزنید.";
    // Groups, members and roles
    JoinGroup = "پیوستن";
    JoinRequestSent = "درخواست ارسال شد";
    LeaveGroup = "خروج";
    DeleteGroup = "حذف گروه";
    GroupJoinRequests = "درخواست\u200cهای عضویت";
    NoDiscoverableGroups = "گروهی پیدا نشد.";
    GroupJoinRequestSent = "درخواست عضویت ارسال شد.";
    GroupJoinAccepted = "عضو به گروه اضافه شد.";
    GroupLeft = "از گروه خارج شدید.";
    NotGroupMember = "برای گفتگو باید عضو گروه باشید.";
    GroupName = "نام گروه";
    GroupDescription = "توضیحات";
    Members = "اعضا";
    Invite = "دعوت";
    InviteToGroup = "دعوت به گروه";
    GroupInviteSent = "دعوت ارسال شد.";
    Kick = "اخراج";
    Ban = "مسدودسازی";
    Promote = "ارتقا";
    Demote = "تنزل";
    // This class leaves {0} as it is and does not check for it, so a record that replaces this
    // text has to bring the marker itself.
    MembersCountLabel = "{0} عضو";
    RoleOwner = "مالک";
    RoleAdmin = "مدیر";
    RoleModerator = "ناظر";
    RoleMember = "عضو";
    // Messages
    Send = "ارسال";
    EmptyMessage = "پیام خالی است.";
    MessageDeleted = "این پیام حذف شده.";
    // The leading space belongs to the text. Record values are not trimmed or padded on loading,
    // so a replacement needs its own space.
    MessageEditedSuffix = " (ویرایش\u200cشده)";
    Sending = "در حال ارسال\u2026";
    SendFailed = "ارسال نشد.";
    UnreadMessages = "پیام\u200cهای خوانده\u200cنشده";
    JumpToLatest = "رفتن به آخر";
    SearchConversations = "جستجوی گفتگوها";
    NoMatchingConversations = "گفتگویی پیدا نشد.";
    Pinned = "سنجاق\u200cشده";
    Muted = "بی\u200cصدا";
    Copy = "کپی";
    Edit = "ویرایش";
    Delete = "حذف";
    DeleteConfirm = "این پیام حذف شود؟";
    Block = "مسدود کردن";
    // Loading, connection, errors and confirmations
    Loading = "در حال بارگذاری\u2026";
    // Also the error translator's answer to null errors, blank texts and exceptions of unknown
    // type.
    ErrorGeneric = "بارگذاری نشد. دوباره تلاش کنید.";
    Offline = "آفلاین \u2014 گفتگو در دسترس نیست.";
    NotConnected = "به سرور متصل نیستید.";
    Reconnecting = "در حال اتصال مجدد\u2026";
    BackendNotWired = "سرویس گفتگو هنوز به سرور وصل نشده.";
    ChannelNotJoined = "اتصال به گفتگو برقرار نشد. دوباره تلاش کنید.";
    InvalidUser = "کاربر نامعتبر.";
    InvalidGroup = "گروه نامعتبر.";
    InvalidChannel = "کانال نامعتبر.";
    EmptyGroupName = "نام گروه را وارد کنید.";
    PermissionDenied = "اجازه انجام این کار را ندارید.";
    UserBlocked = "این کاربر مسدود است.";
    RateLimited = "لطفاً با فاصله کمتر پیام بفرستید.";
    ProfanityRejected = "متن پیام مجاز نیست.";
    MessageTooLong = "پیام خیلی طولانی است.";
    ValidationError = "پیام ارسال نشد.";
    MessageNotFound = "پیام پیدا نشد.";
    SessionExpired = "نشست منقضی شد. دوباره وصل شوید.";
    InsufficientCoins = "سکه\u200cهامون کمه!";
    Retry = "تلاش دوباره";
    Cancel = "لغو";
    Confirm = "تأیید";
    // Presence and delivery marks
    Online = "آنلاین";
    // A key of its own, apart from Offline, which is the full sentence the error translator gives
    // for network failures.
    OfflinePresence = "آفلاین";
    MessageStatusPending = "\u2026";
    MessageStatusSent = "\u2713";
    MessageStatusDelivered = "\u2713\u2713";
    // Same default marks as MessageStatusDelivered, but a separate key, so a record can give each
    // state its own text.
    MessageStatusRead = "\u2713\u2713";
}

const std::array<ChatUiStringsAsset::Key, ChatUiStringsAsset::KeyCount>& ChatUiStringsAsset::Keys() {
// Builds the record name and the member pointer from one word: HubTitle becomes {"HubTitle",
// &ChatUiStringsAsset::HubTitle}. Renaming a member therefore also renames the key that records
// must use.
#define QUILLMOOR_CHAT_UI_KEY(name) Key{#name, &ChatUiStringsAsset::name},
    static const std::array<Key, KeyCount> keys{
        {QUILLMOOR_CHAT_UI_TEXT_KEYS(QUILLMOOR_CHAT_UI_KEY) QUILLMOOR_CHAT_UI_ROLE_KEYS(QUILLMOOR_CHAT_UI_KEY)}};
#undef QUILLMOOR_CHAT_UI_KEY
    return keys;
}

// Gives null when the text does not parse within the depth limit or its top value is not an
// object; the caller then chooses the fallback. Otherwise the caller owns the new table.
std::unique_ptr<ChatUiStringsAsset> ChatUiStringsAsset::FromRecordText(std::string_view text) {
    nlohmann::ordered_json record;
    if (!Platform::ParseJsonWithin(text, MaxRecordDepth, record) || !record.is_object()) return nullptr;
    // Starting from the full defaults makes a partial record usable: {"HubTitle": "Chat", "Send":
    // 5} replaces HubTitle, keeps the default for Send, and lists Send in kept along with the keys
    // that are absent.
    auto asset = std::make_unique<ChatUiStringsAsset>();
    std::string kept;
    for (const Key& key : Keys()) {
        auto it = record.find(std::string(key.name));
        if (it != record.end() && it->is_string()) {
            // An authored empty text stands: it is the author's choice.
            (*asset).*key.field = it->get<std::string>();
            continue;
        }
        if (!kept.empty()) kept += ", ";
        kept += key.name;
    }
    // One warning covers all the keys that fell back. Names in the record that match no key are
    // not reported.
    if (!kept.empty())
        Platform::Diag::Warn(LogCategory, "[Chat] ChatUiStrings asset at Resources/" + std::string(ResourcePath) +
                                              " lacks or mistypes " + kept + ". Using built-in defaults for them.");
    return asset;
}

// The first call loads and later calls return the same object, so a changed resource has no effect
// until ResetForTests.
const ChatUiStringsAsset& ChatUiStringsAsset::Instance() {
    auto& instance = Slot();
    if (instance) return *instance;
    if (auto text = Platform::Resources::TryLoadText(ResourcePath)) instance = FromRecordText(*text);
    // Covers both an absent record and one that FromRecordText refused. Storing the defaults in
    // the slot also keeps the load and the warning from repeating at each read.
    if (!instance) {
        instance = std::make_unique<ChatUiStringsAsset>();
        Platform::Diag::Warn(LogCategory,
                             "[Chat] ChatUiStrings asset not found at Resources/" + std::string(ResourcePath) +
                                 ". Using built-in defaults. Create one via Quillmoor \u2192 Chat \u2192 Create UI "
                                 "Strings Asset.");
    }
    return *instance;
}

// Destroys the table, so references taken earlier from Instance or GetRoleLabel must not be used
// afterwards. The next Instance call loads anew.
void ChatUiStringsAsset::ResetForTests() { Slot().reset(); }

const std::string& ChatUiStringsAsset::GetRoleLabel(Domain::ChatGroupRole role) const {
    switch (role) {
        case Domain::ChatGroupRole::Owner: return RoleOwner;
        case Domain::ChatGroupRole::Admin: return RoleAdmin;
        case Domain::ChatGroupRole::Moderator: return RoleModerator;
        // Takes Member and any number outside the enum: a role cast from 7 also gives RoleMember,
        // so there is always a string to refer to.
        default: return RoleMember;
    }
}

}  // namespace Quillmoor::Chat::Application
