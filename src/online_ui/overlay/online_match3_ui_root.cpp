#include "online_ui/overlay/online_match3_ui_root.h"

#include "match3_view/windows/layout_kit.h"
#include "online_ui/controller/online_match3_ui_controller.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace Quillmoor::OnlineUi {

using namespace Platform;
using namespace Platform::UI;
namespace Layout = Match3::View::Drawn::Layout;

namespace {
const Color PanelBg{0.06f, 0.08f, 0.12f, 0.94f};

SceneObject& Panel(SceneObject& parent, const char* name, bool background = true) {
    RectTransform& rect = Layout::Node(parent, name, {720, 1280}, {0, 0});
    rect.Stretch();
    if (background) rect.sceneObject().AddComponent<UI::Image>().SetColor(PanelBg);
    rect.sceneObject().SetActive(false);
    return rect.sceneObject();
}

TextLabel& Text(SceneObject& panel, const char* name, std::string text, Vector2 pos, float size) {
    TextLabel& label = Layout::Label(panel, name, {640, 120}, pos, size);
    label.SetText(std::move(text));
    label.SetColor(Color{1, 1, 1, 1});
    return label;
}

Button& TextButton(SceneObject& panel, const char* name, const char* text, Vector2 pos) {
    Button& button = Layout::ButtonOn(panel, name, "art/ui/button.svg", {360, 96}, pos);
    TextLabel& label = Layout::Label(button.sceneObject(), "Text", {340, 90}, {0, 0}, 34);
    label.SetText(text);
    label.SetColor(Color{1, 1, 1, 1});
    return button;
}
}  // namespace

OnlineMatch3UiController& OnlineMatch3UiRoot::Build(SceneObject& root) {
    RectTransform& node = Layout::Node(root, ObjectName, {720, 1280}, {0, 0});
    return AddWithPanels(node.sceneObject());
}

OnlineMatch3UiController& OnlineMatch3UiRoot::AddWithPanels(SceneObject& o) {
    auto& ui = o.AddComponent<OnlineMatch3UiController>();

    SceneObject& lobby = Panel(o, "LobbyPanel");
    Text(lobby, "Title", "بازی آنلاین", {0, 360}, 56);
    Text(lobby, "Subtitle", "تعداد بازیکن‌ها را انتخاب کنید", {0, 240}, 34);
    ui.twoPlayersButton = &TextButton(lobby, "TwoPlayersButton", "2 PLAYERS", {0, 60});
    ui.fourPlayersButton = &TextButton(lobby, "FourPlayersButton", "4 PLAYERS", {0, -70});
    ui.lobbyBackButton = &TextButton(lobby, "BackButton", "BACK", {0, -260});
    ui.lobbyPanel = &lobby;

    SceneObject& matchmaking = Panel(o, "MatchmakingPanel");
    ui.matchmakingStatusText = &Text(matchmaking, "StatusText", "در حال جستجوی حریف…", {0, 200}, 40);
    ui.cancelMatchmakingButton = &TextButton(matchmaking, "CancelButton", "لغو", {0, -260});
    ui.matchmakingPanel = &matchmaking;

    SceneObject& found = Panel(o, "MatchFoundPanel");
    ui.matchFoundStatusText = &Text(found, "StatusText", "حریف پیدا شد!", {0, 100}, 44);
    ui.matchFoundPanel = &found;

    SceneObject& inGame = Panel(o, "InGamePanel", false);
    ui.turnCounterText = &Text(inGame, "TurnCounter", "", {0, 560}, 22);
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
