/*
 * Builds a whole screen of UI objects in code. Small helpers create nodes, labels and buttons, and
 * BuildDemoUiScene stacks the sections at fixed distances below the top of the canvas. One rounded
 * sprite is shared by the sliced images and gets its colour from each image's tint. Within a
 * section the child graphics and rects are created first, because the toggle, slider, input field
 * and dropdown are then given pointers to them. Tweens and click handlers come last and only with
 * options.animate; registering the scene stores a copy of the options for a later build.
 */
#include "platform/ui/demo/demo_ui.h"

#include <cmath>
#include <string>

#include "platform/ui/canvas.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/layout.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "platform/ui/tween_shortcuts.h"

namespace Quillmoor::Platform::UI::Demo {

namespace {

// A white rounded rectangle for nine-slicing (tinted by the image colour).
std::shared_ptr<UiSprite> RoundedSprite(int size, int radius) {
    // The corners are drawn by distance, so no texture file is needed. The radius must not exceed
    // half the size, because std::clamp needs its lower bound to be no greater than its upper one.
    Platform::Image img(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Pulls the pixel centre into the inner square that starts one radius from each edge.
            // With size 48 and radius 16 that square runs from 16 to 32, so pixels along a
            // straight side differ from it on one axis only and the corners are measured from the
            // nearest arc centre.
            float cx = std::clamp(x + 0.5f, float(radius), float(size - radius));
            float cy = std::clamp(y + 0.5f, float(radius), float(size - radius));
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            // Gives a soft edge one pixel wide. For 48 and 16, the middle of the left edge has d =
            // 15.5 and alpha 1, while the corner pixel has d of about 21.9 and alpha 0.
            float a = std::clamp(radius - d + 0.5f, 0.0f, 1.0f);
            img.SetPixel(x, y, {1, 1, 1, a});
        }
    }
    // The border reaches two pixels past the curve, so the stretched part holds only opaque
    // pixels. A radius of 16 gives borders of 18, which leaves 12 of the 48 pixels to stretch.
    float b = float(radius + 2);
    return UiSprite::FromImage(std::move(img), {b, b, b, b});
}

// Every object below the canvas root is made through here, so each has a rect to lay out;
// sceneObject() on the result leads back to the new child for adding components.
RectTransform& Node(SceneObject& parent, const std::string& name) {
    return EnsureRectTransform(parent.CreateChild(name));
}

// Anchored to the top centre of the parent, `top` pixels down.
RectTransform& TopNode(SceneObject& parent, const std::string& name, float top, Vector2 size) {
    RectTransform& rt = Node(parent, name);
    rt.SetAnchors({0.5f, 1}, {0.5f, 1});
    // With the pivot on the top edge, a node grows downwards from its `top` value, so the space it
    // takes is simply top to top + height.
    rt.SetPivot({0.5f, 1});
    rt.SetSizeDelta(size);
    // Anchored y grows upwards, hence the minus sign: a top of 120 becomes y = -120.
    rt.SetAnchoredPosition({0, -top});
    return rt;
}

// Stretches a centred label over its whole parent. Callers narrow it afterwards with margins or
// another alignment through the returned reference.
TextLabel& Label(SceneObject& parent, const std::string& name, const std::string& text, float size,
                 Color color = Color::White()) {
    RectTransform& rt = Node(parent, name);
    rt.Stretch();
    auto& t = rt.sceneObject().AddComponent<TextLabel>();
    t.SetText(text);
    t.SetFontSize(size);
    t.SetColor(color);
    t.SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
    // EventSystem::RaycastAll skips graphics with this flag off, so a press on the text lands on
    // the control's image behind it.
    t.raycastTarget = false;
    return t;
}

// The image and the Button sit on the same object, so the image is what the pointer hits. No size
// is set here: the caller's layout group is expected to place the button.
Button& MakeButton(SceneObject& parent, const std::string& name, const std::string& text,
                   const std::shared_ptr<UiSprite>& sprite, Color color) {
    RectTransform& rt = Node(parent, name);
    auto& img = rt.sceneObject().AddComponent<Image>();
    img.SetSprite(sprite);
    img.SetType(Image::Type::Sliced);
    img.SetColor(color);
    auto& b = rt.sceneObject().AddComponent<Button>();
    Label(rt.sceneObject(), "Text", text, 30);
    return b;
}

}  // namespace

// The sections must be kept from overlapping by hand, as nothing lays them out together. Their
// vertical ranges are Header 20-110, Texts 120-370, NameField 380-460, Buttons 480-570, Controls
// 590-660, List 680-980 and Panel 1000-1260, which fits a canvas 1280 high. Making one section
// taller means moving those below it.
SceneObject& BuildDemoUiScene(Scene& scene, const DemoUiOptions& options) {
    auto rounded = RoundedSprite(48, 16);
    const Color panelColor = Color::FromRGBA8(0x2B, 0x31, 0x5E);
    const Color accent = Color::FromRGBA8(0xF2, 0xA6, 0x3B);
    const Color soft = Color::FromRGBA8(0xE8, 0xEA, 0xF6);

    // Touches reach the controls only through an EventSystem, so without this object the screen
    // would draw but not respond.
    scene.CreateObject("EventSystem").AddComponent<EventSystem>();
    SceneObject& root = scene.CreateObject("DemoCanvas");
    AddScreenCanvas(root, 0);

    RectTransform& bg = Node(root, "Background");
    bg.Stretch();
    bg.sceneObject().AddComponent<Image>().SetColor(Color::FromRGBA8(0x1B, 0x1F, 0x3B));

    // Labels in several sizes, right-to-left with digits and Latin mixed in.
    RectTransform& header = TopNode(root, "Header", 20, {680, 90});
    TextLabel& title = Label(header.sceneObject(), "Title", "نمایش ابزارهای رابط کاربری", 44, accent);
    title.SetBold(true);
    RectTransform& texts = TopNode(root, "Texts", 120, {680, 250});
    auto& tv = texts.sceneObject().AddComponent<VerticalLayoutGroup>();
    tv.spacing = 6;
    // The rows keep their own preferred heights instead of sharing out the spare space. They need
    // 64 + 51.2 + 38.4 + 50 plus three gaps of 6, or 221.6 of the 250 available.
    tv.childForceExpandHeight = false;
    const struct {
        const char* text;
        float size;
    } lines[] = {
        {"به سرور متصل نیستید.", 40},
        {"نسخه 2.5.1 با 3 مرحله‌ی تازه (Beta)", 32},
        {"متن کوچک‌تر برای توضیح: کارها را یکی‌یکی انجام بدهید.",
         24},
    };
    for (auto& l : lines) {
        TextLabel& t = Label(texts.sceneObject(), "Line", l.text, l.size, soft);
        t.SetAlignment(HorizontalAlign::Right, VerticalAlign::Middle);
        // The row height follows the font size, leaving room above and below the glyphs: size 40
        // gives 64 and size 24 gives 38.4.
        t.GetComponent<RectTransform>()->sceneObject().AddComponent<LayoutElement>().SetPreferredHeight(
            l.size * 1.6f);
    }
    TextLabel& fitted = Label(texts.sceneObject(), "AutoSized",
                              "این متن بلند خودش اندازه‌اش را کوچک می‌کند تا در کادر جا شود و بیرون "
                              "نزند",
                              40, accent);
    fitted.SetAutoSize(true);
    // The upper limit equals the size passed to Label, so the text can only shrink, down to 16, to
    // fit the fixed row height of 50.
    fitted.SetAutoSizeRange(16, 40);
    fitted.GetComponent<RectTransform>()->sceneObject().AddComponent<LayoutElement>().SetPreferredHeight(50);

    // The input field.
    RectTransform& fieldRt = TopNode(root, "NameField", 380, {600, 80});
    auto& fieldImg = fieldRt.sceneObject().AddComponent<Image>();
    fieldImg.SetSprite(rounded);
    fieldImg.SetType(Image::Type::Sliced);
    fieldImg.SetColor(soft);
    auto& field = fieldRt.sceneObject().AddComponent<InputField>();
    TextLabel& placeholder = Label(fieldRt.sceneObject(), "Placeholder", "نام خود را بنویسید…", 30,
                                   Color{0.35f, 0.35f, 0.45f, 0.8f});
    placeholder.SetMargins({20, 20, 0, 0});
    placeholder.SetAlignment(HorizontalAlign::Right, VerticalAlign::Middle);
    // Size, margins and alignment match the placeholder's, so typed text appears exactly where the
    // hint stood.
    TextLabel& fieldText = Label(fieldRt.sceneObject(), "Text", "", 30, Color::Black());
    fieldText.SetMargins({20, 20, 0, 0});
    fieldText.SetAlignment(HorizontalAlign::Right, VerticalAlign::Middle);
    field.SetTextComponent(&fieldText);
    field.SetPlaceholder(&placeholder);
    field.characterLimit = 24;

    // Buttons in a row.
    RectTransform& row = TopNode(root, "Buttons", 480, {640, 90});
    auto& hl = row.sceneObject().AddComponent<HorizontalLayoutGroup>();
    hl.spacing = 20;
    // Only Start and Quit are kept in variables, because the animate block below subscribes to
    // their clicks.
    Button& start = MakeButton(row.sceneObject(), "Start", "شروع", rounded, accent);
    MakeButton(row.sceneObject(), "Settings", "تنظیمات", rounded, Color::FromRGBA8(0x4F, 0x8A, 0xD9));
    Button& quit = MakeButton(row.sceneObject(), "Quit", "خروج", rounded, Color::FromRGBA8(0xD9, 0x4F, 0x5C));

    // A toggle, a slider and a dropdown.
    RectTransform& controls = TopNode(root, "Controls", 590, {640, 70});
    RectTransform& toggleRt = Node(controls.sceneObject(), "Toggle");
    toggleRt.SetAnchors({1, 0.5f}, {1, 0.5f});
    toggleRt.SetPivot({1, 0.5f});
    toggleRt.SetSizeDelta({190, 60});
    auto& box = Node(toggleRt.sceneObject(), "Box");
    box.SetAnchors({1, 0.5f}, {1, 0.5f});
    box.SetPivot({1, 0.5f});
    box.SetSizeDelta({50, 50});
    auto& boxImg = box.sceneObject().AddComponent<Image>();
    boxImg.SetSprite(rounded);
    boxImg.SetType(Image::Type::Sliced);
    auto& check = Node(box.sceneObject(), "Check");
    check.SetSizeDelta({30, 30});
    auto& checkImg = check.sceneObject().AddComponent<Image>();
    checkImg.SetColor(accent);
    checkImg.raycastTarget = false;
    auto& toggle = toggleRt.sceneObject().AddComponent<Toggle>();
    toggle.SetTargetGraphic(&boxImg);
    toggle.SetGraphic(&checkImg);
    // Sets the starting state without raising the change event.
    toggle.SetIsOnWithoutNotify(true);
    TextLabel& toggleText = Label(toggleRt.sceneObject(), "Label", "صدا روشن", 26, soft);
    // Keeps the text clear of the box on the right: 50 for the box and 10 for the gap.
    toggleText.SetMargins({0, 60, 0, 0});
    toggleText.SetAlignment(HorizontalAlign::Right, VerticalAlign::Middle);

    RectTransform& sliderRt = Node(controls.sceneObject(), "Slider");
    sliderRt.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    sliderRt.SetSizeDelta({200, 24});
    sliderRt.SetAnchoredPosition({20, 0});
    auto& track = sliderRt.sceneObject().AddComponent<Image>();
    track.SetSprite(rounded);
    track.SetType(Image::Type::Sliced);
    track.SetColor(Color{1, 1, 1, 0.25f});
    RectTransform& fill = Node(sliderRt.sceneObject(), "Fill");
    fill.SetAnchors({0, 0}, {0.5f, 1});
    // A zero size delta makes the fill exactly as large as its anchored area, which is the left
    // half of the track at this point.
    fill.SetSizeDelta({0, 0});
    auto& fillImg = fill.sceneObject().AddComponent<Image>();
    fillImg.SetColor(accent);
    fillImg.raycastTarget = false;
    RectTransform& handle = Node(sliderRt.sceneObject(), "Handle");
    handle.SetSizeDelta({36, 36});
    auto& handleImg = handle.sceneObject().AddComponent<Image>();
    handleImg.SetSprite(rounded);
    handleImg.SetType(Image::Type::Sliced);
    auto& slider = sliderRt.sceneObject().AddComponent<Slider>();
    slider.SetFillRect(&fill);
    slider.SetHandleRect(&handle);
    slider.SetTargetGraphic(&handleImg);
    // The value is set last, when the slider already has the fill and handle that display it.
    slider.SetValue(0.6f);

    RectTransform& ddRt = Node(controls.sceneObject(), "Dropdown");
    ddRt.SetAnchors({0, 0.5f}, {0, 0.5f});
    ddRt.SetPivot({0, 0.5f});
    ddRt.SetSizeDelta({170, 60});
    auto& ddImg = ddRt.sceneObject().AddComponent<Image>();
    ddImg.SetSprite(rounded);
    ddImg.SetType(Image::Type::Sliced);
    ddImg.SetColor(soft);
    auto& dropdown = ddRt.sceneObject().AddComponent<Dropdown>();
    TextLabel& caption = Label(ddRt.sceneObject(), "Caption", "", 26, Color::Black());
    // The caption is still empty here, as there are no options yet. AddOptions then refreshes it,
    // and with the value at 0 it shows the first option.
    dropdown.SetCaptionText(&caption);
    dropdown.AddOptions({"آسان", "متوسط", "سخت"});
    dropdown.itemFontSize = 26;
    // Show reads the item sizes each time it builds the list, so they can be set after the
    // options. Three options at 56 make a list 168 high.
    dropdown.itemHeight = 56;

    // The scroll list: a masked viewport over a column that grows with its rows.
    RectTransform& list = TopNode(root, "List", 680, {640, 300});
    auto& listImg = list.sceneObject().AddComponent<Image>();
    listImg.SetSprite(rounded);
    listImg.SetType(Image::Type::Sliced);
    listImg.SetColor(panelColor);
    list.sceneObject().AddComponent<RectMask2D>();
    auto& scroll = list.sceneObject().AddComponent<ScrollRect>();
    scroll.horizontal = false;
    scroll.movementType = ScrollRect::MovementType::Clamped;
    RectTransform& content = Node(list.sceneObject(), "Content");
    // Anchored across the top edge with the pivot there too, the column keeps the viewport's width
    // and grows downwards as rows are added.
    content.SetAnchors({0, 1}, {1, 1});
    content.SetPivot({0.5f, 1});
    content.SetSizeDelta({0, 0});
    auto& cv = content.sceneObject().AddComponent<VerticalLayoutGroup>();
    cv.padding = {10, 10, 10, 10};
    cv.spacing = 8;
    cv.childForceExpandHeight = false;
    // Takes the column's height from its rows. The default 20 rows need 20 * 64 + 19 * 8 + 20 of
    // padding = 1452, far more than the 300 visible, so the list scrolls.
    content.sceneObject().AddComponent<ContentSizeFitter>().verticalFit =
        ContentSizeFitter::FitMode::PreferredSize;
    scroll.SetContent(&content);
    for (int i = 0; i < options.listRows; ++i) {
        RectTransform& r = Node(content.sceneObject(), "Row " + std::to_string(i + 1));
        r.sceneObject().AddComponent<LayoutElement>().SetPreferredHeight(64);
        auto& ri = r.sceneObject().AddComponent<Image>();
        ri.SetSprite(rounded);
        ri.SetType(Image::Type::Sliced);
        ri.SetColor(i % 2 ? Color{1, 1, 1, 0.10f} : Color{1, 1, 1, 0.18f});
        // A row is both clickable and part of the scroll area. A tap clicks it, while a movement
        // past the drag threshold goes to the ScrollRect and cancels the click in
        // EventSystem::ProcessMove.
        r.sceneObject().AddComponent<Button>();
        RectTransform& icon = Node(r.sceneObject(), "Icon");
        icon.SetAnchors({0, 0.5f}, {0, 0.5f});
        icon.SetSizeDelta({44, 44});
        icon.SetAnchoredPosition({36, 0});
        auto& ii = icon.sceneObject().AddComponent<Image>();
        ii.SetType(Image::Type::Filled);
        ii.SetFillMethod(Image::FillMethod::Radial360);
        // The radial fill cycles every ten rows: i = 0 gives 0.1, i = 9 gives a full circle and i
        // = 10 starts again at 0.1.
        ii.SetFillAmount(float(i % 10 + 1) / 10);
        ii.SetColor(accent);
        ii.raycastTarget = false;
        for (int s = 0; s < 3; ++s) {
            RectTransform& star = Node(r.sceneObject(), "Star");
            star.SetAnchors({0, 0.5f}, {0, 0.5f});
            star.SetSizeDelta({14, 14});
            star.SetAnchoredPosition({76 + 20.0f * float(s), 0});
            auto& si = star.sceneObject().AddComponent<Image>();
            si.SetSprite(rounded);
            si.SetType(Image::Type::Sliced);
            // Lights one, two or three stars in turn: i = 0 lights one, i = 2 all three, i = 3 one
            // again.
            si.SetColor(s <= i % 3 ? accent : Color{1, 1, 1, 0.3f});
            si.raycastTarget = false;
        }
        TextLabel& t =
            Label(r.sceneObject(), "Text", "ردیف " + std::to_string(i + 1) + " از فهرست", 28, soft);
        // The left margin of 140 clears the icon and the stars, the last of which is placed at
        // 116.
        t.SetMargins({140, 20, 0, 0});
        t.SetAlignment(HorizontalAlign::Right, VerticalAlign::Middle);
    }

    // The tweened panel with a grid of tiles.
    RectTransform& panel = TopNode(root, "Panel", 1000, {640, 260});
    auto& panelImg = panel.sceneObject().AddComponent<Image>();
    panelImg.SetSprite(rounded);
    panelImg.SetType(Image::Type::Sliced);
    panelImg.SetColor(panelColor);
    // The group lets the Start handler fade the panel with all its children through one alpha
    // value.
    auto& panelGroup = panel.sceneObject().AddComponent<CanvasGroup>();
    RectTransform& grid = Node(panel.sceneObject(), "Grid");
    grid.Stretch();
    auto& gl = grid.sceneObject().AddComponent<GridLayoutGroup>();
    gl.cellSize = {44, 44};
    gl.spacing = {10, 10};
    // The padding leaves 604 by 216. Eleven columns of tiles fit (11 * 44 + 10 * 10 = 584), so the
    // default 44 tiles make four rows, 206 high. A fifth row would no longer fit.
    gl.padding = {18, 18, 22, 22};
    gl.childAlignment = TextAnchor::MiddleCenter;
    std::vector<RectTransform*> tiles;
    for (int i = 0; i < options.gridTiles; ++i) {
        RectTransform& tile = Node(grid.sceneObject(), "Tile");
        auto& ti = tile.sceneObject().AddComponent<Image>();
        ti.SetSprite(rounded);
        ti.SetType(Image::Type::Sliced);
        // Runs from 0 towards 1 over the tiles and shifts the tint from blue to pink: tile 22 of
        // 44 has h = 0.5 and the colour (0.7, 0.5, 0.75).
        float h = float(i) / float(std::max(1, options.gridTiles));
        ti.SetColor({0.4f + 0.6f * h, 0.5f, 1.0f - 0.5f * h, 1});
        ti.raycastTarget = false;
        tiles.push_back(&tile);
    }
    // A child of the panel, not of the grid, so the grid layout leaves it at the corner; created
    // after the grid.
    RectTransform& badge = Node(panel.sceneObject(), "Badge");
    badge.SetAnchors({1, 1}, {1, 1});
    badge.SetSizeDelta({64, 64});
    auto& badgeImg = badge.sceneObject().AddComponent<Image>();
    badgeImg.SetSprite(rounded);
    badgeImg.SetType(Image::Type::Sliced);
    badgeImg.SetColor(accent);
    Label(badge.sceneObject(), "Count", "12", 30, Color::Black());

    if (options.animate) {
        // The panel comes in from below with a little overshoot, then its badge pulses forever.
        panel.SetAnchoredPosition({0, -1400});
        // The end value must equal the `top` given to TopNode for this panel, so that it rests in
        // the same place with or without animation.
        Tweens::AnchorPosY(panel, -1000, 0.8f).SetEase(Ease::OutBack, 1.2f).SetDelay(0.2f);
        Tweens::Scale(badge.sceneObject(), 1.15f, 0.6f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
        // The click handler can run long after this function returns, so it holds Refs and tests
        // them before use instead of keeping plain references.
        Ref<CanvasGroup> group(&panelGroup);
        Ref<RectTransform> panelRef(&panel);
        start.onClick.Subscribe([group, panelRef] {
            if (!group || !panelRef) return;
            Sequence s = Tweens::NewSequence();
            // Join runs the shake alongside the first fade; the second Append then brings the
            // alpha back to 1.
            s.Append(Tweens::Fade(*group, 0.3f, 0.25f).SetEase(Ease::OutQuad))
                .Join(Tweens::ShakePosition(panelRef->sceneObject(), 0.4f))
                .Append(Tweens::Fade(*group, 1, 0.25f).SetEase(Ease::InQuad));
        });
        quit.onClick.Subscribe([] {
            if (auto* e = Engine::Current()) e->Quit();
        });
    }
    return root;
}

// The lambda copies the options, because the argument may be the temporary made for the default
// parameter, which is gone by the time the scene is built.
void RegisterDemoUiScene(Engine& engine, const DemoUiOptions& options) {
    engine.scenes().RegisterScene(kDemoUiScene,
                                  [options](Scene& scene) { BuildDemoUiScene(scene, options); });
}

}  // namespace Quillmoor::Platform::UI::Demo
