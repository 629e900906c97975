/*
 * Builds the online UI in code instead of loading it from a template. Small helpers create panels,
 * labels, buttons and player cards, and AddWithPanels arranges them and stores pointers to them in
 * the controller, which is how the controller reaches its widgets. Build does the same on a new
 * named child, for callers that have only a root. Every panel is created switched off, so nothing
 * shows until something activates one.
 */
#include "online_ui/overlay/online_match3_ui_root.h"

#include "match3_view/windows/layout_kit.h"
#include "match3_view/windows/match3_win.h"
#include "online_ui/controller/online_match3_ui_controller.h"
#include "online_ui/search/online_matchmaking_screen.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace Quillmoor::OnlineUi {

using namespace Platform;
using namespace Platform::UI;
namespace Layout = Match3::View::Drawn::Layout;

namespace {
const Color PanelBg{0.06f, 0.08f, 0.12f, 0.94f};

// The 720 by 1280 size is only a start, as Stretch then fits the node to its parent. Passing false
// for the background leaves out the nearly opaque dark fill, so whatever lies behind the panel
// stays visible.
SceneObject& Panel(SceneObject& parent, const char* name, bool background = true) {
    RectTransform& rect = Layout::Node(parent, name, {720, 1280}, {0, 0});
    rect.Stretch();
    if (background) rect.sceneObject().AddComponent<UI::Image>().SetColor(PanelBg);
    rect.sceneObject().SetActive(false);
    return rect.sceneObject();
}

// The label gets a 640 by 120 box whatever the text size; a caller that needs a smaller one
// resizes it afterwards, as Card does.
TextLabel& Text(SceneObject& panel, const char* name, std::string text, Vector2 pos, float size) {
    TextLabel& label = Layout::Label(panel, name, {640, 120}, pos, size);
    label.SetText(std::move(text));
    label.SetColor(Color{1, 1, 1, 1});
    return label;
}

// The caption is a child of the button and slightly smaller than it, 340 by 90 inside 360 by 96,
// so it moves and hides with the button.
Button& TextButton(SceneObject& panel, const char* name, const char* text, Vector2 pos) {
    Button& button = Layout::ButtonOn(panel, name, "art/ui/button.svg", {360, 96}, pos);
    TextLabel& label = Layout::Label(button.sceneObject(), "Text", {340, 90}, {0, 0}, 34);
    label.SetText(text);
    label.SetColor(Color{1, 1, 1, 1});
    return button;
}
// With centred nodes, the 150-high picture at y 30 covers -45 to 105 and the 44-high name at y -90
// covers -112 to -68, so the two do not overlap inside the 260-high card.
OnlineMatchmakingPlayerCardView& Card(SceneObject& parent, const char* name, Vector2 pos) {
    RectTransform& rect = Layout::Node(parent, name, {220, 260}, pos);
    SceneObject& o = rect.sceneObject();
    o.AddComponent<UI::Image>().SetColor({0.12f, 0.16f, 0.24f, 1});
    auto& card = o.AddComponent<OnlineMatchmakingPlayerCardView>();
    RectTransform& avatar = Layout::Node(o, "Avatar", {150, 150}, {0, 30});
    card.avatarImage = &avatar.sceneObject().AddComponent<UI::Image>();
    card.nameText = &Text(o, "Name", "", {0, -90}, 28);
    // The default 640-wide box would reach far past the 220-wide card and over the picture, so it
    // is cut down to fit under it.
    card.nameText->rectTransform().SetSizeDelta({210, 44});
    return card;
}

// The search screen: two cards (four in a four-player search), the reel in the opponent's slot,
// the status lines and the match-found note.
OnlineMatchmakingScreenView& SearchScreen(SceneObject& panel) {
    RectTransform& rect = Layout::Node(panel, "SearchScreen", {720, 1280}, {0, 0});
    rect.Stretch();
    SceneObject& o = rect.sceneObject();
    // Off while its parts are being attached; BeginSearch switches it on.
    o.SetActive(false);
    auto& screen = o.AddComponent<OnlineMatchmakingScreenView>();
    screen.statusText = &Text(o, "Status", "", {0, 420}, 40);
    screen.timerText = &Text(o, "Timer", "", {0, 350}, 32);
    // The cards form a two by two grid. Columns at -180 and 180 with 220-wide cards leave 140
    // units between them, where the VS label sits; rows at 80 and -210 with 260-high cards leave
    // 30.
    screen.localCard = &Card(o, "LocalCard", {-180, 80});
    screen.opponentCard = &Card(o, "OpponentCard", {180, 80});
    screen.thirdPlayerCard = &Card(o, "ThirdCard", {-180, -210});
    screen.fourthPlayerCard = &Card(o, "FourthCard", {180, -210});
    screen.vsLabel = &Text(o, "Vs", "VS", {0, 80}, 44).sceneObject();
    // The reel turns in the opponent card's picture window, above its name line; an item wraps
    // once it has left the window.
    RectTransform& viewport = Layout::Node(screen.opponentCard->sceneObject(), "Reel", {150, 150}, {0, 30});
    // Clips the reel's pictures to the window, which has the same size and place as the opponent
    // card's avatar.
    viewport.sceneObject().AddComponent<RectMask2D>();
    auto& reel = viewport.sceneObject().AddComponent<OnlineOpponentSearchReelView>();
    reel.viewport = &viewport.sceneObject();
    reel.content = &Layout::Node(viewport.sceneObject(), "Content", {150, 150}, {0, 0}).sceneObject();
    // The window's lower edge is at -75, so this point lies 50 units below it.
    reel.wrapY = -125;
    reel.rtlFont = "NotoSansArabic";
    screen.opponentReel = &reel;
    screen.playersText = &Text(o, "Players", "", {0, -330}, 30);
    // The text is fixed here; the screen only switches this label on and off, hiding it whenever a
    // search begins.
    screen.longSearchText = &Text(o, "LongSearch", "جستجو کمی طول کشیده است…", {0, -380}, 26);
    SceneObject& found = o.CreateChild("SearchMatchFound");
    auto& foundView = found.AddComponent<OnlineMatchFoundPanelView>();
    foundView.root = &found;
    foundView.statusText = &Text(found, "Status", "", {0, 520}, 36);
    found.SetActive(false);
    screen.matchFoundPanel = &foundView;
    return screen;
}
}  // namespace

// The controller goes on a child and not on the root itself, so the UI can be switched off without
// touching the rest of the root, as the overlay's Open does.
OnlineMatch3UiController& OnlineMatch3UiRoot::Build(SceneObject& root) {
    RectTransform& node = Layout::Node(root, ObjectName, {720, 1280}, {0, 0});
    return AddWithPanels(node.sceneObject());
}

// Call it once per object: each call adds another controller and another full set of panels.
OnlineMatch3UiController& OnlineMatch3UiRoot::AddWithPanels(SceneObject& o) {
    auto& ui = o.AddComponent<OnlineMatch3UiController>();
    // The end screen copies its win window from the level win window, which the home scene lacks.
    Match3::View::Drawn::Match3Win::RegisterPrototype();

    SceneObject& lobby = Panel(o, "LobbyPanel");
    Text(lobby, "Title", "بازی آنلاین", {0, 360}, 56);
    Text(lobby, "Subtitle", "تعداد بازیکن‌ها را انتخاب کنید", {0, 240}, 34);
    ui.twoPlayersButton = &TextButton(lobby, "TwoPlayersButton", "2 PLAYERS", {0, 60});
    ui.fourPlayersButton = &TextButton(lobby, "FourPlayersButton", "4 PLAYERS", {0, -70});
    ui.lobbyBackButton = &TextButton(lobby, "BackButton", "BACK", {0, -260});
    ui.lobbyPanel = &lobby;

    SceneObject& matchmaking = Panel(o, "MatchmakingPanel");
    ui.matchmakingScreen = &SearchScreen(matchmaking);
    // This button sits on the panel beside the search screen and is wired to the controller. The
    // screen's own cancelButton is left unset here, so in this layout its CancelClicked event is
    // not what reports a cancel.
    ui.cancelMatchmakingButton = &TextButton(matchmaking, "CancelButton", "لغو", {0, -420});
    ui.matchmakingPanel = &matchmaking;

    SceneObject& found = Panel(o, "MatchFoundPanel");
    ui.matchFoundStatusText = &Text(found, "StatusText", "حریف پیدا شد!", {0, 100}, 44);
    ui.matchFoundPanel = &found;

    // No background, so the match stays visible behind the turn labels.
    SceneObject& inGame = Panel(o, "InGamePanel", false);
    ui.turnCounterText = &Text(inGame, "TurnCounter", "", {0, 560}, 22);
    ui.turnStatusText = &Text(inGame, "TurnStatus", "", {0, 520}, 32);
    ui.inGamePanel = &inGame;

    SceneObject& end = Panel(o, "MatchEndPanel");
    ui.matchEndTitleText = &Text(end, "TitleText", "", {0, 300}, 56);
    ui.playAgainButton = &TextButton(end, "PlayAgainButton", "PLAY AGAIN", {0, -60});
    ui.matchEndBackButton = &TextButton(end, "BackButton", "BACK", {0, -190});
    ui.matchEndPanel = &end;

    SceneObject& error = Panel(o, "ErrorPanel");
    ui.errorText = &Text(error, "ErrorText", "", {0, 200}, 38);
    ui.errorTryAgainButton = &TextButton(error, "TryAgainButton", "TRY AGAIN", {0, -60});
    ui.errorBackButton = &TextButton(error, "BackButton", "BACK", {0, -190});
    ui.errorPanel = &error;
    ui.rtlUiFont = "NotoSansArabic";
    return ui;
}

}  // namespace Quillmoor::OnlineUi
