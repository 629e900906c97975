// The loading window's prototype: artwork, progress bar, status line, start button, the intro
// dialogue, the stage selector and the name panel, laid out for the 720 × 1280 portrait canvas.

#include "core/startup/loading_window.h"
#include "core/startup/startup_art.h"
#include "core/ui/layout_node.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "core/ui/palette.h"

namespace Quillmoor::HomeDesign::GUI {

using namespace Platform;
using namespace Platform::UI;
using UI::Image;
using Controllers::AlertBox;
using Controllers::StartupArt;

namespace {

using Core::Modules::GUI::Palette::Ink;
using Core::Modules::GUI::Palette::Cream;
using Core::Modules::GUI::Palette::Gold;

using Core::Modules::GUI::Node;

Button& MakeButton(SceneObject& parent, const char* name, const std::string& text, Vector2 anchor, Vector2 size,
                   Vector2 pos) {
    RectTransform& rt = Node(parent, name, anchor, size, pos);
    Image& img = StartupArt::Picture(rt, "art/ui/button.svg", 160, 72, {32, 32, 28, 28});
    img.raycastTarget = true;
    img.SetColor(Gold);
    auto& b = rt.sceneObject().AddComponent<Button>();
    b.SetTargetGraphic(&img);
    TextLabel& label = StartupArt::Label(rt.sceneObject(), "Text", text, 38, Color::White());
    label.SetBold(true);
    return b;
}

}  // namespace

void LoadingWindow::BuildPrototype(SceneObject& root) {
    RectTransform& rootRt = EnsureRectTransform(root);
    rootRt.Stretch();
    root.AddComponent<Canvas>();
    root.AddComponent<GraphicRaycaster>();

    RectTransform& bg = EnsureRectTransform(root.CreateChild("Background"));
    bg.Stretch();
    StartupArt::Picture(bg, "art/startup/loading_background.svg", 720, 1280);

    RectTransform& ring = Node(root, "RingLightAndCamera", {0.5f, 0.5f}, {640, 640}, {0, 60});
    Image& ringImg = StartupArt::Picture(ring, "art/startup/ring_light.svg", 640, 640);
    RectTransform& logo = Node(root, "Logo", {0.5f, 1}, {560, 280}, {0, -230});
    Image& logoImg = StartupArt::Picture(logo, "art/startup/logo.svg", 560, 280);
    RectTransform& kelvra = Node(root, "KelvraBig", {0.5f, 0.5f}, {330, 460}, {-130, -10});
    Image& kelvraImg = StartupArt::Picture(kelvra, "art/startup/character_kelvra.svg", 330, 460);
    RectTransform& leftC = Node(root, "LeftCharacter", {0.5f, 0.5f}, {300, 420}, {150, -30});
    Image& leftImg = StartupArt::Picture(leftC, "art/startup/character_orin.svg", 300, 420);
    RectTransform& rightC = Node(root, "RightCharacter", {0.5f, 0.5f}, {10, 10}, {0, 0});
    Image& rightImg = rightC.sceneObject().AddComponent<Image>();
    rightImg.SetColor({1, 1, 1, 0});
    rightImg.raycastTarget = false;

    // Status line, bar and start button along the bottom.
    RectTransform& status = Node(root, "ModuleName", {0.5f, 0}, {640, 70}, {0, 250});
    auto& statusLabel = status.sceneObject().AddComponent<TextLabel>();
    statusLabel.SetFontSize(30);
    statusLabel.SetColor(Cream);
    statusLabel.SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
    statusLabel.raycastTarget = false;

    RectTransform& bar = Node(root, "LoadProgress", {0.5f, 0}, {560, 40}, {0, 170});
    StartupArt::Picture(bar, "art/startup/progress_track.svg", 560, 40, {20, 20, 20, 20});
    RectTransform& fillArea = EnsureRectTransform(bar.sceneObject().CreateChild("Fill Area"));
    fillArea.Stretch();
    fillArea.SetOffsetMin({6, 6});
    fillArea.SetOffsetMax({-6, -6});
    RectTransform& fill = EnsureRectTransform(fillArea.sceneObject().CreateChild("Fill"));
    fill.Stretch();
    StartupArt::Picture(fill, "art/startup/progress_fill.svg", 548, 28, {14, 14, 14, 14});
    auto& slider = bar.sceneObject().AddComponent<Slider>();
    slider.SetInteractable(false);
    slider.SetFillRect(&fill);
    slider.SetRange(0, 1);

    Button& start = MakeButton(root, "LoadButton", "شروع", {0.5f, 0}, {360, 120}, {0, 190});

    // First-run material: the dialogue, the stage selector and the name panel.
    RectTransform& tutorial = EnsureRectTransform(root.CreateChild("TutorialMaterial"));
    tutorial.Stretch();
    RectTransform& panel = EnsureRectTransform(tutorial.sceneObject().CreateChild("DialoguePanel"));
    panel.Stretch();
    auto& panelImg = panel.sceneObject().AddComponent<Image>();
    panelImg.SetColor({0.1f, 0.05f, 0.15f, 0.55f});
    auto& panelTap = panel.sceneObject().AddComponent<Button>();
    panelTap.transition = Selectable::Transition::None;
    panel.sceneObject().SetActive(false);

    RectTransform& tRight = Node(panel.sceneObject(), "TutorialCharacterRight", {0.5f, 0}, {320, 450}, RightCharHiddenPos);
    Image& tRightImg = StartupArt::Picture(tRight, "art/startup/character_kelvra.svg", 320, 450);
    RectTransform& tLeft = Node(panel.sceneObject(), "TutorialCharacterLeft", {0.5f, 0}, {300, 420}, LeftCharHiddenPos);
    Image& tLeftImg = StartupArt::Picture(tLeft, "art/startup/character_orin.svg", 300, 420);

    auto speech = [&](const char* name, Vector2 pos, const std::string& line, Ref<RectTransform>& textOut) -> Image& {
        RectTransform& box = Node(panel.sceneObject(), name, {0.5f, 0.5f}, {600, 220}, pos);
        Image& img = StartupArt::Picture(box, "art/ui/panel.svg", 96, 96, {28, 28, 28, 28});
        img.SetColor(Cream);
        TextLabel& t = StartupArt::Label(box.sceneObject(), "Text", line, 32, Ink);
        t.SetMargins({30, 30, 20, 20});
        textOut = t.GetComponent<RectTransform>();
        t.sceneObject().SetActive(false);
        box.sceneObject().SetActive(false);
        return img;
    };
    Ref<RectTransform> rightText, leftText;
    Image& boxRight = speech("DialogueBoxRight", {0, 260}, "سلام! به گلیمارک خوش آمدی. خانهٔ ما به کمک تو نیاز دارد.", rightText);
    Image& boxLeft = speech("DialogueBoxLeft", {0, 260}, "با حل مرحله‌ها سکه بگیر و خانه را دوباره زیبا کن!", leftText);

    RectTransform& selector = Node(tutorial.sceneObject(), "LevelSelector", {0.5f, 0.5f}, {620, 520}, {0, -1400});
    Image& selectorImg = StartupArt::Picture(selector, "art/ui/panel.svg", 96, 96, {28, 28, 28, 28});
    selectorImg.SetColor(Cream);
    selector.sceneObject().AddComponent<CanvasGroup>();
    RectTransform& selTitle = Node(selector.sceneObject(), "Title", {0.5f, 1}, {560, 120}, {0, -90});
    StartupArt::Label(selTitle.sceneObject(), "Text", "مرحلهٔ ۱: خانهٔ قدیمی", 40, Ink).SetBold(true);
    Button& enter = MakeButton(selector.sceneObject(), "StartGame", "ورود", {0.5f, 0}, {300, 110}, {0, 110});
    selector.sceneObject().SetActive(false);

    RectTransform& names = Node(tutorial.sceneObject(), "NameSelection", {0.5f, 0.5f}, {620, 480}, {0, -1400});
    Image& namesImg = StartupArt::Picture(names, "art/ui/panel.svg", 96, 96, {28, 28, 28, 28});
    namesImg.SetColor(Cream);
    names.sceneObject().AddComponent<CanvasGroup>();
    RectTransform& nameTitle = Node(names.sceneObject(), "Title", {0.5f, 1}, {560, 110}, {0, -80});
    StartupArt::Label(nameTitle.sceneObject(), "Text", "نامت را بنویس", 38, Ink).SetBold(true);
    RectTransform& fieldRt = Node(names.sceneObject(), "NameField", {0.5f, 0.5f}, {520, 90}, {0, 10});
    Image& fieldImg = StartupArt::Picture(fieldRt, "art/ui/panel.svg", 96, 96, {28, 28, 28, 28});
    fieldImg.raycastTarget = true;
    auto& field = fieldRt.sceneObject().AddComponent<InputField>();
    TextLabel& fieldText = StartupArt::Label(fieldRt.sceneObject(), "Text", "", 32, Ink);
    TextLabel& placeholder = StartupArt::Label(fieldRt.sceneObject(), "Placeholder", "نام بازیکن", 32, {0.45f, 0.4f, 0.5f, 1});
    field.SetTextComponent(&fieldText);
    field.SetPlaceholder(&placeholder);
    field.characterLimit = 80;
    MakeButton(names.sceneObject(), "Enter Btn", "تأیید", {0.5f, 0}, {300, 110}, {0, 100});
    names.sceneObject().SetActive(false);

    // The update message box.
    RectTransform& alertRt = EnsureRectTransform(root.CreateChild("AlertBox"));
    alertRt.Stretch();
    auto& alertDim = alertRt.sceneObject().AddComponent<Image>();
    alertDim.SetColor({0, 0, 0, 0.6f});
    RectTransform& alertPanel = Node(alertRt.sceneObject(), "Panel", {0.5f, 0.5f}, {620, 520}, {0, 0});
    StartupArt::Picture(alertPanel, "art/ui/panel.svg", 96, 96, {28, 28, 28, 28}).SetColor(Cream);
    RectTransform& header = Node(alertPanel.sceneObject(), "Header", {0.5f, 1}, {560, 90}, {0, -70});
    TextLabel& headerText = StartupArt::Label(header.sceneObject(), "Text", "", 40, Ink);
    headerText.SetBold(true);
    RectTransform& msg = Node(alertPanel.sceneObject(), "Message", {0.5f, 0.5f}, {540, 220}, {0, 20});
    TextLabel& msgText = StartupArt::Label(msg.sceneObject(), "Text", "", 30, Ink);
    Button& ok = MakeButton(alertPanel.sceneObject(), "OK", "به‌روزرسانی", {0.5f, 0}, {280, 100}, {-150, 90});
    Button& close = MakeButton(alertPanel.sceneObject(), "Close", "بعداً", {0.5f, 0}, {220, 100}, {160, 90});
    auto& alert = alertRt.sceneObject().AddComponent<AlertBox>();
    alert._headerText = &headerText;
    alert._textToShow = &msgText;
    alert._okBtn = &ok;
    alert._closeBtn = &close;
    alertRt.sceneObject().SetActive(false);

    auto& w = root.AddComponent<LoadingWindow>();
    w.loadProgress = &slider;
    w.moduleName = &statusLabel;
    w.loadButton = &start;
    w._leftCharacter = &leftImg;
    w._rightCharacter = &rightImg;
    w._kelvraBigImage = &kelvraImg;
    w._Logo = &logoImg;
    w._ringLightAndCamera = &ringImg;
    w._dialoguePanel = &panelImg;
    w._dialoguePanelEventTrigger = &panelTap;
    w._tutorialCharacterRight = &tRightImg;
    w._tutorialCharacterLeft = &tLeftImg;
    w._tutorialDialogueBoxRight = &boxRight;
    w._tutorialDialogueBoxLeft = &boxLeft;
    w._tutorialLevelSelector = &selectorImg;
    w.Nameselection = &namesImg;
    w._dialogueRight = rightText;
    w._dialogueLeft = leftText;
    w._startGame = &enter;
    w._alertBox = &alert;
    w.playerNameToShow = &field;
    w._charNextSpriteRight = StartupArt::Sprite("art/startup/character_kelvra_happy.svg", 320, 450);
    w._charNextSpriteLeft = StartupArt::Sprite("art/startup/character_orin.svg", 300, 420);
}

}  // namespace Quillmoor::HomeDesign::GUI
