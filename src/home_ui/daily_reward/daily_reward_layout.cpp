// The calendar window for the 720 × 1280 portrait canvas: seven day cells in two rows, the chosen
// day's large crate and earnings, the countdown, the receive and close buttons, the gift-box burst
// and the confetti; and the home screen's daily reward button.

#include "core/startup/startup_art.h"
#include "core/ui/layout_node.h"
#include "core/ui/particle_wrapper.h"
#include "economy/earning_ui.h"
#include "home_ui/daily_reward/daily_reward_ui.h"
#include "platform/render/particle_system.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "core/ui/palette.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

using namespace Platform;
using namespace Platform::UI;
using Controllers::StartupArt;

namespace {

using Core::Modules::GUI::Palette::Ink;
using Core::Modules::GUI::Palette::Cream;
using Core::Modules::GUI::Palette::Teal;
using Core::Modules::GUI::Palette::Orange;

using Core::Modules::GUI::Node;

// Makes a one-shot emitter that stays still until ShowVfx plays it. The particles outlive the
// emission by a fifth of a second: a duration of 0.8 gives a lifetime of 1.0. The fixed seed gives
// both effects the same random sequence, and unscaled time keeps them running when game time is
// slowed or stopped.
Utilities::ParticleWrapper& Particles(SceneObject& parent, const char* name, Vector2 pos, float duration, int burst,
                                      Color color) {
    SceneObject& o = Node(parent, name, {0.5f, 0.5f}, {10, 10}, pos).sceneObject();
    auto& ps = o.AddComponent<ParticleSystem>();
    ps.duration = duration;
    ps.loop = false;
    ps.playOnAwake = false;
    ps.startLifetime = duration + 0.2f;
    ps.startSpeed = 5.0f;
    ps.startSize = 0.18f;
    ps.startColor = color;
    ps.gravityModifier = 0.6f;
    ps.rateOverTime = 30;
    ps.burstCount = burst;
    ps.coneAngle = 60;
    // Enough for one play of either effect: the confetti emits a burst of 60 plus 30 per second
    // for 2 seconds, which is 120.
    ps.maxParticles = 160;
    ps.screenSpace = true;
    ps.useUnscaledTime = true;
    ps.randomSeed = 11;
    return o.AddComponent<Utilities::ParticleWrapper>();
}

}  // namespace

// Builds the window object by object and hands the parts that change later to the DailyRewardUI
// component. Texts and pictures set here are placeholders where a day's data decides them; Show
// fills them in, so the window needs its Init and Show before it means anything to the player.
DailyRewardUI& DailyRewardUI::Build(SceneObject& root) {
    SceneObject& o = root.CreateChild("DailyReward");
    EnsureRectTransform(o).Stretch();
    // Over a story dialogue's letterbox bars, which would hide the title and the close button.
    auto& canvas = o.AddComponent<Canvas>();
    canvas.SetOverrideSorting(true);
    canvas.SetSortingOrder(3);
    o.AddComponent<GraphicRaycaster>();
    RectTransform& dim = EnsureRectTransform(o.CreateChild("Dim"));
    dim.Stretch();
    dim.sceneObject().AddComponent<UI::Image>().SetColor({0, 0, 0, 0.55f});
    RectTransform& panel = Node(o, "Panel", {0.5f, 0.5f}, {660, 1040}, {0, 0});
    StartupArt::Picture(panel, "art/ui/panel.svg", 96, 96, {28, 28, 28, 28}).SetColor(Cream);
    SceneObject& p = panel.sceneObject();
    RectTransform& title = Node(p, "Title", {0.5f, 1}, {560, 90}, {0, -70});
    StartupArt::Label(title.sceneObject(), "Text", "جایزهٔ روزانه", 44, Ink).SetBold(true);

    auto& window = o.AddComponent<DailyRewardUI>();
    // Both backgrounds are loaded once and shared by the seven cells. A cell later tells whether
    // it is selected by comparing its shown sprite with this one.
    auto selected = StartupArt::Sprite("art/home_ui/daily_day_back_selected.svg", 140, 160);
    auto deselected = StartupArt::Sprite("art/home_ui/daily_day_back.svg", 140, 160);
    // Right to left: day 1 stands top right; four cells above, three below.
    for (int i = 0; i < 7; ++i) {
        const int row = i < 4 ? 0 : 1;
        const int col = row == 0 ? i : i - 4;
        // Columns step 150 to the left, which leaves 10 between cells 140 wide. Day 1 (i = 0)
        // lands at x = 225 and day 4 at -225; the lower row starts with day 5 at 150 and ends with
        // day 7 at -150, so both rows are centred on the panel.
        const float x = row == 0 ? 225.0f - 150.0f * col : 150.0f - 150.0f * col;
        const float y = row == 0 ? -210.0f : -380.0f;
        const std::string name = "Day" + std::to_string(i + 1);
        RectTransform& cellRt = Node(p, name.c_str(), {0.5f, 1}, {140, 160}, {x, y});
        UI::Image& back = StartupArt::Picture(cellRt, "art/home_ui/daily_day_back.svg", 140, 160);
        // The back picture covers the whole cell and takes the clicks for the button on the same
        // object.
        back.raycastTarget = true;
        auto& button = cellRt.sceneObject().AddComponent<Button>();
        button.SetTargetGraphic(&back);
        RectTransform& crateRt = Node(cellRt.sceneObject(), "Crate", {0.5f, 0.5f}, {100, 100}, {0, 8});
        UI::Image& crate = StartupArt::Picture(crateRt, "art/home_ui/daily_crate_1.svg", 100, 100);
        RectTransform& dayRt = Node(cellRt.sceneObject(), "DayText", {0.5f, 0}, {130, 40}, {0, 22});
        TextLabel& dayText = StartupArt::Label(dayRt.sceneObject(), "Text", "", 26, Ink);
        RectTransform& checkRt = Node(cellRt.sceneObject(), "CheckMark", {1, 1}, {48, 48}, {-18, -18});
        UI::Image& check = StartupArt::Picture(checkRt, "art/ui/check.svg", 48, 48);
        // Check mark and active marker start hidden; the cell's Init and SetIsActiveDay decide
        // later which of them show.
        checkRt.sceneObject().SetActive(false);
        RectTransform& markerRt = Node(cellRt.sceneObject(), "ActiveMarker", {0.5f, 1}, {48, 24}, {0, 8});
        StartupArt::Picture(markerRt, "art/home_ui/daily_active_marker.svg", 64, 32);
        markerRt.sceneObject().SetActive(false);
        auto& cell = cellRt.sceneObject().AddComponent<DailyRewardElementUI>();
        cell._dayText = &dayText;
        cell._rewardCrateImage = &crate;
        cell._rewardReceivedCheckmarkImage = &check;
        cell._backImage = &back;
        cell._activeDayMarker = &markerRt.sceneObject();
        cell._backSpriteSelected = selected;
        cell._backSpriteDeSelected = deselected;
        cell._button = &button;
        // The position in this list is the zero-based day index that Cell looks up, so cells must
        // be added in day order.
        window._dailyRewardElementUis.emplace_back(&cell);
    }

    // Below the day cells, top to bottom without overlapping: the chosen day's crate, its earnings
    // (drawn smaller), the countdown, the receive button.
    RectTransform& bigRt = Node(p, "ActiveReward", {0.5f, 0.5f}, {180, 180}, {0, -45});
    window._activeRewardImage = &StartupArt::Picture(bigRt, "art/home_ui/daily_crate_1.svg", 180, 180);
    // Measured from the panel's centre, the lower day row ends at 60, the crate spans 45 to -135,
    // the earnings -145 to -305 once scaled, the countdown -327 to -383 and the button -392 to
    // -488. The gaps are about 10 to 20 units, so a change to one size or offset has to be checked
    // against its neighbours.
    RectTransform& earningsRt = Node(p, "Earnings", {0.5f, 0.5f}, {420, 200}, {0, -225});
    // The scale turns the height of 200 into 160, which is what makes room for the countdown
    // below.
    earningsRt.sceneObject().SetLocalScale({0.8f, 0.8f, 1});
    window._activePrizeEarningUI = &earningsRt.sceneObject().AddComponent<Economy::EarningUI>();
    window._activePrizeEarningUI->countColor = Ink;  // on the cream panel

    RectTransform& timeRt = Node(p, "TimeLeft", {0.5f, 0}, {420, 56}, {0, 165});
    StartupArt::Picture(timeRt, "art/ui/button.svg", 160, 72, {32, 32, 28, 28}).SetColor(Orange);
    window._timeLeftToUnlockText = &StartupArt::Label(timeRt.sceneObject(), "Text", "", 30, Color::White());
    // The window switches this whole object, background included, so the orange plate disappears
    // together with its text.
    window._timeLeftGO = &timeRt.sceneObject();

    RectTransform& receiveRt = Node(p, "ReceiveBtn", {0.5f, 0}, {280, 96}, {0, 80});
    UI::Image& receiveImage = StartupArt::Picture(receiveRt, "art/ui/button.svg", 160, 72, {32, 32, 28, 28});
    receiveImage.raycastTarget = true;
    receiveImage.SetColor(Teal);
    auto& receive = receiveRt.sceneObject().AddComponent<Button>();
    receive.SetTargetGraphic(&receiveImage);
    StartupArt::Label(receiveRt.sceneObject(), "Text", "دریافت", 38, Color::White()).SetBold(true);
    window._receiveButton = &receive;

    RectTransform& closeRt = Node(p, "CloseBtn", {1, 1}, {84, 84}, {-50, -50});  // inside the corner
    UI::Image& closeImage = StartupArt::Picture(closeRt, "art/ui/icon_close.svg", 84, 84);
    closeImage.raycastTarget = true;
    auto& close = closeRt.sceneObject().AddComponent<Button>();
    close.SetTargetGraphic(&closeImage);
    window._closeButton = &close;

    // The gift box sits on the panel, while the confetti hangs on the window itself, 620 above the
    // centre and so 20 below the top edge of a canvas 1280 high. Their roles differ too: ShowVfx
    // waits for the confetti to finish, not for the gift box.
    window._giftBox = &Particles(p, "GiftBox", {0, -60}, 0.8f, 30, Color{1.0f, 0.85f, 0.3f, 1.0f});
    window._confetti = &Particles(o, "Confetti", {0, 620}, 2.0f, 60, Color{1.0f, 0.6f, 0.7f, 1.0f});
    return window;
}

// Builds the icon with its caption and returns the widget. Only the size is set here, so the
// caller has to place the button.
DailyRewardButton& DailyRewardButton::Build(SceneObject& parent) {
    RectTransform& rt = EnsureRectTransform(parent.CreateChild("DailyRewardBtn"));
    // The slot's size, so the crate and its caption stay on the screen and clear of the icon below.
    rt.SetSizeDelta({112, 112});
    UI::Image& icon = StartupArt::Picture(rt, "art/home_ui/daily_crate_3.svg", 112, 112);
    icon.raycastTarget = true;
    auto& button = rt.sceneObject().AddComponent<Button>();
    button.SetTargetGraphic(&icon);
    // With a height of 34 and its centre 17 above the lower edge, the caption covers exactly the
    // bottom strip of the icon.
    RectTransform& textRt = Node(rt.sceneObject(), "TimeLeft", {0.5f, 0}, {112, 34}, {0, 17});
    StartupArt::Picture(textRt, "art/ui/button.svg", 160, 72, {32, 32, 28, 28}).SetColor(Orange);
    TextLabel& text = StartupArt::Label(textRt.sceneObject(), "Text", ClaimCaption, 20, Color::White());
    text.SetWrap(false);
    text.SetMargins({6, 0, 6, 0});
    // The caption alternates between the claim text and a countdown, which grows from 8 to 10 or
    // more characters when a day or more is left. It must stay on one line, so the font shrinks
    // instead of wrapping.
    text.SetAutoSize(true);
    text.SetAutoSizeRange(14, 20);
    // The Button is added before the widget, whose Awake looks for one on its own object when
    // _dailyRewardBtn is not yet assigned.
    auto& widget = rt.sceneObject().AddComponent<DailyRewardButton>();
    widget._dailyRewardBtn = &button;
    widget._timeLeftToDailyText = &text;
    return widget;
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
