// The home UI hub's prototype for the 720 × 1280 portrait canvas: the two dark backdrops and every
// modal window, each an inactive child in the hub's modal list. The message box, the quit
// confirmation and the blueprint are drawn here, the icon layer and the event pop-up in icons/;
// the other windows are empty until their features give them a layout.

#include <algorithm>

#include "core/startup/startup_art.h"
#include "core/ui/layout_node.h"
#include "economy/energy/energy_windows.h"
#include "home_ui/extra_modal_windows.h"
#include "home_ui/game_ui_manager.h"
#include "home_ui/icons/scene_ui_prototype.h"
#include "match3_view/level_windows_hub.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "core/ui/palette.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

using namespace Platform;
using namespace Platform::UI;
using Controllers::StartupArt;

namespace {

using Core::Modules::GUI::Palette::Ink;
using Core::Modules::GUI::Palette::Cream;
using Core::Modules::GUI::Palette::Gold;
using Core::Modules::GUI::Palette::Teal;

using Core::Modules::GUI::Node;

// Above the rooms' tutorial canvas (4): the back key asks to quit during a tutorial too.
constexpr int ExitGameSortingOrder = 6;

// Hangs the button from the bottom centre of its parent, with the picture serving as both touch
// area and target graphic. The dialogs here place two 240-wide buttons at x = -140 and 140, so
// they span -260 to -20 and 20 to 260, leaving a gap of 40 inside a panel 600 or 620 wide.
Button& MakeButton(SceneObject& parent, const char* name, const std::string& text, Color color, Vector2 size,
                   Vector2 pos) {
    RectTransform& rt = Node(parent, name, {0.5f, 0}, size, pos);
    UI::Image& img = StartupArt::Picture(rt, "art/ui/button.svg", 160, 72, {32, 32, 28, 28});
    img.raycastTarget = true;
    img.SetColor(color);
    auto& b = rt.sceneObject().AddComponent<Button>();
    b.SetTargetGraphic(&img);
    StartupArt::Label(rt.sceneObject(), "Text", text, 36, Color::White()).SetBold(true);
    return b;
}

// A full-screen window object, inactive until opened.
SceneObject& WindowObject(SceneObject& root, const char* name) {
    SceneObject& o = root.CreateChild(name);
    EnsureRectTransform(o).Stretch();
    return o;
}

// A touch-catching dim layer over the whole window.
void Dim(SceneObject& window, float alpha) {
    RectTransform& rt = EnsureRectTransform(window.CreateChild("Dim"));
    rt.Stretch();
    auto& img = rt.sceneObject().AddComponent<UI::Image>();
    img.SetColor({0, 0, 0, alpha});
}

// A panel with its own canvas, so the hub can raise the message box above the others.
RectTransform& Panel(SceneObject& window, Vector2 size) {
    RectTransform& panel = Node(window, "Panel", {0.5f, 0.5f}, size, {0, 0});
    StartupArt::Picture(panel, "art/ui/panel.svg", 96, 96, {28, 28, 28, 28}).SetColor(Cream);
    return panel;
}

// Builds the whole message box, then hands the component pointers to the parts it has to change or
// listen to. The texts start empty because callers fill them through SetText before the box is
// opened.
Controllers::AlertBox& BuildAlertBox(SceneObject& root) {
    SceneObject& o = WindowObject(root, "AlertBox");
    auto& canvas = o.AddComponent<Canvas>();
    // Override sorting takes the box out of plain sibling order. Its order of 2 lifts it over
    // windows drawn on the root canvas, while the quit confirmation at 6 still covers it.
    canvas.SetOverrideSorting(true);
    canvas.SetSortingOrder(2);
    // The box has a canvas of its own, so it also carries its own raycaster for its buttons to
    // receive touches.
    o.AddComponent<GraphicRaycaster>();
    Dim(o, 0.35f);
    RectTransform& panel = Panel(o, {620, 560});
    RectTransform& header = Node(panel.sceneObject(), "InfoHeader", {0.5f, 1}, {560, 110}, {0, -70});
    UI::Image& headerImage = StartupArt::Picture(header, "art/home_ui/header_warning.svg", 560, 110);
    TextLabel& headerText = StartupArt::Label(header.sceneObject(), "HeaderText", "", 40, Color::White());
    headerText.SetBold(true);
    RectTransform& msg = Node(panel.sceneObject(), "Message", {0.5f, 0.5f}, {540, 240}, {0, 10});
    TextLabel& text = StartupArt::Label(msg.sceneObject(), "TextToShow", "", 30, Ink);
    // Any message fits the box: long ones shrink, and what still overflows is cut with an ellipsis.
    text.SetAutoSize(true);
    // The upper bound equals the label's starting size of 30, so short messages keep that size and
    // text shrinks no further than 18 before the ellipsis applies.
    text.SetAutoSizeRange(18, 30);
    text.SetOverflow(TextOverflow::Ellipsis);
    Button& ok = MakeButton(panel.sceneObject(), "OKBtn", "باشه", Teal, {240, 100}, {-140, 90});
    Button& close = MakeButton(panel.sceneObject(), "CloseBtn", "بستن", Gold, {240, 100}, {140, 90});
    auto& box = o.AddComponent<Controllers::AlertBox>();
    box._infoHeader = &header;
    box._infoHeaderImage = &headerImage;
    // Both header pictures are made at 560 × 110, the size of the header itself, so switching
    // between information and warning needs no new layout. The box starts out with the warning
    // picture.
    box._infoHeaderBack = StartupArt::Sprite("art/home_ui/header_info.svg", 560, 110);
    box._warningHeaderBack = StartupArt::Sprite("art/home_ui/header_warning.svg", 560, 110);
    box._headerText = &headerText;
    box._textToShow = &text;
    box._okBtn = &ok;
    box._closeBtn = &close;
    return box;
}

// Same build as the message box: an overriding canvas, a dim layer, a panel and two wired buttons.
// Here the leaving button is on the right and the staying one on the left.
ExitGame& BuildExitGame(SceneObject& root) {
    SceneObject& o = WindowObject(root, "ExitGame");
    auto& canvas = o.AddComponent<Canvas>();
    canvas.SetOverrideSorting(true);
    canvas.SetSortingOrder(ExitGameSortingOrder);
    o.AddComponent<GraphicRaycaster>();
    Dim(o, 0.45f);
    RectTransform& panel = Panel(o, {600, 520});
    RectTransform& door = Node(panel.sceneObject(), "Door", {0.5f, 1}, {160, 160}, {0, -110});
    StartupArt::Picture(door, "art/home_ui/exit_door.svg", 160, 160);
    RectTransform& msg = Node(panel.sceneObject(), "Question", {0.5f, 0.5f}, {520, 120}, {0, 10});
    StartupArt::Label(msg.sceneObject(), "Text", "می‌خواهی از بازی بیرون بروی؟", 34, Ink);
    Button& confirm = MakeButton(panel.sceneObject(), "ConfirmExitBtn", "خروج", Gold, {240, 100}, {140, 90});
    Button& resume = MakeButton(panel.sceneObject(), "ResumeBtn", "ادامه", Teal, {240, 100}, {-140, 90});
    auto& quit = o.AddComponent<ExitGame>();
    quit._confirmExitBtn = &confirm;
    quit._resumeBtn = &resume;
    return quit;
}

BlueprintController& BuildBlueprint(SceneObject& root) {
    SceneObject& o = WindowObject(root, "BlueprintController");
    // The mask starts one canvas width to the left, covering x from -1080 to -360, just outside
    // the visible -360 to 360. RectMask2D clips the picture to it, so nothing of the blueprint
    // shows at first.
    RectTransform& mask = Node(o, "Mask", {0.5f, 0.5f}, {720, 1280}, {-720, 0});
    mask.sceneObject().AddComponent<RectMask2D>();
    // The picture's offset cancels the mask's: -720 + 720 = 0, so it is centred on the screen
    // although its parent is not. Whoever slides the mask must move the picture by the opposite
    // amount to keep it still while it is uncovered.
    RectTransform& picture = Node(mask.sceneObject(), "BluPrintImage", {0.5f, 0.5f}, {720, 1280}, {720, 0});
    UI::Image& image = StartupArt::Picture(picture, "art/home_ui/blueprint_default.svg", 900, 1280);
    // The roll is centred on x = -360, which is the mask's right edge at the start (-720 + 360),
    // so it sits where the uncovering begins.
    RectTransform& roll = Node(o, "FakeRoll", {0.5f, 0.5f}, {120, 1280}, {-360, 0});
    UI::Image& rollImage = StartupArt::Picture(roll, "art/home_ui/blueprint_roll.svg", 120, 640);
    auto& blueprint = o.AddComponent<BlueprintController>();
    blueprint._bluPrintImage = &image;
    blueprint._mask = &mask;
    blueprint._fakeRoll = &rollImage;
    return blueprint;
}

// Makes a full-screen window with nothing on it but the T component, for a window that has no
// layout drawn here. T must be a component that can be added without arguments.
template <typename T>
T& Plain(SceneObject& root, const char* name) {
    return WindowObject(root, name).AddComponent<T>();
}

// Starts fully transparent and takes no touches, so an unused backdrop neither shows nor blocks
// the layers behind it. It is a plain picture and not a Window, so it stays out of the modal list,
// and the point where this is called fixes its depth among its siblings.
UI::Image& Backdrop(SceneObject& root, const char* name) {
    RectTransform& rt = EnsureRectTransform(root.CreateChild(name));
    rt.Stretch();
    auto& img = rt.sceneObject().AddComponent<UI::Image>();
    img.SetColor({0, 0, 0, 0});
    img.raycastTarget = false;
    return img;
}

// The gameplay background: its own canvas (drawn by the level camera while a level shows) and a
// full-screen picture, nearly transparent until a level starts.
GameUiBackground& BuildGameplayBackground(SceneObject& root) {
    // This canvas gets no raycaster and its picture takes no touches, so the background does not
    // block input.
    SceneObject& o = WindowObject(root, "UiBackground");
    o.AddComponent<Canvas>();
    RectTransform& pictureRt = EnsureRectTransform(o.CreateChild("Image"));
    pictureRt.Stretch();
    auto& picture = pictureRt.sceneObject().AddComponent<UI::Image>();
    picture.SetColor(GameUiBackground::DefaultImageTint);
    picture.raycastTarget = false;
    auto& background = o.AddComponent<GameUiBackground>();
    background._image = &picture;
    // The pictures are added in this order, so an index into bg depends on it. Each is made at 360
    // × 640, half the canvas in both directions, which keeps the proportions when it is stretched
    // to 720 × 1280.
    for (const char* art : {"art/match3/gameplay_bg_garden.svg", "art/match3/gameplay_bg_tiles.svg",
                            "art/match3/gameplay_bg_dusk.svg"})
        background.bg.push_back(StartupArt::Sprite(art, 360, 640));
    return background;
}

}  // namespace

// The full set of windows: an empty skip list leaves none out.
void GameUiManager::BuildPrototype(SceneObject& root) {
    BuildPrototypeWithout(root, {});
}

// The list is created on the first call, so code that registers windows during static
// initialisation does not depend on the order in which source files are initialised. It is
// returned by reference for callers to append to, and an entry added after a hub is built does not
// reach that hub.
std::vector<ExtraModalWindow>& ExtraModalWindows() {
    static std::vector<ExtraModalWindow> extras;
    return extras;
}

// Builds the windows as children of root and collects them, then adds the hub component and hands
// it the list. A name in skip must match the name passed to add exactly; its window is then
// neither created nor listed, so code using the hub has to cope with its absence.
void GameUiManager::BuildPrototypeWithout(SceneObject& root, const std::vector<std::string>& skip) {
    EnsureRectTransform(root).Stretch();
    root.AddComponent<Canvas>();
    root.AddComponent<GraphicRaycaster>();
    std::vector<Ref<Window>> modals;
    auto wanted = [&](const char* name) { return std::find(skip.begin(), skip.end(), name) == skip.end(); };
    // The make function runs at once or not at all, so capturing locals by reference is fine. The
    // lambdas must spell out -> Window&, because a deduced return type would drop the reference
    // and return a window by value.
    auto add = [&](const char* name, auto make) {
        if (!wanted(name)) return;
        Window& w = make();
        // Hidden here rather than in each builder, so a window added through this helper starts
        // closed.
        w.sceneObject().SetActive(false);
        modals.emplace_back(&w);
    };

    // Drawn back to front: the room's layers, the window backdrop, the windows, the dialogue
    // backdrop and the dialogues, the message boxes.
    add("UiBackground", [&]() -> Window& { return BuildGameplayBackground(root); });
    add("SceneUiController", [&]() -> Window& { return BuildSceneUiController(root); });
    add("HomeEditorCanvas",
        [&]() -> Window& { return Plain<HomeDesign::HomeEditorCanvas>(root, "HomeEditorCanvas"); });
    // Created between the editor and the first window, since sibling order decides what it
    // darkens: the room's layers lie behind it and the windows below in this function lie in
    // front. The skip list does not affect it.
    UI::Image& windowsBackdrop = Backdrop(root, "DarkBackground");
    add("LevelSelection", [&]() -> Window& { return LevelSelectionCanvas::Build(root); });
    add("SettingMenu", [&]() -> Window& { return Ui_Menus::SettingMenu::Build(root); });
    add("ShopMenu", [&]() -> Window& { return Ui_Menus::ShopMenu::Build(root); });
    // The level windows carry the power-ups whose records load, with their tutorial levels.
    std::vector<Profile::PowerUpData> preGame, inGame;
    std::vector<std::pair<Profile::PowerUpData, std::int32_t>> preTutorials, inTutorials;
    // Splits the records by where they are used: PreGame ones go to Match3StartMenu, all others to
    // Match3GameUi. Each record lands in two lists, once alone and once paired with its tutorial
    // level.
    for (auto& data : Match3::View::LoadPowerUpRecords()) {
        const bool pre = data.Situation == Profile::PowerUpSituation::PreGame;
        (pre ? preTutorials : inTutorials).emplace_back(data, Match3::View::PowerUpTutorialLevel(data.CurrencyName));
        (pre ? preGame : inGame).push_back(std::move(data));
    }
    add("Match3StartMenu",
        [&]() -> Window& { return Match3::View::Drawn::Match3StartMenu::Build(root, preGame, preTutorials); });
    add("OnlineMatch3Menu", [&]() -> Window& { return Match3::View::Drawn::OnlineMatch3Menu::Build(root); });
    add("PowerUpPurchase", [&]() -> Window& { return Match3::View::Drawn::PowerUpPurchase::Build(root); });
    add("Match3GameUi",
        [&]() -> Window& { return Match3::View::Drawn::Match3GameUi::Build(root, inGame, inTutorials); });
    add("Match3OutOfMoves", [&]() -> Window& { return Match3::View::Drawn::Match3OutOfMoves::Build(root); });
    add("Match3Win", [&]() -> Window& { return Match3::View::Drawn::Match3Win::Build(root); });
    add("PauseMenu", [&]() -> Window& { return Match3::View::Drawn::PauseMenu::Build(root); });
    add("HomeLevelWinning", [&]() -> Window& { return Match3::View::Drawn::HomeLevelWinning::Build(root); });
    add("PreMatch3", [&]() -> Window& { return Match3::View::Drawn::PreMatch3AnimatedView::Build(root); });
    add("EnergyReduction", [&]() -> Window& { return Economy::EnergyReduction::Build(root); });
    add("NoEnergy", [&]() -> Window& { return Economy::NoEnergy::Build(root); });
    add("ExitConfirmAfterMove",
        [&]() -> Window& { return Match3::View::Drawn::ExitConfirmAfterMove::Build(root); });
    add("CoinsAnimator", [&]() -> Window& { return CoinsAnimator::Build(root); });
    add("SocialMenu", [&]() -> Window& { return Ui_Menus::SocialMenu::Build(root); });
    // Added after the social menu so that it is drawn over it: OpenRateUsMenu opens it while that
    // menu stays open.
    add("RateUsMenu", [&]() -> Window& { return Ui_Menus::RateUsMenu::Build(root); });
    add("LeaderBoardMenu", [&]() -> Window& { return Ui_Menus::LeaderBoardMenu::Build(root); });
    add("MyProfileMenu", [&]() -> Window& { return Ui_Menus::MyProfileMenu::Build(root); });
    add("PublicProfileMenu", [&]() -> Window& { return Ui_Menus::PublicProfileMenu::Build(root); });
    add("EventPopUp", [&]() -> Window& { return BuildEventPopUp(root); });
    add("DailyReward", [&]() -> Window& { return DailyRewardUI::Build(root); });
    // Comes after the shop and the daily reward, so on the shared canvas a reward screen is drawn
    // in front of them.
    add("PurchaseSuccessScreen",
        [&]() -> Window& { return Ui_Menus::PurchaseSuccessScreen::Build(root); });
    add("ShopOffersScreen", [&]() -> Window& { return Ui_Menus::ShopOffersScreen::Build(root); });
    add("BlueprintController", [&]() -> Window& { return BuildBlueprint(root); });
    // Registered windows follow the built-in ones, so they are drawn over those but behind the
    // dialogue backdrop. An entry without a build function is passed over, and the skip list
    // applies to these names too.
    for (const ExtraModalWindow& extra : ExtraModalWindows())
        if (extra.build) add(extra.name.c_str(), [&]() -> Window& { return extra.build(root); });
    // Placed after all ordinary windows, so it can darken them while the dialogue window, added
    // next, stays in front.
    UI::Image& dialogueBackdrop = Backdrop(root, "DarkBackgroundDialogue");
    add("DlgUiController",
        [&]() -> Window& { return DialogueSystem::BuildDialogueWindow(WindowObject(root, "DlgUiController")); });
    add("AlertBox", [&]() -> Window& { return BuildAlertBox(root); });
    add("ExitGame", [&]() -> Window& { return BuildExitGame(root); });
    // Shown while the shop's catalogue is fetched.
    RectTransform& loading = Node(root, "LoadingIcon", {0.5f, 0.5f}, {160, 160}, {0, 0});
    StartupArt::Picture(loading, "art/home_ui/loading_icon.svg", 160, 160);
    // The icon is not a Window, so it did not pass through add and has to be hidden here. The hub
    // switches it on and off through _loadingIcon.
    loading.sceneObject().SetActive(false);

    // Added last, when the windows and backdrops it refers to exist. Its fields are filled only
    // after AddComponent returns, so nothing that runs inside that call can rely on them.
    auto& hub = root.AddComponent<GameUiManager>();
    hub.modalWindows = std::move(modals);
    // The order counts: the backdrop behind the windows comes first, the one behind the dialogues
    // second.
    hub._darkBackground = {&windowsBackdrop, &dialogueBackdrop};
    hub._loadingIcon = &loading.sceneObject();
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
