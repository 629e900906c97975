/*
 * Runs the leaderboard window: it picks a board for the chosen tab, loads pages of entries through
 * a NakamaLeaderboardService and turns them into rows cloned from a template. Build makes the main
 * tree, Init and OnEnable complete the optional parts and hook the buttons, and Open starts on the
 * global tab. A tab change goes through SelectTab and then ResetAndLoadInitial, which starts a
 * coroutine. Loads carry the refreshVersion they started with, and raising that number makes older
 * ones drop their results when they resume. The player's own entry sits in the list for high ranks
 * and in a pinned row for lower ones.
 */
#include "home_ui/windows/leaderboard_menu.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "core/startup/startup_art.h"
#include "home_ui/windows/window_text.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/layout.h"
#include "platform/ui/scroll_rect.h"
#include "platform/util/diag.h"
#include "server/leaderboards/leaderboard_constants.h"
#include "server/hub/nakama_controller.h"
#include "server/player_profiles/player_avatars.h"
#include "core/ui/palette.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

using namespace Platform;
using namespace Platform::UI;
namespace Palette = Core::Modules::GUI::Palette;
using Server::LeaderboardConstants;
using Server::LeaderboardEntry;
using Server::NakamaLeaderboardService;
namespace WT = WindowText;

namespace {

std::string Lower(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // plain char can yield for non-ASCII bytes. Folding is byte by byte, so it suits ids and not
    // general UTF-8 text.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
    // The length test comes first, so strings of different sizes are rejected without making two
    // lowered copies.
    return a.size() == b.size() && Lower(a) == Lower(b);
}

// Uses one point as both anchors and pivot, so pos is the distance from that point of the parent
// to the same point of the child. With anchor {1, 1} and pos {-20, -20}, the child's top right
// corner lies 20 units in from the parent's top right corner.
RectTransform& PivotNode(SceneObject& parent, const char* name, Vector2 anchor, Vector2 size, Vector2 pos) {
    RectTransform& rt = EnsureRectTransform(parent.CreateChild(name));
    rt.SetAnchors(anchor, anchor);
    rt.SetPivot(anchor);
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(pos);
    return rt;
}

TextLabel& StretchedLabel(SceneObject& parent, const char* name, const std::string& text, float size,
                          Color color) {
    RectTransform& rt = EnsureRectTransform(parent.CreateChild(name));
    rt.Stretch();
    auto& label = rt.sceneObject().AddComponent<TextLabel>();
    label.SetText(text);
    label.SetFontSize(size);
    label.SetColor(color);
    label.SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
    // The label covers its whole parent, so it must not take touches meant for the button graphic
    // beneath it.
    label.raycastTarget = false;
    return label;
}

// A built tab or "More" button: 180 × 40 with a stretched white label.
Button& BuiltButton(SceneObject& parent, const char* name, const std::string& text) {
    RectTransform& rt = EnsureRectTransform(parent.CreateChild(name));
    rt.SetSizeDelta({180, 40});
    auto& img = rt.sceneObject().AddComponent<UI::Image>();
    img.SetColor(Palette::Teal);
    // The size is given twice: the size delta serves a parent without a layout group, and the
    // preferred size serves a bar that lays out its children.
    auto& element = rt.sceneObject().AddComponent<LayoutElement>();
    element.SetPreferredWidth(180);
    element.SetPreferredHeight(40);
    auto& b = rt.sceneObject().AddComponent<Button>();
    b.SetTargetGraphic(&img);
    StretchedLabel(rt.sceneObject(), "Label", text, 22, Color::White());
    return b;
}

TextLabel* LabelOf(Button* button) {
    // Passing true includes inactive children, so a caption is found even while its button is
    // hidden. A null button gives a null label, which callers test for.
    return button ? button->sceneObject().GetComponentInChildren<TextLabel>(true) : nullptr;
}

}  // namespace

// ---- LeaderboardRowUI ----

void LeaderboardRowUI::SetData(const std::string& rankText, const std::string& nameText,
                               const std::string& scoreText) {
    WT::Set(rank.Get(), rankText);
    WT::SetForeign(playerName.Get(), nameText);
    WT::Set(score.Get(), scoreText);
}

// Finds or builds the avatar picture on first use and remembers it in avatarImage. Later calls
// return at the first line, so a row never gets a second picture from here.
UI::Image* LeaderboardRowUI::EnsureAvatarImage() {
    if (avatarImage) return avatarImage.Get();
    if (SceneObject* found = sceneObject().FindChild("Avatar"))
        if (auto* image = found->GetComponent<UI::Image>()) return (avatarImage = image).Get();
    RectTransform& rt = EnsureRectTransform(sceneObject().CreateChild("Avatar"));
    // First among the siblings means leftmost in the row's horizontal layout, ahead of the badge
    // and the text cells.
    rt.sceneObject().SetAsFirstSibling();
    rt.SetSizeDelta({48, 48});
    auto& element = rt.sceneObject().AddComponent<LayoutElement>();
    element.SetPreferredWidth(48);
    element.SetPreferredHeight(48);
    // Minimum equals preferred, so the layout cannot squeeze the picture below 48 when a row is
    // short of width.
    element.SetMinWidth(48);
    element.SetMinHeight(48);
    auto& image = rt.sceneObject().AddComponent<UI::Image>();
    image.raycastTarget = false;
    avatarImage = &image;
    return &image;
}

void LeaderboardRowUI::SetAvatar(std::int32_t avatarId) {
    UI::Image* image = EnsureAvatarImage();
    auto sprite = Server::PlayerAvatarService::GetAvatarSprite(avatarId);
    if (!sprite) {
        // Without a sprite the picture is switched off, so it shows neither an empty box nor the
        // avatar set before. The success path has to switch it on again.
        image->SetEnabled(false);
        return;
    }
    image->SetEnabled(true);
    image->SetSprite(std::move(sprite));
    image->SetPreserveAspect(true);
}

void LeaderboardRowUI::SetBackgroundColor(Color color) {
    if (auto* image = backgroundImage.Get()) image->SetColor(color);
}

void LeaderboardRowUI::SetBagSprite(int index) {
    auto* image = bagImage.Get();
    // An index outside bags leaves the picture as it was. With the three medals that Build loads,
    // 0 to 2 are accepted, and -1 or 3 does nothing.
    if (!image || index < 0 || index >= static_cast<int>(bags.size())) return;
    image->SetSprite(bags[static_cast<std::size_t>(index)]);
    image->SetEnabled(true);
}

// A Ref field added to the row for one of its parts belongs in this list too, next to the base
// class call.
void LeaderboardRowUI::RemapRefs(const RefRemapper& r) {
    Component::RemapRefs(r);
    r.Remap(backgroundImage);
    r.Remap(bagImage);
    r.Remap(avatarImage);
    r.Remap(playerName);
    r.Remap(score);
    r.Remap(rank);
}

// ---- LeaderBoardMenu: set-up ----

void LeaderBoardMenu::Init() {
    Window::Init();
    EnsureOptionalParts();
    // A service already chosen by SelectTab is kept; this one only makes sure that
    // leaderboardService is never null after Init.
    if (!leaderboardService)
        leaderboardService = std::make_shared<NakamaLeaderboardService>(activeLeaderboardId);
    EnsureRectTransform(sceneObject()).Stretch();
}

void LeaderBoardMenu::Open() {
    Window::Open();
    // Every opening returns to the global tab, whatever was shown before. The tab must be selected
    // before the load starts, because the load reads activeTab and leaderboardService from the
    // window.
    SelectTab(LeaderboardTab::Global);
    ResetAndLoadInitial();
}

void LeaderBoardMenu::OnEnable() {
    Window::OnEnable();
    // The tab buttons must exist before the hooks below are made, since a null button is skipped
    // and would then stay without a handler.
    EnsureTabButtons();
    // Dropping the old subscriptions first keeps a repeated enable from running each handler twice
    // per click.
    _hooks.DisconnectAll();
    auto hook = [this](Button* b, auto fn) {
        if (b) _hooks.Add(b->onClick.Subscribe(fn));
    };
    hook(closeBtn.Get(), [this] { OnCloseBtnClicked(); });
    hook(refreshBtn.Get(), [this] { OnRefreshBtnClicked(); });
    hook(globalTabBtn.Get(), [this] { OnGlobalTabClicked(); });
    hook(seasonTabBtn.Get(), [this] { OnSeasonTabClicked(); });
    hook(multiplayerTabBtn.Get(), [this] { OnMultiplayerTabClicked(); });
    hook(multiplayerGlobalTabBtn.Get(), [this] { OnMultiplayerGlobalTabClicked(); });
    hook(moreBtn.Get(), [this] { OnMoreBtnClicked(); });
}

void LeaderBoardMenu::OnDisable() {
    _hooks.DisconnectAll();
    // Loads still waiting for the server become stale here, so they do not write into a disabled
    // window when they resume.
    ++refreshVersion;
    Window::OnDisable();
}

void LeaderBoardMenu::EnsureOptionalParts() {
    EnsureStatusText();
    EnsureTabButtons();
    EnsureMoreButton();
    EnsurePinnedContainer();
}

// Finds the node under which optional parts are placed. Without a child named Panel it climbs
// three levels from the list: in the tree that Build makes, Content leads to Viewport, then
// Scroll, then Panel. The result is null if that chain is too short, and callers then build
// nothing. With no list either, the window itself serves.
SceneObject* LeaderBoardMenu::PanelRoot() {
    if (SceneObject* panel = sceneObject().FindChild("Panel")) return panel;
    if (auto* list = leaderboardContainer.Get()) {
        SceneObject* parent = list->sceneObject().parent();
        SceneObject* grand = parent ? parent->parent() : nullptr;
        return grand ? grand->parent() : nullptr;
    }
    return &sceneObject();
}

void LeaderBoardMenu::EnsureStatusText() {
    // The same pattern is used for the other optional parts: keep a part that is already set,
    // otherwise adopt one found by name, and build one only as the last resort. That makes
    // repeated calls harmless.
    if (statusText) return;
    SceneObject* found = sceneObject().FindChild("Panel/StatusText");
    if (!found) found = sceneObject().FindChild("StatusText");
    if (found)
        if (auto* label = found->GetComponent<TextLabel>()) {
            statusText = label;
            return;
        }
    SceneObject* panel = PanelRoot();
    if (!panel) return;
    // The label's top edge is 165 below the panel's top. A built tab bar starts at 120 and is 44
    // high, so it ends at 164, just above the label.
    RectTransform& rt = PivotNode(*panel, "StatusText", {0.5f, 1}, {400, 28}, {0, -165});
    auto& label = rt.sceneObject().AddComponent<TextLabel>();
    label.SetFontSize(18);
    label.SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
    label.SetColor({0.4f, 0.4f, 0.4f, 1});
    label.raycastTarget = false;
    // Starts hidden; SetStatus turns it on together with the text.
    rt.sceneObject().SetActive(false);
    statusText = &label;
}

void LeaderBoardMenu::EnsureTabButtons() {
    // Runs from both Init and OnEnable, so the usual case is that all four tabs exist and just the
    // captions need setting again.
    if (globalTabBtn && seasonTabBtn && multiplayerTabBtn && multiplayerGlobalTabBtn) {
        RelabelOnlineTabs();
        return;
    }
    SceneObject* panel = PanelRoot();
    if (!panel) return;
    SceneObject* bar = panel->FindChild("TabBar");
    if (!bar) {
        RectTransform& rt = PivotNode(*panel, "TabBar", {0.5f, 1}, {420, 44}, {0, -120});
        auto& layout = rt.sceneObject().AddComponent<HorizontalLayoutGroup>();
        layout.spacing = 8;
        layout.childAlignment = TextAnchor::MiddleCenter;
        bar = &rt.sceneObject();
    }
    auto find = [&](Ref<Button>& slot, const char* name) {
        // A slot that is already filled wins over a button found by name.
        if (slot) return;
        if (SceneObject* o = bar->FindChild(name))
            if (auto* b = o->GetComponent<Button>()) slot = b;
    };
    find(globalTabBtn, "GlobalBtn");
    find(seasonTabBtn, "SeasonBtn");
    find(multiplayerTabBtn, "MultiplayerBtn");
    find(multiplayerGlobalTabBtn, "MultiplayerGlobalBtn");
    // The plain tabs come before the online ones because each online tab is cloned from a tab that
    // must already exist.
    if (!globalTabBtn) globalTabBtn = &BuiltButton(*bar, "GlobalBtn", "Global");
    if (!seasonTabBtn) seasonTabBtn = &BuiltButton(*bar, "SeasonBtn", "Season");
    // The online tabs are copies of the one before, each with a click event of its own.
    auto cloneOf = [&](Button& model, const char* name) -> Button& {
        SceneObject& copy = Instantiate(model.sceneObject(), bar);
        copy.SetName(name);
        auto* b = copy.GetComponent<Button>();
        // A model without a Button on its root gives a copy without one, so a plain built button
        // takes the slot instead.
        if (!b) b = &BuiltButton(*bar, name, "");
        // Clearing stops the copy from reacting with the handlers of the tab it was made from.
        // OnEnable adds its own handler later.
        b->onClick.Clear();
        return *b;
    };
    if (!multiplayerTabBtn) multiplayerTabBtn = &cloneOf(*seasonTabBtn, "MultiplayerBtn");
    if (!multiplayerGlobalTabBtn)
        multiplayerGlobalTabBtn = &cloneOf(*multiplayerTabBtn, "MultiplayerGlobalBtn");
    if (auto* layout = bar->GetComponent<HorizontalLayoutGroup>()) {
        layout->childControlWidth = true;
        layout->childForceExpandWidth = true;
    }
    for (Button* b :
         {globalTabBtn.Get(), seasonTabBtn.Get(), multiplayerTabBtn.Get(), multiplayerGlobalTabBtn.Get()}) {
        auto* element = b->GetComponent<LayoutElement>();
        // Tabs adopted from a scene may lack a layout element, so one is added before the common
        // widths are set.
        if (!element) element = &b->sceneObject().AddComponent<LayoutElement>();
        element->SetMinWidth(70);
        // Four tabs at 110 with three gaps of 8 want 464, more than the 420 of a built bar. The
        // layout may therefore shrink them toward 70: 420 less 24 leaves 396, or 99 for each tab.
        element->SetPreferredWidth(110);
        element->SetFlexibleWidth(1);
    }
    RelabelOnlineTabs();
}

// Gives the two online tabs their own captions. It is needed after cloning, because a copy still
// shows the text of its model.
void LeaderBoardMenu::RelabelOnlineTabs() {
    auto relabel = [](Button* b, const char* text) {
        if (TextLabel* label = LabelOf(b)) {
            label->SetText(text);
            label->SetAutoSize(true);
            // The Persian captions are longer than the built English ones, so the font may shrink
            // to 14 to fit a narrow tab.
            label->SetAutoSizeRange(14, 24);
            label->SetDirection(TextDirection::RightToLeft);
        }
    };
    relabel(multiplayerTabBtn.Get(), "فصلی آنلاین");
    relabel(multiplayerGlobalTabBtn.Get(), "کلی آنلاین");
}

void LeaderBoardMenu::EnsureMoreButton() {
    if (moreBtn) return;
    if (SceneObject* found = sceneObject().FindChild("Panel/MoreBtn"))
        if (auto* b = found->GetComponent<Button>()) {
            moreBtn = b;
            return;
        }
    SceneObject* panel = PanelRoot();
    if (!panel) return;
    Button& b = BuiltButton(*panel, "MoreBtn", "More");
    auto& rt = *b.GetComponent<RectTransform>();
    rt.SetAnchors({0.5f, 0}, {0.5f, 0});
    rt.SetPivot({0.5f, 0});
    // Replaces the 180 × 40 that BuiltButton sets. The panel position is given here too, as this
    // button stands alone and not in the tab bar.
    rt.SetSizeDelta({160, 44});
    rt.SetAnchoredPosition({0, 120});
    // Stays hidden until a finished load knows whether there is another page.
    b.sceneObject().SetActive(false);
    moreBtn = &b;
}

void LeaderBoardMenu::EnsurePinnedContainer() {
    if (pinnedPlayerContainer) return;
    if (SceneObject* found = sceneObject().FindChild("Panel/PinnedPlayerArea")) {
        pinnedPlayerContainer = &EnsureRectTransform(*found);
        return;
    }
    SceneObject* panel = PanelRoot();
    if (!panel) return;
    RectTransform& rt = PivotNode(*panel, "PinnedPlayerArea", {0.5f, 0}, {873, 72}, {0, 52});
    // Hidden until UpdatePinnedPlayerPanel has a row to put in it.
    rt.sceneObject().SetActive(false);
    pinnedPlayerContainer = &rt;
}

// ---- tabs ----

void LeaderBoardMenu::SelectTab(LeaderboardTab tab) {
    switch (tab) {
        case LeaderboardTab::Global:
            activeLeaderboardId = std::string(LeaderboardConstants::DefaultLeaderboardId);
            break;
        case LeaderboardTab::Season:
            activeLeaderboardId = LeaderboardConstants::GetCurrentSeasonLeaderboardId();
            break;
        case LeaderboardTab::Multiplayer:
            activeLeaderboardId = LeaderboardConstants::GetCurrentSeasonMultiplayerLeaderboardId();
            break;
        case LeaderboardTab::MultiplayerGlobal:
            activeLeaderboardId = std::string(LeaderboardConstants::MultiplayerLeaderboardId);
            break;
    }
    // The old service is replaced, not changed. A load that is still waiting holds its own shared
    // pointer, so the object it uses stays alive.
    leaderboardService = std::make_shared<NakamaLeaderboardService>(activeLeaderboardId);
    UpdateTabVisuals(tab);
}

void LeaderBoardMenu::UpdateTabVisuals(LeaderboardTab tab) {
    // More than a visual matter: the initial load reads activeTab to decide whether an online
    // board has to be looked up first.
    activeTab = tab;
    const std::pair<Button*, LeaderboardTab> tabs[] = {
        {globalTabBtn.Get(), LeaderboardTab::Global},
        {seasonTabBtn.Get(), LeaderboardTab::Season},
        {multiplayerTabBtn.Get(), LeaderboardTab::Multiplayer},
        {multiplayerGlobalTabBtn.Get(), LeaderboardTab::MultiplayerGlobal}};
    for (auto& [button, which] : tabs)
        if (TextLabel* label = LabelOf(button)) label->SetBold(which == tab);
}

void LeaderBoardMenu::OnGlobalTabClicked() {
    // A click on the board already shown is ignored, which spares a reload and keeps the pages
    // loaded so far.
    if (activeLeaderboardId == LeaderboardConstants::DefaultLeaderboardId) return;
    SelectTab(LeaderboardTab::Global);
    ResetAndLoadInitial();
}

void LeaderBoardMenu::OnSeasonTabClicked() {
    if (activeLeaderboardId == LeaderboardConstants::GetCurrentSeasonLeaderboardId()) return;
    SelectTab(LeaderboardTab::Season);
    ResetAndLoadInitial();
}

void LeaderBoardMenu::OnMultiplayerTabClicked() {
    if (activeLeaderboardId == LeaderboardConstants::GetCurrentSeasonMultiplayerLeaderboardId()) return;
    SelectTab(LeaderboardTab::Multiplayer);
    ResetAndLoadInitial();
}

void LeaderBoardMenu::OnMultiplayerGlobalTabClicked() {
    // Compares the tab and not the id, because a load may replace activeLeaderboardId with the
    // board id that the server lookup returned.
    if (activeTab == LeaderboardTab::MultiplayerGlobal) return;
    SelectTab(LeaderboardTab::MultiplayerGlobal);
    ResetAndLoadInitial();
}

// ---- loads ----

void LeaderBoardMenu::ResetAndLoadInitial() {
    nextCursor.reset();
    ++refreshVersion;
    hasMore = false;
    // If these ids were kept, players seen before the reset would be taken for duplicates and left
    // out of the new list.
    loadedUserIds.clear();
    LoadInitialPageAsync(Ref<LeaderBoardMenu>(this), refreshVersion);
}

void LeaderBoardMenu::OnMoreBtnClicked() {
    // Passes the current version without raising it. The extra page belongs to the list on screen
    // and is dropped if a tab change or refresh comes in between.
    LoadMorePageAsync(Ref<LeaderBoardMenu>(this), refreshVersion);
}

void LeaderBoardMenu::SetStatus(std::string_view text) {
    if (auto* label = statusText.Get()) {
        label->SetText(std::string(text));
        label->sceneObject().SetActive(true);
    }
}

void LeaderBoardMenu::HideStatus() {
    if (auto* label = statusText.Get()) label->sceneObject().SetActive(false);
}

void LeaderBoardMenu::ShowMore(bool shown) {
    if (auto* b = moreBtn.Get()) b->sceneObject().SetActive(shown);
}

void LeaderBoardMenu::SetMoreInteractable(bool on) {
    if (auto* b = moreBtn.Get()) b->SetInteractable(on);
}

void LeaderBoardMenu::ClearList() {
    for (auto& row : rows)
        if (auto* r = row.Get()) {
            // Hiding the row before Destroy takes it off the screen and out of the layout at once,
            // without relying on when the object is really removed.
            r->sceneObject().SetActive(false);
            Destroy(r->sceneObject());
        }
    rows.clear();
    if (auto* list = leaderboardContainer.Get()) {
        SceneObject& o = list->sceneObject();
        // The second pass catches children that rows does not know of, such as samples placed in
        // the container by a scene.
        for (std::size_t i = 0; i < o.childCount(); ++i) {
            SceneObject& child = o.GetChild(i);
            // The template may itself be a child of the list. It has to survive, because TryAddRow
            // clones it for later rows.
            if (rowTemplate && &child == &rowTemplate->sceneObject()) continue;
            child.SetActive(false);
            Destroy(child);
        }
    }
}

void LeaderBoardMenu::ClearPinned() {
    if (auto* row = pinnedRow.Get()) {
        row->sceneObject().SetActive(false);
        Destroy(row->sceneObject());
    }
    // The ref is reset even if the row was already gone, so nothing later takes an old row for the
    // current one.
    pinnedRow = nullptr;
    if (auto* area = pinnedPlayerContainer.Get()) {
        SceneObject& o = area->sceneObject();
        for (std::size_t i = 0; i < o.childCount(); ++i) {
            o.GetChild(i).SetActive(false);
            Destroy(o.GetChild(i));
        }
    }
}

// Gives true at once when the hub is connected and has a session. Otherwise the result is that of
// a fresh connection attempt, and without a hub it is false.
Task<bool> LeaderBoardMenu::TryEnsureSessionAsync() {
    auto* hub = Quillmoor::Nakama::NakamaController::Instance();
    if (!hub) co_return false;
    if (hub->IsConnected() && hub->Session()) co_return true;
    auto connect = hub->ConnectLocalAsync();
    co_return co_await connect;
}

// Returns the signed-in user's id, or an empty string when the cloud is not to be used or no
// session can be had. Callers treat empty as not connected.
Task<std::string> LeaderBoardMenu::ResolveCurrentUserIdAsync() {
    if (!Quillmoor::Nakama::NakamaController::ShouldAttemptNakamaCloud()) co_return std::string();
    auto sessionUser = [] {
        auto* hub = Quillmoor::Nakama::NakamaController::Instance();
        return hub && hub->Session() ? hub->Session()->UserId() : std::string();
    };
    // An existing session answers without any waiting. Otherwise a connection is tried and the
    // session is read again; the attempt's own result is not needed, since a failure shows as an
    // empty id.
    if (std::string id = sessionUser(); !id.empty()) co_return id;
    auto ensure = TryEnsureSessionAsync();
    co_await ensure;
    co_return sessionUser();
}

// Fills the window from nothing: resets the view, finds the user, settles the board, then fetches
// the first page and the player's own rank. After each wait it checks that the window still exists
// and that g is still current, and ends quietly if not.
Task<void> LeaderBoardMenu::LoadInitialPageAsync(Ref<LeaderBoardMenu> self, std::uint32_t g) {
    {
        // The plain reference lives only in this block, before the first wait. Later steps go
        // through self, because the window may be destroyed while the coroutine is suspended.
        LeaderBoardMenu& w = *self;
        if (auto* b = w.refreshBtn.Get()) b->SetInteractable(false);
        w.SetMoreInteractable(false);
        w.ClearList();
        w.ClearPinned();
        WT::Set(w.playerRankText.Get(), std::string(WT::Dash));
        WT::Set(w.playerScoreText.Get(), std::string(WT::Dash));
        w.SetStatus(LoadingText);
    }
    try {
        if (!Quillmoor::Nakama::NakamaController::ShouldAttemptNakamaCloud()) {
            self->SetStatus(OfflineText);
            self->ShowMore(false);
        } else {
            auto idTask = ResolveCurrentUserIdAsync();
            const std::string userId = co_await idTask;
            // The null test must come first, as IsCurrent is called on the window itself.
            // Returning here also skips the button reset at the end, which then belongs to the
            // newer load.
            if (!self || !self->IsCurrent(g)) co_return;
            if (userId.empty()) {
                self->SetStatus(NotConnectedText);
                self->ShowMore(false);
            } else {
                const LeaderboardTab tab = self->activeTab;
                if (tab == LeaderboardTab::Multiplayer || tab == LeaderboardTab::MultiplayerGlobal) {
                    // Copying the shared pointer keeps the service alive during the wait, even if
                    // a tab click replaces the member meanwhile.
                    auto service = self->leaderboardService;
                    auto lookup = service->ResolveMultiplayerBoardAsync(tab == LeaderboardTab::Multiplayer);
                    const std::string boardId = co_await lookup;
                    if (!self || !self->IsCurrent(g)) co_return;
                    // Only an online board may be shown under the online tabs.
                    if (boardId.rfind(LeaderboardConstants::MultiplayerLeaderboardId, 0) != 0)
                        throw Server::LeaderboardError(
                            std::string(NakamaLeaderboardService::InvalidMultiplayerIdText));
                    // Stores the board that was really found, so that id and service agree and the
                    // More button continues on the same board.
                    self->activeLeaderboardId = boardId;
                    self->leaderboardService = std::make_shared<NakamaLeaderboardService>(boardId);
                } else if (tab == LeaderboardTab::Season) {
                    // The season id is worked out again for each load, so a window left open
                    // across a season change moves to the new board.
                    self->activeLeaderboardId = LeaderboardConstants::GetCurrentSeasonLeaderboardId();
                    self->leaderboardService =
                        std::make_shared<NakamaLeaderboardService>(self->activeLeaderboardId);
                }
                auto service = self->leaderboardService;
                auto pageTask = service->GetLeaderboardPage(FirstPageLimit, std::string());
                const Server::LeaderboardPageResult page = co_await pageTask;
                if (!self || !self->IsCurrent(g)) co_return;
                // Rows appear before the own rank is requested, so the player sees the list while
                // the second request is still running.
                self->ApplyPageResult(&page, userId);
                auto rankTask = service->GetPlayerRank(userId);
                std::optional<LeaderboardEntry> own = co_await rankTask;
                if (!self || !self->IsCurrent(g)) co_return;
                self->playerEntry = std::move(own);
                self->UpdatePinnedPlayerPanel(self->playerEntry);
                self->ShowMore(self->hasMore);
                // The text depends on the rows created, not on the entries received. If the page
                // held nobody but the player and that entry was skipped, rows is empty and
                // playerEntry picks the text for that case.
                if (!self->rows.empty())
                    self->HideStatus();
                else
                    self->SetStatus(self->playerEntry ? OnlyOwnText : EmptyText);
            }
        }
    } catch (const std::exception& e) {
        // A stale load fails silently, since its message would cover the status of the newer one.
        // Rows already added stay in place if only the rank request failed.
        if (self && self->IsCurrent(g)) {
            Diag::Warn("LeaderBoardMenu", std::string("load failed: ") + e.what());
            self->SetStatus(FailedText);
            self->ShowMore(false);
        }
    }
    // Reached after success, after a failure and in the offline case, so the player can try again
    // by refreshing.
    if (self && self->IsCurrent(g)) {
        if (auto* b = self->refreshBtn.Get()) b->SetInteractable(true);
        self->SetMoreInteractable(self->hasMore);
    }
}

// Adds the next page to the rows already shown. It leaves status text, own rank and pinned row
// alone.
Task<void> LeaderBoardMenu::LoadMorePageAsync(Ref<LeaderBoardMenu> self, std::uint32_t g) {
    // A missing or blank cursor ends paging even when hasMore is set, because a request with an
    // empty cursor is how the first page is fetched.
    if (!self->hasMore || !self->nextCursor || WT::Trim(*self->nextCursor).empty()) {
        self->ShowMore(false);
        co_return;
    }
    // Disabled during the request, so a second click cannot ask for the same cursor again.
    self->SetMoreInteractable(false);
    try {
        auto idTask = ResolveCurrentUserIdAsync();
        const std::string userId = co_await idTask;
        if (!self || !self->IsCurrent(g) || userId.empty()) co_return;
        auto service = self->leaderboardService;
        auto pageTask = service->GetLeaderboardPage(MorePageLimit, *self->nextCursor);
        const Server::LeaderboardPageResult page = co_await pageTask;
        if (!self || !self->IsCurrent(g)) co_return;
        self->ApplyPageResult(&page, userId);
        self->ShowMore(self->hasMore);
    } catch (const std::exception&) {
        // A failed next page leaves the list as it was.
    }
    if (self && self->IsCurrent(g)) self->SetMoreInteractable(self->hasMore);
}

// Takes over the paging state and appends a row for each usable entry. The cursor moves on even if
// entries are skipped, so the next request does not return to this page.
void LeaderBoardMenu::ApplyPageResult(const Server::LeaderboardPageResult* page,
                                      const std::string& currentUserId) {
    if (!page) return;
    nextCursor = page->NextCursor;
    hasMore = page->HasMore;
    auto* list = leaderboardContainer.Get();
    for (const LeaderboardEntry& entry : page->Entries) {
        if (WT::Trim(entry.UserId).empty()) continue;
        // Ids are compared in lower case, so "AB1" and "ab1" count as one player. This matters
        // when ranks shift between two requests and a player turns up on both pages.
        const std::string key = Lower(entry.UserId);
        if (loadedUserIds.count(key)) continue;
        if (ShouldSkipSelfInScrollList(entry, currentUserId)) continue;
        if (!list) continue;
        if (LeaderboardRowUI* row = TryAddRow(entry, *list)) {
            rows.emplace_back(row);
            // An id is recorded only once its row exists, so an entry whose row could not be made
            // may still be added later.
            loadedUserIds.insert(key);
        }
    }
}

bool LeaderBoardMenu::ShouldSkipSelfInScrollList(const LeaderboardEntry& entry,
                                                 const std::string& currentUserId) const {
    if (WT::Trim(currentUserId).empty() || !EqualsIgnoreCase(currentUserId, entry.UserId)) return false;
    // The player stays in the list from rank 1 up to and including PlayerInlineMaxRank. One rank
    // further down, the pinned row takes over, so the entry is not shown twice.
    return entry.Rank < 1 || entry.Rank > LeaderboardConstants::PlayerInlineMaxRank;
}

LeaderboardRowUI* LeaderBoardMenu::TryAddRow(const LeaderboardEntry& entry, RectTransform& parent) {
    auto* model = rowTemplate.Get();
    if (!model) return nullptr;
    SceneObject& clone = Instantiate(model->sceneObject(), &parent.sceneObject());
    auto* row = clone.GetComponent<LeaderboardRowUI>();
    if (!row) {
        // A template without the row component is of no use, so the clone is removed again and
        // does not remain as an empty line.
        Destroy(clone);
        return nullptr;
    }
    clone.SetName("Row");
    // Needed because the template that Build makes is inactive.
    clone.SetActive(true);
    ConfigureRowVisuals(*row, entry);
    return row;
}

void LeaderBoardMenu::ConfigureRowVisuals(LeaderboardRowUI& row, const LeaderboardEntry& entry) {
    row.SetData(WT::PositiveOrDash(entry.Rank), entry.GetDisplayLabel(), WT::N0(entry.Score));
    // Ids below 1 become 1, so a player with 0 gets the first avatar and not a blank space.
    row.SetAvatar(entry.AvatarId < 1 ? 1 : entry.AvatarId);
    SceneObject& root = row.sceneObject();
    auto* rootImage = root.GetComponent<UI::Image>();
    auto* button = root.GetComponent<Button>();
    if (!button) button = &root.AddComponent<Button>();
    button->SetTargetGraphic(rootImage);
    // Texts and pictures inside the row give up their touches and the root image takes them, so a
    // tap anywhere on the row reaches its button. This runs after SetAvatar, which may have added
    // a picture.
    for (Graphic* g : root.GetComponentsInChildren<Graphic>(true))
        if (g != rootImage) g->raycastTarget = false;
    if (rootImage) rootImage->raycastTarget = true;
    // Leaves the click below as the only one, whatever handlers the button had before.
    button->onClick.Clear();
    Ref<LeaderBoardMenu> self(this);
    // The entry is captured by value because the page it came from is gone by the time of a click.
    // The window is held through a Ref and tested, so a late click does nothing.
    button->onClick.Subscribe([self, entry] {
        if (auto* w = self.Get()) w->RowClicked.Raise(entry);
    });
    if (entry.Rank >= 1 && entry.Rank <= 3) {
        const Color colors[] = {Gold(), Silver(), Bronze()};
        // Rank 1 uses index 0 and rank 3 index 2, for colour and medal alike. From rank 4 on, the
        // template's own background stays and the medal is switched off.
        row.SetBackgroundColor(colors[entry.Rank - 1]);
        row.SetBagSprite(static_cast<int>(entry.Rank - 1));
    } else if (auto* bag = row.bagImage.Get()) {
        bag->SetEnabled(false);
    }
}

void LeaderBoardMenu::UpdatePinnedPlayerPanel(const std::optional<LeaderboardEntry>& own) {
    ClearPinned();
    // This is the counterpart of ShouldSkipSelfInScrollList: up to PlayerInlineMaxRank the area is
    // hidden and dashes are shown, and from the next rank on the entry is pinned. A missing entry
    // takes the same path as a high rank.
    if (!own || own->Rank < LeaderboardConstants::PlayerInlineMaxRank + 1) {
        if (auto* area = pinnedPlayerContainer.Get()) area->sceneObject().SetActive(false);
        WT::Set(playerRankText.Get(), std::string(WT::Dash));
        WT::Set(playerScoreText.Get(), std::string(WT::Dash));
        return;
    }
    EnsurePinnedContainer();
    auto* area = pinnedPlayerContainer.Get();
    if (area) area->sceneObject().SetActive(true);
    WT::Set(playerRankText.Get(), WT::PositiveOrDash(own->Rank));
    WT::Set(playerScoreText.Get(), WT::N0(own->Score));
    if (area)
        if (LeaderboardRowUI* row = TryAddRow(*own, *area)) pinnedRow = row;
}

// ---- close and block ----

void LeaderBoardMenu::OnCloseBtnClicked() {
    // While an overlay is up the close request is ignored, even if it arrives by another way than
    // a touch.
    if (overlayBlocked) return;
    // Raised before the event and Close, so subscribers already see pending loads as stale.
    ++refreshVersion;
    CloseBtnClicked.Raise();
    Close();
}

// Makes the window deaf to input while something lies over it, and restores it afterwards. The
// canvas group is added on the first block; unblocking a window that never had one needs no work.
void LeaderBoardMenu::SetOverlayBlocked(bool blocked) {
    overlayBlocked = blocked;
    auto* group = GetComponent<CanvasGroup>();
    if (blocked) {
        if (!group) group = &sceneObject().AddComponent<CanvasGroup>();
        group->interactable = false;
        group->blocksRaycasts = false;
    } else if (group) {
        group->interactable = true;
        group->blocksRaycasts = true;
    }
}

// Covers the parts that belong to the window's tree. The rows and pinnedRow, which are filled by
// loads, are not passed on.
void LeaderBoardMenu::RemapRefs(const RefRemapper& r) {
    Window::RemapRefs(r);
    r.Remap(closeBtn);
    r.Remap(refreshBtn);
    r.Remap(globalTabBtn);
    r.Remap(seasonTabBtn);
    r.Remap(multiplayerTabBtn);
    r.Remap(multiplayerGlobalTabBtn);
    r.Remap(moreBtn);
    r.Remap(playerRankText);
    r.Remap(playerScoreText);
    r.Remap(statusText);
    r.Remap(leaderboardContainer);
    r.Remap(pinnedPlayerContainer);
    r.Remap(rowTemplate);
}

// ---- the built window ----

LeaderBoardMenu& LeaderBoardMenu::Build(SceneObject& root) {
    using Controllers::StartupArt;
    const Color ink = Palette::Ink;
    SceneObject& o = root.CreateChild("LeaderBoardMenu");
    EnsureRectTransform(o).Stretch();
    auto& canvas = o.AddComponent<Canvas>();
    // The window gets a sorting order of its own, so what covers what does not depend on its place
    // among its siblings.
    canvas.SetOverrideSorting(true);
    canvas.SetSortingOrder(3);
    o.AddComponent<GraphicRaycaster>();
    RectTransform& panel = PivotNode(o, "Panel", {0.5f, 0.5f}, {680, 1180}, {0, 0});
    StartupArt::Picture(panel, "art/ui/panel.svg", 96, 96, {28, 28, 28, 28})
        .SetColor(Palette::Cream);
    RectTransform& title = PivotNode(panel.sceneObject(), "Title", {0.5f, 1}, {560, 60}, {0, -30});
    StretchedLabel(title.sceneObject(), "Text", "جدول امتیازات", 36, ink).SetBold(true);

    auto smallButton = [&](const char* name, const char* art, Vector2 anchor, Vector2 pos) -> Button& {
        RectTransform& rt = PivotNode(panel.sceneObject(), name, anchor, {72, 72}, pos);
        UI::Image& img = StartupArt::Picture(rt, art, 72, 72);
        // Set explicitly because this picture is the button's touch area.
        img.raycastTarget = true;
        auto& b = rt.sceneObject().AddComponent<Button>();
        b.SetTargetGraphic(&img);
        return b;
    };
    Button& close = smallButton("CloseBtn", "art/ui/icon_close.svg", {1, 1}, {-20, -20});
    Button& refresh = smallButton("RefreshBtn", "art/ui/icon_back.svg", {0, 1}, {20, -20});

    // The list: a scroll view whose content stacks the rows.
    RectTransform& view = PivotNode(panel.sceneObject(), "Scroll", {0.5f, 0.5f}, {640, 780}, {0, 10});
    view.SetPivot({0.5f, 0.5f});
    view.sceneObject().AddComponent<RectMask2D>();
    auto& scroll = view.sceneObject().AddComponent<ScrollRect>();
    RectTransform& viewport = EnsureRectTransform(view.sceneObject().CreateChild("Viewport"));
    viewport.Stretch();
    RectTransform& content = EnsureRectTransform(viewport.sceneObject().CreateChild("Content"));
    // Anchored along the viewport's top edge with the pivot at the top, so the content keeps the
    // viewport's width and grows downward as rows are added.
    content.SetAnchors({0, 1}, {1, 1});
    content.SetPivot({0.5f, 1});
    content.SetSizeDelta({0, 0});
    auto& stack = content.sceneObject().AddComponent<VerticalLayoutGroup>();
    stack.spacing = 6;
    stack.childForceExpandHeight = false;
    stack.childControlHeight = true;
    auto& fitter = content.sceneObject().AddComponent<ContentSizeFitter>();
    // The content's height follows its rows, which gives the scroll view its range. Three rows of
    // 72 with two gaps of 6 make 228.
    fitter.verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    scroll.SetContent(&content);
    scroll.SetViewport(&viewport);
    scroll.horizontal = false;

    // The row template, kept inactive under the window.
    RectTransform& rowRt = EnsureRectTransform(o.CreateChild("RowTemplate"));
    rowRt.SetSizeDelta({620, 72});
    UI::Image& back = rowRt.sceneObject().AddComponent<UI::Image>();
    back.SetColor(Color::FromRGBA8(0xF4, 0xE3, 0xC8));
    auto& rowElement = rowRt.sceneObject().AddComponent<LayoutElement>();
    rowElement.SetPreferredHeight(72);
    rowElement.SetMinHeight(72);
    auto& rowLayout = rowRt.sceneObject().AddComponent<HorizontalLayoutGroup>();
    rowLayout.spacing = 10;
    rowLayout.childForceExpandWidth = false;
    rowLayout.childControlWidth = true;
    rowLayout.childAlignment = TextAnchor::MiddleCenter;
    auto cell = [&](const char* name, float width) -> TextLabel& {
        RectTransform& rt = EnsureRectTransform(rowRt.sceneObject().CreateChild(name));
        auto& element = rt.sceneObject().AddComponent<LayoutElement>();
        element.SetPreferredWidth(width);
        element.SetMinWidth(width);
        auto& label = rt.sceneObject().AddComponent<TextLabel>();
        label.SetFontSize(24);
        label.SetColor(ink);
        label.SetWrap(false);
        // A long player name ends in an ellipsis on one line and so cannot push the score out of
        // its column.
        label.SetOverflow(TextOverflow::Ellipsis);
        label.SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
        label.raycastTarget = false;
        return label;
    };
    auto& row = rowRt.sceneObject().AddComponent<LeaderboardRowUI>();
    {
        // Made before the text cells, so the medal stands to their left. The sprites are added in
        // the order gold, silver, bronze, which SetBagSprite relies on when it gets rank minus
        // one.
        RectTransform& badge = EnsureRectTransform(rowRt.sceneObject().CreateChild("Badge"));
        auto& element = badge.sceneObject().AddComponent<LayoutElement>();
        element.SetPreferredWidth(44);
        element.SetMinWidth(44);
        auto& bagImage = badge.sceneObject().AddComponent<UI::Image>();
        bagImage.raycastTarget = false;
        bagImage.SetPreserveAspect(true);
        // Off by default, so a row shows a medal only after SetBagSprite has been called for it.
        bagImage.SetEnabled(false);
        row.bagImage = &bagImage;
        for (const char* medal :
             {"art/home_ui/medal_gold.svg", "art/home_ui/medal_silver.svg", "art/home_ui/medal_bronze.svg"})
            row.bags.push_back(StartupArt::Sprite(medal, 44, 44));
    }
    row.rank = &cell("Rank", 70);
    row.playerName = &cell("Name", 300);
    row.score = &cell("Score", 140);
    row.backgroundImage = &back;
    rowRt.sceneObject().SetActive(false);

    // Own rank and score under the list.
    RectTransform& own = PivotNode(panel.sceneObject(), "OwnRecord", {0.5f, 0}, {600, 40}, {0, 180});
    RectTransform& ownRank = PivotNode(own.sceneObject(), "OwnRank", {0, 0.5f}, {280, 40}, {0, 0});
    RectTransform& ownScore = PivotNode(own.sceneObject(), "OwnScore", {1, 0.5f}, {280, 40}, {0, 0});
    // Both values start as a dash, the same text a load shows until the player's rank is known.
    TextLabel& rankText = StretchedLabel(ownRank.sceneObject(), "Text", std::string(WT::Dash), 22, ink);
    TextLabel& scoreText = StretchedLabel(ownScore.sceneObject(), "Text", std::string(WT::Dash), 22, ink);

    auto& menu = o.AddComponent<LeaderBoardMenu>();
    menu.closeBtn = &close;
    menu.refreshBtn = &refresh;
    menu.leaderboardContainer = &content;
    menu.rowTemplate = &row;
    menu.playerRankText = &rankText;
    menu.playerScoreText = &scoreText;
    return menu;
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
