/*
 * Downloads a release file, decides whether its first release should be offered to this build, and
 * shows the popup for it. BeginCheck starts CheckFrame, whose body text goes to HandleReleaseFile;
 * that either calls FinishCheck or hands the release to Offer. The popup appears only once
 * AllowPopupDisplay has also been called, in either order. An offered release keeps the check
 * unfinished until the player postpones it, which a forced release does not permit. Download and
 * parse failures end the check with nothing to show.
 */
#include "server/app_update/app_update.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include <nlohmann/json.hpp>

#include "core/logging/game_log.h"
#include "economy/payment/billing_client_provider.h"
#include "platform/device/device.h"
#include "platform/net/http_client.h"
#include "platform/prefs/player_prefs.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/tasks/task.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"
#include "server/cloud/connectivity_service.h"
#include "server/hub/game_server_config.h"
#include "server/app_update/preload_update_prompt.h"
#include "server/app_update/update_prompt_layout.h"

#ifndef GLIMMARK_BUNDLE_VERSION
// Used when the build defines no number. Being at least 1, it is accepted by BeginCheck, which
// falls back to localBundleVersion only for smaller numbers.
#define GLIMMARK_BUNDLE_VERSION 1
#endif

namespace Quillmoor::AppUpdate {

using namespace Platform;
using namespace Platform::UI;
using Json = nlohmann::json;

namespace {

// An empty optional means no override, so any int, 0 included, can be set as one.
std::optional<int>& InstalledOverride() {
    static std::optional<int> value;
    return value;
}

std::string Lower(std::string text) {
    // The cast matters because tolower has undefined behaviour for negative char values, which
    // UTF-8 bytes can be.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Members are matched by name; a member of the wrong type makes the file unreadable.
std::string Text(const Json& o, const char* name) {
    auto it = o.find(name);
    // Missing and null both read as empty text. A wrong type throws, and AppUpdateJson::Parse
    // turns that into no file at all.
    if (it == o.end() || it->is_null()) return {};
    if (!it->is_string()) throw std::runtime_error(std::string(name) + " is not text");
    return it->get<std::string>();
}

bool Flag(const Json& o, const char* name, bool fallback) {
    auto it = o.find(name);
    if (it == o.end() || it->is_null()) return fallback;
    if (!it->is_boolean()) throw std::runtime_error(std::string(name) + " is not a bool");
    return it->get<bool>();
}

std::int32_t Int32(const Json& o, const char* name) {
    auto it = o.find(name);
    if (it == o.end() || it->is_null()) return 0;
    // A value written as 1.0 is rejected too, since the parser stores it as floating point.
    if (!it->is_number_integer()) throw std::runtime_error(std::string(name) + " is not a whole number");
    // Read as 64 bits first so the range test sees the real value: 3000000000 throws instead of
    // wrapping to a negative build number.
    const auto v = it->get<std::int64_t>();
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        throw std::runtime_error(std::string(name) + " is out of range");
    return static_cast<std::int32_t>(v);
}

// The returned pointer refers into the parsed document and is valid only while that lives. Null
// means the list is absent, and callers skip their loop.
const Json* Array(const Json& o, const char* name) {
    auto it = o.find(name);
    if (it == o.end() || it->is_null()) return nullptr;
    if (!it->is_array()) throw std::runtime_error(std::string(name) + " is not a list");
    return &*it;
}

// One malformed member throws out of the whole parse, so a bad later release also discards a good
// first one.
ReleaseEntry ReadRelease(const Json& j) {
    if (!j.is_object()) throw std::runtime_error("a release is not an object");
    ReleaseEntry r;
    r.title = Text(j, "title");
    r.version = Text(j, "version");
    r.bundleVersion = Int32(j, "bundleVersion");
    r.minimumSupportedBundleVersion = Int32(j, "minimumSupportedBundleVersion");
    r.releaseNote = Text(j, "releaseNote");
    if (const Json* features = Array(j, "features"))
        for (const auto& f : *features) {
            if (!f.is_string()) throw std::runtime_error("a feature is not text");
            r.features.push_back(f.get<std::string>());
        }
    r.market = Text(j, "market");
    r.enabled = Flag(j, "enabled", true);
    r.isForceUpdate = Flag(j, "isForceUpdate", false);
    if (const Json* urls = Array(j, "downloadUrls"))
        for (const auto& u : *urls) {
            if (!u.is_object()) throw std::runtime_error("a download entry is not an object");
            // A download entry without an enabled member counts as enabled.
            r.downloadUrls.push_back({Text(u, "url"), Flag(u, "enabled", true)});
        }
    return r;
}

std::string VersionKey(const std::string& slug) { return std::string(AppUpdate::PrefLastVersion) + "_" + slug; }
std::string BundleKey(const std::string& slug) { return std::string(AppUpdate::PrefLastBundle) + "_" + slug; }

// Ref, epoch and URL are taken by value, because the caller returns while this coroutine is still
// waiting for the response.
Task<void> CheckFrame(Ref<AppUpdate> self, int epoch, std::string url) {
    Net::HttpRequest request;
    request.url = std::move(url);
    request.timeout = std::chrono::milliseconds(static_cast<int>(AppUpdate::RequestTimeoutSeconds * 1000));
    request.connectTimeout = request.timeout;
    request.maxBodyBytes = AppUpdate::MaxReleaseFileBytes;
    Net::HttpResponse response;
    // An exception becomes a transport error and follows the ordinary failure path. If it escaped,
    // FinishCheck would not run and the check would stay open.
    try {
        auto send = Net::HttpClient::Shared().Send(std::move(request));
        response = co_await send;
    } catch (const std::exception& e) {
        response.transport = Net::HttpTransportError::Other;
        response.transportMessage = e.what();
    }
    AppUpdate* check = self.Get();
    // While waiting, the component may have been destroyed, the check finished, or a new one
    // begun. A reply for epoch 1 that arrives when the counter is at 2 is dropped here.
    if (!check || !check->IsChecking() || check->CheckEpoch() != epoch) co_return;
    if (!response.Ok()) {
        Tolme::Logging::GameLog::Info(Tolme::Logging::LogCategory::Backend, "AppUpdate",
                                      response.Delivered() ? "release file: HTTP " + std::to_string(response.status)
                                                           : "release file: " + std::string(Net::ToString(response.transport)));
        // The empty body makes Parse return nothing, which leads to FinishCheck.
        check->HandleReleaseFile({});
        co_return;
    }
    check->HandleReleaseFile(response.BodyText());
}

}  // namespace

// ---- the release file ----

std::optional<AppUpdateJson> AppUpdateJson::Parse(std::string_view body) {
    std::string text(body);
    // Strips Markdown code fences wherever they occur, inside release notes too. The search
    // resumes at the erased position, so six backticks in a row disappear completely. A language
    // word after a fence is left behind and makes the parse fail.
    for (std::size_t at = text.find("```"); at != std::string::npos; at = text.find("```", at)) text.erase(at, 3);
    if (Config::TrimText(text).empty()) return std::nullopt;
    try {
        const Json top = Json::parse(text);
        if (!top.is_object()) return std::nullopt;
        AppUpdateJson out;
        // A missing list still yields a valid file, just with no releases; HandleReleaseFile
        // treats it like an unreadable one.
        if (const Json* releases = Array(top, "releases"))
            for (const auto& r : *releases) out.releases.push_back(ReadRelease(r));
        return out;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// ---- popup ----

void AppUpdatePopup::Awake() {
    if (!canvas) canvas = sceneObject().GetComponent<Canvas>();
    Hide();
}

// May run more than once for the same popup, as Awake and BuildInScene both call it. The old
// handlers are cleared first, or one click would act twice.
void AppUpdatePopup::Setup(AppUpdate* controller) {
    controller_ = controller;
    if (Button* update = updateButton.Get()) {
        update->onClick.Clear();
        // Captures a Ref rather than a raw pointer, so a click after the controller is gone does
        // nothing.
        update->onClick.Subscribe([c = controller_] {
            if (AppUpdate* a = c.Get()) a->OnUpdateClicked();
        });
    }
    if (Button* next = nextTimeButton.Get()) {
        next->onClick.Clear();
        next->onClick.Subscribe([c = controller_] {
            if (AppUpdate* a = c.Get()) a->OnNextTimeClicked();
        });
    }
}

void AppUpdatePopup::Show(const ReleaseEntry& release) {
    if (Canvas* c = canvas.Get()) c->SetEnabled(true);
    if (SceneObject* p = panelRoot.Get()) p->SetActive(true);
    if (TextLabel* t = titleText.Get()) t->SetText(release.title.empty() ? std::string(DefaultTitle) : release.title);
    if (TextLabel* n = releaseNoteText.Get()) n->SetText(release.releaseNote);
    // Must follow SetText, because the content height is measured from the new note.
    ResetReleaseNoteScrollPosition();
    if (Button* u = updateButton.Get()) u->sceneObject().SetActive(true);
    // A forced release leaves the update button as the only choice.
    if (Button* n = nextTimeButton.Get()) n->sceneObject().SetActive(!release.isForceUpdate);
}

void AppUpdatePopup::ResetReleaseNoteScrollPosition() {
    TextLabel* note = releaseNoteText.Get();
    if (!note) return;
    ScrollRect* scroll = note->sceneObject().GetComponentInParent<ScrollRect>();
    if (!scroll) return;
    if (RectTransform* content = scroll->content()) {
        const float width = content->rect().width;
        // The content's vertical anchors coincide, so the y of its size delta is its height: a
        // note measuring 500 gives 508.
        content->SetSizeDelta({content->sizeDelta().x, note->GetPreferredValues(width).y + 8});
        // The layout is rebuilt before scrolling, so the position below applies to the new height.
        LayoutRebuilder::ForceRebuildLayoutImmediate(*content);
    }
    // 1 is the top of the note, 0 the bottom.
    scroll->SetVerticalNormalizedPosition(1);
}

void AppUpdatePopup::Hide() {
    if (SceneObject* p = panelRoot.Get()) p->SetActive(false);
    if (Canvas* c = canvas.Get()) c->SetEnabled(false);
}

// Both the panel and the canvas must be on; a missing reference counts as hidden.
bool AppUpdatePopup::IsShowing() const {
    const SceneObject* p = panelRoot.Get();
    const Canvas* c = canvas.Get();
    return p && c && p->activeSelf() && c->enabled();
}

AppUpdatePopup& AppUpdatePopup::Create(SceneObject& parent) {
    using namespace Nakama::UpdatePromptLayout;
    SceneObject& root = parent.CreateChild("AppUpdatePopup");
    RectTransform& rootRect = EnsureRectTransform(root);
    rootRect.Stretch();
    Canvas& c = AddCanvas(root, 10100);  // over every scene and the start-up popups

    RectTransform& panel = AddPanel(root, {0.05f, 0.03f, 0.08f, 0.8f});
    RectTransform& card = AddCard(panel, {620, 860}, {0.2f, 0.16f, 0.3f, 1});
    TextLabel& titleLabel = AddServerText(AddTopStrip(card.sceneObject(), "Title", {-40, 90}, -24).sceneObject(), 40);

    RectTransform& view = EnsureRectTransform(card.sceneObject().CreateChild("ReleaseNoteScroll"));
    // Stretches with the card, less 260 below for the buttons and 130 above for the title. On a
    // card 620 by 860 that leaves a view of 548 by 470.
    view.SetAnchors({0, 0}, {1, 1});
    view.SetOffsetMin({36, 260});
    view.SetOffsetMax({-36, -130});
    view.sceneObject().AddComponent<UI::Image>().SetColor({0.14f, 0.11f, 0.22f, 1});
    view.sceneObject().AddComponent<RectMask2D>();
    auto& scroll = view.sceneObject().AddComponent<ScrollRect>();
    scroll.horizontal = false;
    scroll.vertical = true;
    scroll.movementType = ScrollRect::MovementType::Clamped;
    RectTransform& content = EnsureRectTransform(view.sceneObject().CreateChild("Content"));
    // Pinned to the top edge with its pivot there, so a longer note grows downwards and the scroll
    // view can reach its end.
    content.SetAnchors({0, 1}, {1, 1});
    content.SetPivot({0.5f, 1});
    content.SetAnchoredPosition({0, 0});
    content.SetSizeDelta({0, 0});
    scroll.SetContent(&content);
    scroll.SetViewport(&view);
    RectTransform& noteRect = EnsureRectTransform(content.sceneObject().CreateChild("ReleaseNote"));
    noteRect.SetAnchors({0, 0}, {1, 1});
    noteRect.SetOffsetMin({12, 0});
    noteRect.SetOffsetMax({-12, 0});
    TextLabel& note = AddServerText(noteRect.sceneObject(), 28, {0.92f, 0.9f, 0.96f, 1});
    note.SetAlignment(HorizontalAlign::Center, VerticalAlign::Top);
    // Long text runs past its rectangle instead of being cut; the mask on the view does the
    // clipping.
    note.SetOverflow(TextOverflow::Overflow);

    LabelledButton update = AddBottomButton(card.sceneObject(), "UpdateButton", {440, 84}, {0, 140}, {0.2f, 0.58f, 0.36f, 1}, 30);
    update.label.SetText("به‌روزرسانی");
    LabelledButton next = AddBottomButton(card.sceneObject(), "NextTimeButton", {440, 84}, {0, 36}, {0.45f, 0.32f, 0.5f, 1}, 30);
    next.label.SetText("دفعهٔ بعد");

    auto& popup = root.AddComponent<AppUpdatePopup>();
    popup.canvas = &c;
    popup.panelRoot = &panel.sceneObject();
    popup.titleText = &titleLabel;
    popup.releaseNoteText = &note;
    popup.updateButton = &update.button;
    popup.nextTimeButton = &next.button;
    // Comes after the assignments because Hide acts only on references that are already set.
    popup.Hide();
    return popup;
}

// ---- the check ----

void AppUpdate::Awake() {
    if (AppUpdatePopup* p = popup.Get()) p->Setup(this);
    _hasVisiblePopup = false;
    // A check that has not been started counts as finished, so code waiting on this flag is not
    // held up.
    _isFinished = true;
    _isBlockingForceUpdate = false;
    if (AppUpdatePopup* p = popup.Get()) p->Hide();
}

// Makes a CheckFrame that is still waiting give up when its response arrives.
void AppUpdate::OnDestroy() { checking_ = false; }

int AppUpdate::InstalledBuildNumber() {
    if (InstalledOverride()) return *InstalledOverride();
    return GLIMMARK_BUNDLE_VERSION;
}

void AppUpdate::SetInstalledBuildNumberForTests(std::optional<int> number) { InstalledOverride() = number; }

// The lower-case form serves the file URL, the preference keys and the market comparison, so all
// three must use this same spelling.
std::string AppUpdate::ActiveMarketSlug() { return Lower(Store::ToString(Payment::BillingClientProvider::GetActiveMarket())); }

void AppUpdate::BeginCheck() {
    // checking_ stays true while a release is on offer, so a repeated call cannot reset the popup
    // or its forced state.
    if (checking_) return;
    DontDestroyOnLoad(sceneObject().root());
    marketSlug_ = ActiveMarketSlug();
    const int installed = InstalledBuildNumber();
    // Fixed for the whole check, like the market slug above.
    localBuild_ = installed >= 1 ? installed : localBundleVersion;
    _isFinished = false;
    _isBlockingForceUpdate = false;
    _hasVisiblePopup = false;
    revealAllowed_ = false;
    pending_.reset();
    checking_ = true;
    // Marks replies to earlier requests as stale; CheckFrame compares its copy with this counter.
    ++epoch_;
    // Offline the game talks to no server, the release file's web host included.
    if (offlineLaunch || Nakama::NakamaCloudPolicy::IsOfflineLaunchMode() ||
        Device::Current().Reachability() == NetworkReachability::NotReachable) {
        FinishCheck();
        return;
    }
    std::string url = releaseFileUrl;
    // A URL set on the component takes precedence over the configured one.
    if (url.empty()) url = Config::GameServerConfig::LoadOrDefault().GetAppUpdateJsonUrl(marketSlug_);
    // Not awaited: the result comes back through HandleReleaseFile, possibly after this method has
    // returned.
    CheckFrame(Ref<AppUpdate>(this), epoch_, std::move(url));
}

void AppUpdate::HandleReleaseFile(const std::string& body) {
    if (!checking_) return;
    auto file = AppUpdateJson::Parse(body);
    if (!file || file->releases.empty()) {
        FinishCheck();
        return;
    }
    // Only the first entry is considered. If it is not eligible the check ends without looking at
    // the others.
    ReleaseEntry release = file->releases.front();
    // An empty market fits every market. A version is required, and MatchesDismissal later
    // compares it with the remembered one.
    const bool eligible = !release.version.empty() && release.enabled &&
                          (release.market.empty() || Lower(release.market) == marketSlug_);
    if (!eligible) {
        FinishCheck();
        return;
    }
    if (!release.features.empty()) {
        std::string joined;
        // Features become extra lines of the note: "Fixes" with features "A" and "B" gives
        // "Fixes\nA\nB".
        for (std::size_t i = 0; i < release.features.size(); ++i) joined += (i ? "\n" : "") + release.features[i];
        release.releaseNote = release.releaseNote.empty() ? joined : release.releaseNote + "\n" + joined;
    }
    // Tested before the forced rules, so a build that already has this number is not blocked, even
    // by isForceUpdate.
    if (localBuild_ >= release.bundleVersion) {
        FinishCheck();
        return;
    }
    // With build 10 and release 15, a minimum of 12 forces the update and a minimum of 10 does
    // not. A minimum of 0 or less switches this rule off.
    const bool forced = (release.minimumSupportedBundleVersion > 0 && localBuild_ < release.minimumSupportedBundleVersion) ||
                        release.isForceUpdate;
    if (forced) {
        // The minimum alone may have forced it. Setting the flag makes the popup hide its postpone
        // button and OnNextTimeClicked refuse.
        release.isForceUpdate = true;
        Offer(std::move(release), true);
        return;
    }
    // Reached only by optional releases, so an earlier dismissal cannot suppress a forced one.
    if (!HasAnyDismissal() || !MatchesDismissal(release)) {
        Offer(std::move(release), false);
        return;
    }
    FinishCheck();
}

void AppUpdate::Offer(ReleaseEntry release, bool forced) {
    // Two copies are needed: pending_ is cleared once shown, while current_ keeps serving the
    // button handlers.
    current_ = release;
    pending_ = std::move(release);
    _isBlockingForceUpdate = forced;
    TryShowPending();
}

void AppUpdate::TryShowPending() {
    // Called both when a release arrives and when display is allowed; whichever comes second shows
    // the popup.
    if (!revealAllowed_ || !pending_) return;
    _hasVisiblePopup = true;
    if (AppUpdatePopup* p = popup.Get()) p->Show(*pending_);
    pending_.reset();
}

void AppUpdate::AllowPopupDisplay() {
    revealAllowed_ = true;
    TryShowPending();
}

// The common end of a check, with or without a release. Clearing checking_ is what lets BeginCheck
// run again.
void AppUpdate::FinishCheck() {
    if (AppUpdatePopup* p = popup.Get()) p->Hide();
    pending_.reset();
    _hasVisiblePopup = false;
    _isFinished = true;
    _isBlockingForceUpdate = false;
    checking_ = false;
}

bool AppUpdate::HasAnyDismissal() const {
    // -1 stands for no stored build number, and any one of the four keys is enough.
    return PlayerPrefs::HasKey(VersionKey(marketSlug_)) || PlayerPrefs::GetInt(BundleKey(marketSlug_), -1) != -1 ||
           PlayerPrefs::HasKey(PrefLastVersion) || PlayerPrefs::GetInt(PrefLastBundle, -1) != -1;
}

bool AppUpdate::MatchesDismissal(const ReleaseEntry& release) const {
    // The older unsuffixed memory counts only while the market has none of its own.
    const bool own = PlayerPrefs::HasKey(VersionKey(marketSlug_));
    const std::string versionKey = own ? VersionKey(marketSlug_) : std::string(PrefLastVersion);
    const std::string bundleKey = own ? BundleKey(marketSlug_) : std::string(PrefLastBundle);
    // Version and build must both match. After dismissing 2.1 with build 15, a 2.1 with build 16
    // is offered again.
    return PlayerPrefs::HasKey(versionKey) && PlayerPrefs::GetString(versionKey) == release.version &&
           PlayerPrefs::GetInt(bundleKey, -1) == release.bundleVersion;
}

bool AppUpdate::IsAllowedDownloadUrl(std::string_view url) {
    return Nakama::AppUpdate::PreloadUpdatePrompt::IsAllowedStoreUrl(url);
}

// Takes the first usable entry in file order. Empty text means none qualified, and the update
// button then opens nothing.
std::string AppUpdate::PickDownloadUrl(const ReleaseEntry& release) {
    for (const auto& d : release.downloadUrls)
        if (d.enabled && !d.url.empty() && IsAllowedDownloadUrl(d.url)) return d.url;
    return {};
}

void AppUpdate::OnUpdateClicked() {
    if (!current_) return;
    const std::string url = PickDownloadUrl(*current_);
    // Opening the link changes no check state, so the popup stays up and a forced release keeps
    // blocking.
    if (!url.empty()) Device::Current().OpenUrl(url);
}

void AppUpdate::OnNextTimeClicked() {
    if (!current_ || current_->isForceUpdate) return;
    // Version and build are stored together under the market's own keys, from which
    // MatchesDismissal reads them on the next check.
    PlayerPrefs::SetString(VersionKey(marketSlug_), current_->version);
    PlayerPrefs::SetInt(BundleKey(marketSlug_), current_->bundleVersion);
    PlayerPrefs::Save();
    if (AppUpdatePopup* p = popup.Get()) p->Hide();
    FinishCheck();
}

AppUpdate& AppUpdate::BuildInScene(Scene& splash) {
    SceneObject& root = splash.CreateObject("AppUpdate");
    AppUpdatePopup& p = AppUpdatePopup::Create(root);
    auto& check = root.AddComponent<AppUpdate>();
    check.popup = &p;
    // The popup is assigned only after AddComponent, so the buttons are wired here instead of
    // relying on Awake having seen it.
    p.Setup(&check);
    return check;
}

}  // namespace Quillmoor::AppUpdate
