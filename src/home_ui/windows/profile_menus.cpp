/*
 * Runs two profile windows: the player's own editable profile and the read-only view of another
 * player. The own profile is filled from the local data first, then corrected by timed server
 * reads; edits are validated here and leave as an event, and the window stays in its saving state
 * until it is told the outcome. The other window loads a player by id through a service, then asks
 * the chat service which friend action to offer. Loads are coroutines that hold a Ref to the
 * window and the loadVersion they started with, and after a wait they check both before touching
 * the window. In each window SetUiState decides which panels and buttons are visible, so text that
 * must outlast a state change is set after it.
 */
#include "home_ui/windows/profile_menus.h"

#include <charconv>
#include <exception>

#include "core/startup/startup_art.h"
#include "core/ui/layout_node.h"
#include "home_ui/windows/window_text.h"
#include "platform/scene/scene_object.h"
#include "platform/tasks/frame_scheduler.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/util/diag.h"
#include "profile/player_profile.h"
#include "server/leaderboards/leaderboard_constants.h"
#include "server/leaderboards/nakama_leaderboard_service.h"
#include "server/leaderboards/player_score_calculator.h"
#include "server/hub/nakama_controller.h"
#include "server/player_profiles/last_seen_formatter.h"
#include "server/player_profiles/player_avatars.h"
#include "core/ui/palette.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

using namespace Platform;
using namespace Platform::UI;
using Quillmoor::Nakama::NakamaController;
using Quillmoor::Nakama::NakamaControllerNames;
using Server::LeaderboardEntry;
namespace WT = WindowText;

namespace {

// Accepts null so that a window wired without this panel still runs through its state changes.
void Show(SceneObject* o, bool shown) {
    if (o) o->SetActive(shown);
}

void ShowButton(Button* b, bool shown) {
    if (b) b->sceneObject().SetActive(shown);
}

// A missing map, a missing key and a key with a null value all come back as the empty string, so
// callers need one test for "not set".
std::string StringVariable(const Profile::PlayerProfileV3& p, const std::string& key) {
    if (!p.StringVariables) return {};
    auto it = p.StringVariables->find(key);
    return it != p.StringVariables->end() && it->second ? *it->second : std::string();
}

// Zero stands for "not stored" as well as for a stored zero. The age field relies on this: it
// shows values from 1 up and stays blank otherwise.
std::int32_t IntVariable(const Profile::PlayerProfileV3& p, const std::string& key) {
    if (!p.IntVariables) return 0;
    auto it = p.IntVariables->find(key);
    return it != p.IntVariables->end() ? it->second : 0;
}

// Fills the field without raising its change notification, so a load does not look like typing to
// listeners.
void SetInput(InputField* input, const std::string& text) {
    if (input) input->SetTextWithoutNotify(text);
}

// ---- the built windows ----

using Core::Modules::GUI::Palette::Ink;
using Core::Modules::GUI::Palette::Cream;
using Core::Modules::GUI::Palette::Teal;

using Core::Modules::GUI::Node;

// Positions are measured from the top centre of the parent, so a more negative y sits lower. In
// the own profile the info lines step by 50, for example -540 then -590, which leaves 10 units
// between boxes 40 high. Text that does not fit its box ends in an ellipsis instead of wrapping
// into the next line.
TextLabel& Text(SceneObject& parent, const char* name, Vector2 pos, float size = 26,
                Vector2 box = {560, 40}) {
    RectTransform& rt = Node(parent, name, {0.5f, 1}, box, pos);
    auto& label = rt.sceneObject().AddComponent<TextLabel>();
    label.SetFontSize(size);
    label.SetColor(Ink);
    label.SetWrap(false);
    label.SetOverflow(TextOverflow::Ellipsis);
    label.SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
    // The label must not catch taps, or it would cover whatever lies behind it.
    label.raycastTarget = false;
    return label;
}

// The picture is both the tap target and the button's target graphic. A caller that has to change
// the caption later passes `label` and gets the text object back, as the add-friend button does.
Button& TextButton(SceneObject& parent, const char* name, const std::string& text, Vector2 anchor,
                   Vector2 size, Vector2 pos, TextLabel** label = nullptr) {
    RectTransform& rt = Node(parent, name, anchor, size, pos);
    UI::Image& img = Controllers::StartupArt::Picture(rt, "art/ui/button.svg", 160, 72, {32, 32, 28, 28});
    img.raycastTarget = true;
    img.SetColor(Teal);
    auto& b = rt.sceneObject().AddComponent<Button>();
    b.SetTargetGraphic(&img);
    TextLabel& l = Controllers::StartupArt::Label(rt.sceneObject(), "Label", text, 26, Color::White());
    if (label) *label = &l;
    return b;
}

Button& CloseButton(SceneObject& panel) {
    RectTransform& rt = Node(panel, "CloseBtn", {1, 1}, {72, 72}, {-50, -50});
    UI::Image& img = Controllers::StartupArt::Picture(rt, "art/ui/icon_close.svg", 72, 72);
    img.raycastTarget = true;
    auto& b = rt.sceneObject().AddComponent<Button>();
    b.SetTargetGraphic(&img);
    return b;
}

// The white background is what receives the tap; the text on top is taken out of hit testing so
// that it does not stand in the way.
InputField& Input(SceneObject& parent, const char* name, Vector2 pos) {
    RectTransform& rt = Node(parent, name, {0.5f, 1}, {480, 56}, pos);
    auto& back = rt.sceneObject().AddComponent<UI::Image>();
    back.SetColor(Color::White());
    auto& input = rt.sceneObject().AddComponent<InputField>();
    input.SetTargetGraphic(&back);
    RectTransform& textRt = EnsureRectTransform(rt.sceneObject().CreateChild("Text"));
    textRt.Stretch();
    auto& label = textRt.sceneObject().AddComponent<TextLabel>();
    label.SetFontSize(24);
    label.SetColor(Ink);
    // Player-typed text is shown literally: with rich text on, something like a tag in a name
    // would be taken as formatting.
    label.SetRichText(false);
    label.SetWrap(false);
    label.raycastTarget = false;
    input.SetTextComponent(&label);
    return input;
}

// Hands back two objects: the return value is the window root, which carries the canvas and later
// the menu component, and `panel` is set to the framed 660 by 1100 area where the contents go. The
// canvas has its own sorting order, which ProfileMenuOverlay raises and lowers afterwards.
SceneObject& WindowRoot(SceneObject& root, const char* name, RectTransform*& panel) {
    SceneObject& o = root.CreateChild(name);
    EnsureRectTransform(o).Stretch();
    auto& canvas = o.AddComponent<Canvas>();
    canvas.SetOverrideSorting(true);
    canvas.SetSortingOrder(ProfileMenuOverlay::NormalSortingOrder);
    o.AddComponent<GraphicRaycaster>();
    panel = &Node(o, "Panel", {0.5f, 0.5f}, {660, 1100}, {0, 0});
    Controllers::StartupArt::Picture(*panel, "art/ui/panel.svg", 96, 96, {28, 28, 28, 28}).SetColor(Cream);
    return o;
}

// A stretched panel fills its parent, so children keep the same top-centre coordinates as if they
// sat on the window panel itself. With `stretched` false the caller sizes it.
SceneObject& StatePanel(SceneObject& panel, const char* name, bool stretched = true) {
    RectTransform& rt = EnsureRectTransform(panel.CreateChild(name));
    if (stretched) rt.Stretch();
    return rt.sceneObject();
}

}  // namespace

// ---- ProfileMenuOverlay ----

void ProfileMenuOverlay::Ensure(RectTransform* root) {
    // May be called repeatedly: the sorting order is raised on each call, before the search for an
    // existing blocker can return. A window that was closed and lowered by Reset therefore comes
    // back on top without gaining a second blocker.
    if (!root) return;
    SceneObject& o = root->sceneObject();
    if (auto* canvas = o.GetComponent<Canvas>()) canvas->SetSortingOrder(RaisedSortingOrder);
    // The blocker is recognised by name among the direct children, so renaming it in one place
    // alone would add another one per call.
    for (std::size_t i = 0; i < o.childCount(); ++i)
        if (o.GetChild(i).name() == "InputBlocker") return;
    RectTransform& rt = EnsureRectTransform(o.CreateChild("InputBlocker"));
    // First sibling puts the blocker behind the window's own contents, so it catches the taps that
    // miss them and leaves the buttons reachable.
    rt.sceneObject().SetAsFirstSibling();
    rt.Stretch();
    rt.sceneObject().SetLocalScale({1, 1, 1});
    auto& image = rt.sceneObject().AddComponent<UI::Image>();
    // Alpha 0.01 is practically invisible; the image exists to be hit, not seen.
    image.SetColor({0, 0, 0, 0.01f});
    image.raycastTarget = true;
}

// Lowers the canvas again but leaves the blocker in place for the next Ensure to find.
void ProfileMenuOverlay::Reset(RectTransform* root) {
    if (!root) return;
    if (auto* canvas = root->sceneObject().GetComponent<Canvas>())
        canvas->SetSortingOrder(NormalSortingOrder);
}

// ---- MyProfileMenu ----

void MyProfileMenu::FullScreenLayout() {
    // Stretches the window over its parent: anchors on opposite corners and zero offsets. The
    // anchors are set first because the offsets are measured from them.
    RectTransform& rt = EnsureRectTransform(sceneObject());
    rt.SetAnchors({0, 0}, {1, 1});
    rt.SetOffsetMin({0, 0});
    rt.SetOffsetMax({0, 0});
    rt.SetPivot({0.5f, 0.5f});
    sceneObject().SetLocalScale({1, 1, 1});
}

void MyProfileMenu::Init() {
    Window::Init();
    FullScreenLayout();
    ProfileMenuOverlay::Ensure(GetComponent<RectTransform>());
    isSaving = false;
    SetUiState(false, false, {});
}

// Clears the loading and saving panels but does not change loadVersion. RefreshFromProfile belongs
// after Open: called before it, the load would go on but its loading panel would be hidden here.
void MyProfileMenu::Open() {
    FullScreenLayout();
    ProfileMenuOverlay::Ensure(GetComponent<RectTransform>());
    isSaving = false;
    SetUiState(false, false, {});
    Window::Open();
}

void MyProfileMenu::Close() {
    isSaving = false;
    // Makes a load still waiting on the server out of date, so its answer does not write into a
    // closed window. Reopening does not restart it; the profile has to be refreshed again.
    ++loadVersion;
    SetUiState(false, false, {});
    ProfileMenuOverlay::Reset(GetComponent<RectTransform>());
    Window::Close();
}

// Listeners hear of the click while the window is still open, and the closing follows.
void MyProfileMenu::OnCloseBtnClicked() {
    CloseBtnClicked.Raise();
    Close();
}

void MyProfileMenu::OnEnable() {
    Window::OnEnable();
    // Dropping the old connections first keeps one handler per button even if enabling happens
    // twice without a disable; otherwise one tap on save would run the handler twice.
    _hooks.DisconnectAll();
    if (auto* b = closeBtn.Get()) _hooks.Add(b->onClick.Subscribe([this] { OnCloseBtnClicked(); }));
    if (auto* b = saveBtn.Get()) _hooks.Add(b->onClick.Subscribe([this] { OnSaveBtnClicked(); }));
    if (auto* b = retryBtn.Get()) _hooks.Add(b->onClick.Subscribe([this] { OnRetryBtnClicked(); }));
}

void MyProfileMenu::OnDisable() {
    _hooks.DisconnectAll();
    Window::OnDisable();
}

// Content is hidden during loading alone. During a save or after an error the fields stay visible,
// so the player can see and correct what was typed. A non-empty error brings up the retry button,
// and an empty one also wipes the status line.
void MyProfileMenu::SetUiState(bool loading, bool saving, const std::string& error) {
    Show(loadingPanel.Get(), loading);
    Show(contentPanel.Get(), !loading);
    Show(savingPanel.Get(), saving);
    if (auto* b = saveBtn.Get()) b->SetInteractable(!loading && !saving);
    ShowButton(retryBtn.Get(), !error.empty());
    WT::Set(statusText.Get(), error);
}

// Ends the saving display without touching loadVersion, so a load under way still counts as
// current and goes on to fill the fields.
void MyProfileMenu::ResetTransientUiState() {
    isSaving = false;
    SetUiState(false, false, {});
}

// Starts a load and makes earlier ones out of date by raising loadVersion; with two quick calls,
// the first load stops at its next check. The coroutine gets a Ref instead of `this` so that it
// can tell when the window is gone.
void MyProfileMenu::RefreshFromProfile(Profile::PlayerProfileV3* profile) {
    isSaving = false;
    ++loadVersion;
    RefreshFromProfileAsync(Ref<MyProfileMenu>(this), profile, loadVersion);
}

// Shows local values first, then lets the server replace the score, display name and username one
// after another. The profile pointer is read after a one-frame wait, so it must stay valid until
// then; it is not used after the first server read begins. A load that is out of date returns
// without restoring the panels, because the newer load now controls them.
Task<void> MyProfileMenu::RefreshFromProfileAsync(Ref<MyProfileMenu> self, Profile::PlayerProfileV3* profile,
                                                  std::uint32_t g) {
    self->SetUiState(true, false, {});
    std::string pendingError;
    try {
        // Gives the loading panel a frame on screen before the work starts. The window may be
        // closed or destroyed in that frame, hence the check that follows.
        co_await NextFrame();
        if (!self || !self->IsCurrentLoad(g)) co_return;
        if (!profile) {
            pendingError = std::string(ProfileNotLoadedText);
        } else {
            profile->CheckForNull();
            MyProfileMenu& w = *self;
            const std::string name = WT::Trim(StringVariable(*profile, "PlayerDisplayName"));
            SetInput(w.displayNameInput.Get(), NakamaControllerNames::NormalizePlayerDisplayName(name));
            SetInput(w.instagramInput.Get(), WT::Trim(StringVariable(*profile, "InstagramPageName")));
            // A stored age of 0 or less leaves the box blank instead of showing a number the
            // player did not enter.
            const std::int32_t age = IntVariable(*profile, "PlayerAge");
            SetInput(w.ageInput.Get(), age >= 1 ? std::to_string(age) : std::string());
            if (auto* picker = w.avatarSelector.Get())
                picker->SetAvatar(Server::PlayerAvatarService::GetAvatarId(profile));
            // A profile without State counts as level 0. The same number fills both level labels.
            const std::int32_t level = profile->State ? profile->State->LastMatch3LevelWon : 0;
            WT::Set(w.levelText.Get(), std::to_string(level));
            WT::Set(w.match3GenText.Get(), std::to_string(level));
            // The locally calculated score stands until a server record arrives, and stays if
            // there is none.
            WT::Set(w.scoreText.Get(), WT::N0(Server::PlayerScoreCalculator::Calculate(profile)));
            WT::Set(w.groupsText.Get(), std::string(PublicProfileMenu::NoGroupsText));
            WT::Set(w.lastSeenText.Get(), Server::LastSeenFormatter::FormatDateTime(profile->LastVisitTime));
            const auto username = NakamaControllerNames::GetLocalNakamaUsername();
            WT::SetForeign(w.userIdText.Get(),
                           username && !username->empty() ? *username : std::string(WT::Dash));

            auto* hub = NakamaController::Instance();
            // Without a hub or with the cloud switched off, the three server reads are skipped and
            // the local values are the result.
            if (NakamaController::ShouldAttemptNakamaCloud() && hub) {
                const std::string userId =
                    hub->Session() ? WT::Trim(hub->Session()->UserId()) : std::string();
                // The rank is looked up by user id, so without a session this read is skipped
                // while the two name reads below still run.
                if (!userId.empty()) {
                    Server::NakamaLeaderboardService board{
                        std::string(Server::LeaderboardConstants::DefaultLeaderboardId)};
                    auto read = board.GetPlayerRank(userId);
                    auto bounded = WT::AwaitWithTimeoutAsync(read, ServerReadTimeoutMs, "GetPlayerRank");
                    const std::optional<LeaderboardEntry> record = co_await bounded;
                    if (!self || !self->IsCurrentLoad(g)) co_return;
                    if (record) WT::Set(self->scoreText.Get(), WT::N0(record->Score));
                }
                // Fetched anew after the wait, since the hub may have been destroyed meanwhile.
                // The throw is caught below, which ends the remaining reads but still closes the
                // loading panel.
                hub = NakamaController::Instance();
                if (!hub) throw std::runtime_error("the game-server hub went away");
                auto nameRead = hub->Names().TryGetServerDisplayNameAsync();
                auto boundedName =
                    WT::AwaitWithTimeoutAsync(nameRead, ServerReadTimeoutMs, "TryGetServerDisplayName");
                const std::optional<std::string> serverName = co_await boundedName;
                if (!self || !self->IsCurrentLoad(g)) co_return;
                // A blank server name does not erase the local one. Overwriting the input here
                // cannot replace fresh typing, because the content panel stays hidden until the
                // load ends.
                if (serverName && !WT::Trim(*serverName).empty())
                    SetInput(self->displayNameInput.Get(), WT::StripBidiControls(*serverName));
                hub = NakamaController::Instance();
                if (!hub) throw std::runtime_error("the game-server hub went away");
                auto userRead = hub->Names().TryGetServerUsernameAsync();
                auto boundedUser =
                    WT::AwaitWithTimeoutAsync(userRead, ServerReadTimeoutMs, "TryGetServerUsername");
                const std::optional<std::string> serverUser = co_await boundedUser;
                if (!self || !self->IsCurrentLoad(g)) co_return;
                if (serverUser && !WT::Trim(*serverUser).empty())
                    WT::SetForeign(self->userIdText.Get(), WT::Trim(*serverUser));
            }
        }
    } catch (const std::exception& e) {
        // A failed server read is logged and not shown to the player: the values already filled in
        // stay. One handler covers the three reads, so a failure in the first also skips the other
        // two.
        Diag::Warn("MyProfileMenu", std::string("profile load ended: ") + e.what());
    }
    // The way out for success and failure alike. pendingError is non-empty just when there was no
    // profile to read.
    if (self && self->IsCurrentLoad(g)) self->SetUiState(false, false, pendingError);
}

// Reads the fields as they stand; apart from the age parsing, judging them is left to
// OnSaveBtnClicked. An age that is not a whole number leaves data.Age at the value the struct
// starts with.
Server::PlayerProfileEditData MyProfileMenu::CollectEditData() const {
    Server::PlayerProfileEditData data;
    if (auto* input = ageInput.Get()) {
        const std::string text = WT::Trim(input->text());
        std::string_view digits = text;
        // from_chars does not accept a leading plus, so it is removed: " +25 " is trimmed to "+25"
        // and read as 25.
        if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
        std::int64_t value = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // The parse must use up the whole text and fit 32 bits. "25x" reads 25 but stops before
        // the x and is rejected; "5000000000" fits the 64-bit value but fails the range test.
        if (!digits.empty() && ec == std::errc() && end == digits.data() + digits.size() &&
            value >= INT32_MIN && value <= INT32_MAX)
            data.Age = static_cast<std::int32_t>(value);
    }
    if (auto* input = displayNameInput.Get()) data.DisplayName = input->text();
    if (auto* input = instagramInput.Get()) data.InstagramUsername = input->text();
    // Without a picker in the window, avatar 1 is sent.
    data.AvatarId = avatarSelector ? avatarSelector->SelectedAvatarId : 1;
    return data;
}

void MyProfileMenu::OnSaveBtnClicked() {
    // Ignores further taps until the running save is answered or the window's state is reset.
    if (isSaving) return;
    Server::PlayerProfileEditData data = CollectEditData();
    std::string error;
    bool valid = Server::PlayerProfileValidation::TryValidateEditData(&data, error);
    // The shared rule lets a negative age through as "not given"; it is out of range all the same.
    if (valid && data.Age < 0) {
        valid = false;
        error = "Age must be between " + std::to_string(Server::ProfileConstants::MinAge) + " and " +
                std::to_string(Server::ProfileConstants::MaxAge) + ".";
    }
    if (!valid) {
        SetUiState(false, false, error);
        return;
    }
    // The saving state is set before the event goes out. A listener that answers at once through
    // NotifySaveSucceeded or NotifySaveFailed then has the last word; in the reverse order its
    // result would be overwritten and the window would stay in saving.
    isSaving = true;
    SetUiState(false, true, {});
    ProfileSaveRequested.Raise(data);
}

void MyProfileMenu::NotifySaveSucceeded() {
    isSaving = false;
    SetUiState(false, false, {});
    // Must follow SetUiState, which clears the status line when given no error. Passing the text
    // as the error instead would bring up the retry button.
    WT::Set(statusText.Get(), std::string(SavedText));
}

// An empty message ends the save with no visible text and no retry button, since both depend on
// the message.
void MyProfileMenu::NotifySaveFailed(const std::string& message) {
    isSaving = false;
    SetUiState(false, false, message);
}

void MyProfileMenu::OnRetryBtnClicked() {
    WT::Set(statusText.Get(), {});
    ShowButton(retryBtn.Get(), false);
}

// Covers the same references that Build wires. A new reference field needs an entry in both
// places.
void MyProfileMenu::RemapRefs(const RefRemapper& r) {
    Window::RemapRefs(r);
    r.Remap(closeBtn);
    r.Remap(saveBtn);
    r.Remap(retryBtn);
    r.Remap(displayNameInput);
    r.Remap(instagramInput);
    r.Remap(ageInput);
    r.Remap(avatarSelector);
    r.Remap(userIdText);
    r.Remap(levelText);
    r.Remap(match3GenText);
    r.Remap(scoreText);
    r.Remap(groupsText);
    r.Remap(lastSeenText);
    r.Remap(statusText);
    r.Remap(loadingPanel);
    r.Remap(contentPanel);
    r.Remap(savingPanel);
}

// Creates the whole window in code and connects its parts to the menu component at the end. The
// status line and retry button sit on the panel, outside the content, so hiding the content during
// a load does not take them along.
MyProfileMenu& MyProfileMenu::Build(SceneObject& root) {
    RectTransform* panel = nullptr;
    SceneObject& o = WindowRoot(root, "MyProfileMenu", panel);
    SceneObject& p = panel->sceneObject();
    Text(p, "Title", {0, -60}, 36).SetText("پروفایل من");
    Button& close = CloseButton(p);
    SceneObject& loading = StatePanel(p, "LoadingPanel");
    Text(loading, "Text", {0, -500}, 28).SetText("…");
    SceneObject& content = StatePanel(p, "ContentPanel");

    // The avatar picker: picture, name and two arrows.
    RectTransform& pick = Node(content, "AvatarSelector", {0.5f, 1}, {400, 140}, {0, -190});
    RectTransform& pic = Node(pick.sceneObject(), "Avatar", {0.5f, 0.5f}, {120, 120}, {0, 10});
    auto& avatarImage = pic.sceneObject().AddComponent<UI::Image>();
    avatarImage.SetPreserveAspect(true);
    avatarImage.raycastTarget = false;
    TextLabel& avatarName = Text(pick.sceneObject(), "AvatarName", {0, -150}, 22, {300, 30});
    Button& previous = TextButton(pick.sceneObject(), "PreviousBtn", "<", {0, 0.5f}, {72, 72}, {40, 0});
    Button& next = TextButton(pick.sceneObject(), "NextBtn", ">", {1, 0.5f}, {72, 72}, {-40, 0});
    // The picker is a component of its own; it gets its picture, name and arrows here, and the
    // menu later sets and reads the avatar through it.
    auto& selector = pick.sceneObject().AddComponent<Server::PlayerAvatarSelector>();
    selector._avatarImage = &avatarImage;
    selector._avatarNameText = &avatarName;
    selector._previousButton = &previous;
    selector._nextButton = &next;

    InputField& name = Input(content, "DisplayNameInput", {0, -330});
    InputField& insta = Input(content, "InstagramInput", {0, -400});
    InputField& age = Input(content, "AgeInput", {0, -470});
    TextLabel& user = Text(content, "UserIdText", {0, -540});
    TextLabel& level = Text(content, "LevelText", {0, -590});
    TextLabel& gen = Text(content, "Match3GenText", {0, -640});
    TextLabel& score = Text(content, "ScoreText", {0, -690});
    TextLabel& groups = Text(content, "GroupsText", {0, -740});
    TextLabel& seen = Text(content, "LastSeenText", {0, -790});
    TextLabel& status = Text(p, "StatusText", {0, -850}, 24);
    status.SetRichText(false);
    Button& save = TextButton(content, "SaveBtn", "ذخیره", {0.5f, 0}, {240, 90}, {-130, 90});
    Button& retry = TextButton(p, "RetryBtn", "دوباره", {0.5f, 0}, {240, 90}, {130, 90});
    // Not stretched: a small 300 by 40 box, shown together with the content rather than in its
    // place.
    SceneObject& saving = StatePanel(p, "SavingPanel", false);
    EnsureRectTransform(saving).SetSizeDelta({300, 40});
    Text(saving, "Text", {0, -940}, 24).SetText("…");

    auto& menu = o.AddComponent<MyProfileMenu>();
    menu.closeBtn = &close;
    menu.saveBtn = &save;
    menu.retryBtn = &retry;
    menu.displayNameInput = &name;
    menu.instagramInput = &insta;
    menu.ageInput = &age;
    menu.avatarSelector = &selector;
    menu.userIdText = &user;
    menu.levelText = &level;
    menu.match3GenText = &gen;
    menu.scoreText = &score;
    menu.groupsText = &groups;
    menu.lastSeenText = &seen;
    menu.statusText = &status;
    menu.loadingPanel = &loading;
    menu.contentPanel = &content;
    menu.savingPanel = &saving;
    return menu;
}

// ---- PublicProfileMenu ----

void PublicProfileMenu::Init() {
    Window::Init();
    ProfileMenuOverlay::Ensure(GetComponent<RectTransform>());
}

// Leaves panels and loadVersion alone, so a load begun by ShowPlayer keeps its display whether it
// was started before or after opening.
void PublicProfileMenu::Open() {
    Window::Open();
    ProfileMenuOverlay::Ensure(GetComponent<RectTransform>());
}

void PublicProfileMenu::Close() {
    ProfileMenuOverlay::Reset(GetComponent<RectTransform>());
    Window::Close();
}

void PublicProfileMenu::OnCloseBtnClicked() {
    // Raised before anything else so that a profile still on its way is dropped when it arrives.
    ++loadVersion;
    CloseBtnClicked.Raise();
    Close();
}

void PublicProfileMenu::OnEnable() {
    Window::OnEnable();
    _hooks.DisconnectAll();
    if (auto* b = closeBtn.Get()) _hooks.Add(b->onClick.Subscribe([this] { OnCloseBtnClicked(); }));
    if (auto* b = retryBtn.Get()) _hooks.Add(b->onClick.Subscribe([this] { OnRetryBtnClicked(); }));
    if (auto* b = addFriendBtn.Get()) _hooks.Add(b->onClick.Subscribe([this] { OnAddFriendBtnClicked(); }));
}

void PublicProfileMenu::OnDisable() {
    _hooks.DisconnectAll();
    Window::OnDisable();
}

// Three states that exclude one another: loading, error with a retry button, or content with the
// add-friend button. Unlike the own profile, an error hides the content, as there is nothing to
// edit behind it.
void PublicProfileMenu::SetUiState(bool loading, const std::string& error) {
    Show(loadingPanel.Get(), loading);
    Show(contentPanel.Get(), !loading && error.empty());
    WT::Set(statusText.Get(), error);
    ShowButton(retryBtn.Get(), !loading && !error.empty());
    ShowButton(addFriendBtn.Get(), !loading && error.empty());
}

// The entry point for showing someone. User id and fallback entry are kept so that a retry can
// repeat the same request. profileService has to be in place by now, because the load calls
// through it.
void PublicProfileMenu::ShowPlayer(const std::string& userId, std::optional<LeaderboardEntry> fallbackEntry) {
    pendingUserId = userId;
    pendingEntry = fallbackEntry;
    // With no loaded profile, a tap on add-friend does nothing, so the previous player cannot
    // receive a request meant for the new one.
    loadedProfile.reset();
    ++loadVersion;
    if (auto* b = addFriendBtn.Get()) {
        b->sceneObject().SetActive(true);
        b->SetInteractable(true);
    }
    WT::Set(addFriendBtnLabel.Get(), ChatUiStrings::AddFriend());
    LoadProfileAsync(Ref<PublicProfileMenu>(this), userId, std::move(fallbackEntry), loadVersion);
}

void PublicProfileMenu::OnRetryBtnClicked() {
    // Nothing was requested yet, so there is nothing to repeat.
    if (pendingUserId.empty()) return;
    ++loadVersion;
    LoadProfileAsync(Ref<PublicProfileMenu>(this), pendingUserId, pendingEntry, loadVersion);
}

// Takes id and fallback by value because both are needed after the caller has returned. The
// version is compared again in the exception path too, so a late failure of an old request does
// not replace the newer player's page with an error.
Task<void> PublicProfileMenu::LoadProfileAsync(Ref<PublicProfileMenu> self, std::string userId,
                                               std::optional<LeaderboardEntry> fallback, std::uint32_t g) {
    self->SetUiState(true, {});
    try {
        auto service = self->profileService;
        auto read = service->GetPublicProfileAsync(userId, fallback);
        const Server::PublicPlayerProfile profile = co_await read;
        if (!self || self->loadVersion != g) co_return;
        if (profile.Found) {
            self->loadedProfile = profile;
            self->ApplyProfile(profile);
            self->SetUiState(false, {});
            // Comes after SetUiState, which makes the add-friend button visible; the other way
            // round, a button hidden for a blank user id would reappear. It is not awaited, so the
            // profile is readable while the friend state is still being looked up.
            RefreshAddFriendButtonAsync(self, profile.UserId, g);
        } else {
            // "Not found" is an ordinary answer here, not an exception; the service's own text is
            // preferred when it gives one.
            self->SetUiState(false, profile.Error.empty() ? std::string(PlayerNotFoundText) : profile.Error);
        }
    } catch (const std::exception& e) {
        if (self && self->loadVersion == g) {
            Diag::Warn("PublicProfileMenu", std::string("profile load failed: ") + e.what());
            self->SetUiState(false, std::string(FailedText));
        }
    }
}

// Fills the labels, with a dash for missing texts and for an age or rank that is not positive.
// Level and score are printed as they come, zero included.
void PublicProfileMenu::ApplyProfile(const Server::PublicPlayerProfile& p) {
    auto orDash = [](const std::optional<std::string>& text) {
        const std::string t = text ? WT::Trim(*text) : std::string();
        return t.empty() ? std::string(WT::Dash) : t;
    };
    WT::SetForeign(displayNameText.Get(), orDash(p.DisplayName));
    std::string user = p.Username ? WT::Trim(*p.Username) : std::string();
    // The leaderboard entry that led here fills a missing username: first its username, then its
    // display label, and a dash if both are blank.
    if (user.empty() && pendingEntry) {
        user = WT::Trim(pendingEntry->Username);
        if (user.empty()) user = WT::Trim(pendingEntry->GetDisplayLabel());
    }
    WT::SetForeign(userIdText.Get(), user.empty() ? std::string(WT::Dash) : user);
    WT::SetForeign(instagramText.Get(), orDash(p.InstagramUsername));
    WT::Set(ageText.Get(), WT::PositiveOrDash(p.Age));
    WT::Set(levelText.Get(), std::to_string(p.Match3Level));
    WT::Set(match3GenText.Get(), std::to_string(p.Match3Level));
    WT::Set(scoreText.Get(), WT::N0(p.Score));
    WT::Set(rankText.Get(), WT::PositiveOrDash(p.Rank));
    std::string groups;
    for (const std::string& g : p.Groups) {
        // The separator goes before each name but the first, so "A" and "B" give "A, B" with
        // nothing trailing.
        if (!groups.empty()) groups += ", ";
        groups += g;
    }
    WT::SetForeign(groupsText.Get(), groups.empty() ? std::string(NoGroupsText) : groups);
    WT::Set(lastSeenText.Get(), Server::LastSeenFormatter::FormatUnixSeconds(p.LastSeenUnix));
}

// Looks up the relationship and turns it into a caption and a clickable or greyed button. Without
// a usable chat service the button stays visible but disabled, with the reason as its caption.
Task<void> PublicProfileMenu::RefreshAddFriendButtonAsync(Ref<PublicProfileMenu> self, std::string userId,
                                                          std::uint32_t g) {
    if (!self->addFriendBtn) co_return;
    if (WT::Trim(userId).empty()) {
        self->addFriendBtn->sceneObject().SetActive(false);
        co_return;
    }
    IChatApplicationService* chat = self->chatService;
    if (!chat || !chat->IsAvailable()) {
        self->SetAddFriendButtonState(false, ChatUiStrings::NotConnected());
        co_return;
    }
    // Numbers the lookups separately from the profile loads. An answer is applied when it belongs
    // to both the current load and the latest lookup.
    const std::uint32_t f = ++self->friendStateVersion;
    std::optional<ChatFriendState> state;
    try {
        auto lookup = chat->GetFriendRelationshipAsync(userId);
        state = co_await lookup;
    } catch (const std::exception&) {
        // A failed lookup is treated like "no relationship known", so the player can still try to
        // add; AddFriendAsync asks again on the tap.
        state.reset();
    }
    if (!self || self->loadVersion != g || self->friendStateVersion != f) co_return;
    self->ApplyAddFriendButtonState(state);
}

// The button stays clickable where a tap can achieve something: no known relationship, or a
// received invite, which the tap accepts. A blocked player gets the plain caption on a disabled
// button.
void PublicProfileMenu::ApplyAddFriendButtonState(std::optional<ChatFriendState> state) {
    if (!state) return SetAddFriendButtonState(true, ChatUiStrings::AddFriend());
    switch (*state) {
        case ChatFriendState::Mutual:
            return SetAddFriendButtonState(false, ChatUiStrings::AlreadyFriends());
        case ChatFriendState::InviteSent:
            return SetAddFriendButtonState(false, ChatUiStrings::FriendRequestSent());
        case ChatFriendState::InviteReceived:
            return SetAddFriendButtonState(true, ChatUiStrings::AcceptRequest());
        case ChatFriendState::Blocked:
            return SetAddFriendButtonState(false, ChatUiStrings::AddFriend());
    }
    // Reached by a state value outside the cases above, which is treated like no relationship.
    SetAddFriendButtonState(true, ChatUiStrings::AddFriend());
}

// Also makes the button visible again. An empty label keeps the present caption.
void PublicProfileMenu::SetAddFriendButtonState(bool interactable, const std::string& label) {
    if (auto* b = addFriendBtn.Get()) {
        b->sceneObject().SetActive(true);
        b->SetInteractable(interactable);
    }
    if (!label.empty()) WT::Set(addFriendBtnLabel.Get(), label);
}

// An empty message leaves the present text. The line is shared with load errors, so the next
// SetUiState replaces it.
void PublicProfileMenu::ShowAddFriendStatus(const std::string& message) {
    if (!message.empty()) WT::Set(statusText.Get(), message);
}

void PublicProfileMenu::OnAddFriendBtnClicked() {
    if (!loadedProfile || WT::Trim(loadedProfile->UserId).empty()) return;
    if (!chatService || !chatService->IsAvailable()) {
        ShowAddFriendStatus(ChatUiStrings::NotConnected());
        // Stays clickable, unlike in RefreshAddFriendButtonAsync, so the player can tap again once
        // chat is connected.
        SetAddFriendButtonState(true, ChatUiStrings::AddFriend());
        return;
    }
    // Disabled before the request starts, so a second tap cannot send another. AddFriendAsync
    // decides afterwards whether it opens again.
    if (auto* b = addFriendBtn.Get()) b->SetInteractable(false);
    AddFriendAsync(Ref<PublicProfileMenu>(this), chatService, loadedProfile->UserId);
}

// Reads the relationship afresh instead of going by the caption, since it may have changed while
// the page was open. A received invite is accepted; other states, including an empty answer, send
// a request.
Task<void> PublicProfileMenu::AddFriendAsync(Ref<PublicProfileMenu> self, IChatApplicationService* chat,
                                             std::string userId) {
    bool failed = false;
    ChatServiceResult result;
    bool accepted = false;
    try {
        auto lookup = chat->GetFriendRelationshipAsync(userId);
        const std::optional<ChatFriendState> state = co_await lookup;
        accepted = state == ChatFriendState::InviteReceived;
        auto call = accepted ? chat->AcceptFriendRequestAsync(userId) : chat->SendFriendRequestAsync(userId);
        result = co_await call;
    } catch (const std::exception&) {
        failed = true;
    }
    // Reached after success and failure alike, so one test for a destroyed window covers the three
    // outcomes below.
    if (!self) co_return;
    if (failed) {
        self->ShowAddFriendStatus(ChatUiStrings::SearchError());
        self->SetAddFriendButtonState(true, ChatUiStrings::AddFriend());
    } else if (result.Success) {
        const std::string message =
            accepted ? ChatUiStrings::RequestAccepted() : ChatUiStrings::FriendRequestSent();
        self->ShowAddFriendStatus(message);
        // After success the button keeps the outcome as its caption and stays disabled; the two
        // failing outcomes enable it again for another try.
        self->SetAddFriendButtonState(false, message);
    } else {
        self->ShowAddFriendStatus(result.ErrorMessage);
        self->SetAddFriendButtonState(true, ChatUiStrings::AddFriend());
    }
}

void PublicProfileMenu::RemapRefs(const RefRemapper& r) {
    Window::RemapRefs(r);
    r.Remap(closeBtn);
    r.Remap(retryBtn);
    r.Remap(addFriendBtn);
    r.Remap(addFriendBtnLabel);
    r.Remap(displayNameText);
    r.Remap(userIdText);
    r.Remap(instagramText);
    r.Remap(ageText);
    r.Remap(levelText);
    r.Remap(match3GenText);
    r.Remap(scoreText);
    r.Remap(rankText);
    r.Remap(groupsText);
    r.Remap(lastSeenText);
    r.Remap(statusText);
    r.Remap(loadingPanel);
    r.Remap(contentPanel);
}

// Wires the visible parts but not the profile or chat service, which whoever uses the window
// supplies. Status, add-friend and retry sit on the panel itself, because an error hides the
// content while the message and retry button must remain.
PublicProfileMenu& PublicProfileMenu::Build(SceneObject& root) {
    RectTransform* panel = nullptr;
    SceneObject& o = WindowRoot(root, "PublicProfileMenu", panel);
    SceneObject& p = panel->sceneObject();
    Text(p, "Title", {0, -60}, 36).SetText("پروفایل بازیکن");
    Button& close = CloseButton(p);
    SceneObject& loading = StatePanel(p, "LoadingPanel");
    Text(loading, "Text", {0, -500}, 28).SetText("…");
    SceneObject& content = StatePanel(p, "ContentPanel");
    TextLabel& name = Text(content, "DisplayNameText", {0, -180}, 32);
    TextLabel& user = Text(content, "UserIdText", {0, -240});
    TextLabel& insta = Text(content, "InstagramText", {0, -300});
    TextLabel& age = Text(content, "AgeText", {0, -360});
    TextLabel& level = Text(content, "LevelText", {0, -420});
    TextLabel& gen = Text(content, "Match3GenText", {0, -480});
    TextLabel& score = Text(content, "ScoreText", {0, -540});
    TextLabel& rank = Text(content, "RankText", {0, -600});
    TextLabel& groups = Text(content, "GroupsText", {0, -660});
    TextLabel& seen = Text(content, "LastSeenText", {0, -720});
    TextLabel& status = Text(p, "StatusText", {0, -800}, 24);
    status.SetRichText(false);
    status.SetDirection(TextDirection::RightToLeft);
    // Receives the caption object from TextButton; the menu needs it because the caption changes
    // with the friend state.
    TextLabel* friendLabel = nullptr;
    Button& add = TextButton(p, "AddFriendBtn", ChatUiStrings::AddFriend(), {0.5f, 0}, {360, 90}, {0, 200},
                             &friendLabel);
    Button& retry = TextButton(p, "RetryBtn", "دوباره", {0.5f, 0}, {240, 90}, {0, 90});

    auto& menu = o.AddComponent<PublicProfileMenu>();
    menu.closeBtn = &close;
    menu.retryBtn = &retry;
    menu.addFriendBtn = &add;
    menu.addFriendBtnLabel = friendLabel;
    menu.displayNameText = &name;
    menu.userIdText = &user;
    menu.instagramText = &insta;
    menu.ageText = &age;
    menu.levelText = &level;
    menu.match3GenText = &gen;
    menu.scoreText = &score;
    menu.rankText = &rank;
    menu.groupsText = &groups;
    menu.lastSeenText = &seen;
    menu.statusText = &status;
    menu.loadingPanel = &loading;
    menu.contentPanel = &content;
    return menu;
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
