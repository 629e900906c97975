// The icon layer's and the event pop-up's layouts on the 720 × 1280 portrait canvas: the header
// along the top, the menu icons down both sides, the play button and the level list at the bottom,
// and the random-level tutorial's overlay over them. Art: assets/art/home_ui/icons/.

#include <memory>

#include "core/startup/startup_art.h"
#include "core/ui/layout_node.h"
#include "home_ui/icons/scene_ui_prototype.h"
#include "platform/scene/scene_object.h"
#include "platform/tween/shortcuts.h"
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

// Builds the path for this screen's own art: "settings" gives "art/home_ui/icons/settings.svg".
// Pictures shared with other screens, such as "art/ui/icon_gem.svg", lie outside that folder and
// are written out in full instead.
std::string Icon(const char* name) {
    return std::string("art/home_ui/icons/") + name + ".svg";
}

using Core::Modules::GUI::Node;

// A tappable picture: the image catches the touch and tints with the button.
Button& Tappable(RectTransform& rt, const std::string& art, int w, int h) {
    // The image has to exist first, because the button is given its address as the graphic to
    // tint. Both end up on the object of `rt`, so a tap anywhere on the picture belongs to that
    // one button.
    UI::Image& image = StartupArt::Picture(rt, art, w, h);
    image.raycastTarget = true;
    auto& button = rt.sceneObject().AddComponent<Button>();
    button.SetTargetGraphic(&image);
    return button;
}

// The icon's wiggle: the "giggle" trigger shakes it for a moment.
class GiggleShake : public StateMachineBehaviour {
public:
    // Works on the animator passed in and keeps no state of its own. That matters because one
    // instance serves every icon that uses the shared controller. The 0.4 matches the length given
    // to the Giggle state, so change the two together.
    void OnStateEnter(Animator& animator, const AnimatorStateInfo&, int) override {
        Tweens::ShakeScale(animator.sceneObject(), 0.4f);
    }
};

// Built on the first call and then shared by the daily reward, special offer and play buttons. A
// change made to the returned controller would therefore show on all three. Giggle names Idle as
// its follow-up state, so the icon comes to rest after one shake and can be triggered again.
std::shared_ptr<AnimatorController> GiggleController() {
    static std::shared_ptr<AnimatorController> controller = [] {
        auto c = std::make_shared<AnimatorController>();
        c->AddState("Idle", 1, true);
        c->AddState("Giggle", 0.4f, false, "Idle").behaviours.push_back(std::make_shared<GiggleShake>());
        c->AddTransition("Idle", "Giggle", "giggle");
        return c;
    }();
    return controller;
}

// Gives the object both halves of the wiggle: the animator that knows how to shake and the
// component that triggers it from time to time. The shake scales the whole object, so its children
// move with it.
void Wiggles(SceneObject& o) {
    o.AddComponent<Animator>().controller = GiggleController();
    o.AddComponent<PeriodicAnimatorTrigger>();
}

// One round icon of the family, 112 × 112, at `pos` from `anchor`.
template <typename T>
T& WithEnter(T& widget) {
    // The transition is placed on the widget's own object, and the widget keeps a reference to it.
    // The extra `template` keyword is required because the type of `widget` depends on T; without
    // it the `<` would be parsed as a comparison.
    widget.openUiTransition = &widget.sceneObject().template AddComponent<IconEnterTransition>();
    return widget;
}

// Assembles an icon in a fixed order: the node, then the picture and its button, then the widget T
// on the same object, then the enter transition. T is thus added to an object that already has its
// Button. T must have an openUiTransition member, or WithEnter will not compile.
template <typename T>
T& RoundIcon(SceneObject& parent, const char* name, const char* art, Vector2 anchor, Vector2 pos) {
    RectTransform& rt = Node(parent, name, anchor, {112, 112}, pos);
    Tappable(rt, Icon(art), 112, 112);
    return WithEnter(rt.sceneObject().AddComponent<T>());
}

// Makes one number slot for the header and returns its label, so the caller can store it in the
// owning widget. The text shows "0" until that widget writes a value. Wrapping is off so that a
// long number stays on one line and does not break inside the slot.
TextLabel& Counter(SceneObject& parent, const char* name, Vector2 pos) {
    RectTransform& slot = Node(parent, name, {0, 0.5f}, {112, 48}, pos);
    StartupArt::Picture(slot, Icon("slot"), 120, 56, {26, 26, 20, 20});
    TextLabel& text = StartupArt::Label(slot.sceneObject(), "Value", "0", 28, Color::White());
    text.SetBold(true);
    text.SetWrap(false);
    return text;
}

// Builds the four currency groups from left to right, each with its own widget, and then ties them
// to the TopPanel. The first three are 170 wide and 178 apart (92, 270, 448), which leaves gaps of
// 8; the coupon group is narrower, at 150. Widening a group means shifting those to its right.
TopPanel& BuildHeader(SceneObject& layer) {
    RectTransform& rt = Node(layer, "TopPanel", {0.5f, 1}, {704, 96}, {0, -58});
    StartupArt::Picture(rt, Icon("header_bar"), 240, 80, {36, 36, 24, 24});
    auto& header = rt.sceneObject().AddComponent<TopPanel>();

    // Energy, with its clock below.
    RectTransform& energyRt = Node(rt.sceneObject(), "Energy", {0, 0.5f}, {170, 80}, {92, 0});
    auto& energy = energyRt.sceneObject().AddComponent<EnergyIconInTopPanel>();
    energy._energy = &Counter(energyRt.sceneObject(), "Count", {86, 0});
    StartupArt::Picture(Node(energyRt.sceneObject(), "Icon", {0, 0.5f}, {64, 64}, {28, 0}), "art/ui/icon_energy.svg",
                        64, 64);
    RectTransform& energyPlus = Node(energyRt.sceneObject(), "Plus", {1, 0.5f}, {40, 40}, {-6, -18});
    // Only energy and gems get a plus button. Coins and coupons are plain displays here, with
    // nothing to tap.
    energy._energyBtn = &Tappable(energyPlus, Icon("plus"), 40, 40);
    RectTransform& timer = Node(energyRt.sceneObject(), "TimerGroup", {0.5f, 0}, {110, 36}, {10, -22});
    StartupArt::Picture(timer, Icon("timer_pill"), 110, 36);
    TextLabel& timerText = StartupArt::Label(timer.sceneObject(), "Time", "", 22, Color::White());
    timerText.SetWrap(false);
    timerText.SetMargins({28, 0, 4, 0});
    energy._timerText = &timerText;
    energy._timerGroup = &timer.sceneObject();
    // The timer and the infinite-energy pill share the same anchor and offset, so they would cover
    // each other if both were active. Both start hidden, and the energy widget holds the two group
    // objects in order to switch them.
    timer.sceneObject().SetActive(false);
    RectTransform& infinite = Node(energyRt.sceneObject(), "InfiniteEnergyGroup", {0.5f, 0}, {130, 36}, {10, -22});
    StartupArt::Picture(infinite, Icon("infinite_pill"), 130, 36);
    TextLabel& infiniteText = StartupArt::Label(infinite.sceneObject(), "Time", "", 22, Color::White());
    infiniteText.SetWrap(false);
    infiniteText.SetMargins({40, 0, 4, 0});
    energy._infiniteEnergyText = &infiniteText;
    energy._infiniteEnergyGroup = &infinite.sceneObject();
    infinite.sceneObject().SetActive(false);

    RectTransform& coinsRt = Node(rt.sceneObject(), "Coins", {0, 0.5f}, {170, 80}, {270, 0});
    auto& coins = coinsRt.sceneObject().AddComponent<CoinIconInTopPanel>();
    coins._coins = &Counter(coinsRt.sceneObject(), "Count", {86, 0});
    RectTransform& coinIcon = Node(coinsRt.sceneObject(), "Icon", {0, 0.5f}, {64, 64}, {28, 0});
    StartupArt::Picture(coinIcon, "art/ui/icon_coin.svg", 64, 64);
    // The gather point is the coin picture itself, not the whole group, whose middle would fall
    // nearer the number.
    coins._gatherPoint = &coinIcon.sceneObject();

    RectTransform& gemsRt = Node(rt.sceneObject(), "Gems", {0, 0.5f}, {170, 80}, {448, 0});
    auto& gems = gemsRt.sceneObject().AddComponent<GemsIconInTopPanel>();
    gems._gems = &Counter(gemsRt.sceneObject(), "Count", {86, 0});
    StartupArt::Picture(Node(gemsRt.sceneObject(), "Icon", {0, 0.5f}, {64, 64}, {28, 0}), "art/ui/icon_gem.svg", 64,
                        64);
    RectTransform& gemPlus = Node(gemsRt.sceneObject(), "Plus", {1, 0.5f}, {40, 40}, {-6, -18});
    gems._gemsBtn = &Tappable(gemPlus, Icon("plus"), 40, 40);

    RectTransform& couponsRt = Node(rt.sceneObject(), "Coupons", {0, 0.5f}, {150, 80}, {620, 0});
    auto& coupons = couponsRt.sceneObject().AddComponent<CouponInTopPanel>();
    coupons._coupons = &Counter(couponsRt.sceneObject(), "Count", {76, 0});
    StartupArt::Picture(Node(couponsRt.sceneObject(), "Icon", {0, 0.5f}, {56, 56}, {26, 0}), "art/ui/icon_coupon.svg",
                        56, 56);

    // The panel reaches its groups only through these four references, so a new currency needs a
    // field in TopPanel and a line here as well as its own node.
    header._energyIcon = &energy;
    header._coinsIcon = &coins;
    header._gemsIcon = &gems;
    header._couponsIcon = &coupons;
    auto& in = rt.sceneObject().AddComponent<TopPanelInTransition>();
    // Both transitions carry the header's resting offset, the same {0, -58} that its node was
    // created with. Moving the header means changing all three values together, or it will settle
    // somewhere other than where it was laid out.
    in._endPos = {0, -58};
    auto& out = rt.sceneObject().AddComponent<TopPanelOutTransition>();
    out._endPos = {0, -58};
    header.openUiTransition = &in;
    header.closeUiTransition = &out;
    return header;
}

// Fills `icons.randomTutorial`, so the controller component must already exist when this is
// called. The overlay is created after the columns, the play button and the header, which makes it
// the last child of the layer it has to cover.
void BuildRandomLevelTutorial(SceneObject& layer, SceneUiController& icons) {
    RectTransform& overlay = EnsureRectTransform(layer.CreateChild("RandomLevelsTutorial"));
    overlay.Stretch();
    auto& dim = overlay.sceneObject().AddComponent<UI::Image>();
    dim.SetColor({0, 0, 0, 0.45f});
    RectTransform& box = Node(overlay.sceneObject(), "DialogueBox", {0.5f, 0}, {600, 300}, {0, 420});
    StartupArt::Picture(box, Icon("tutorial_box"), 120, 120, {40, 40, 40, 40});
    RectTransform& textRt = Node(box.sceneObject(), "Text", {0.5f, 0.5f}, {540, 180}, {0, 40});
    // The Persian text says that the purple button means a random challenge level and that winning
    // it collects coupons. It refers to the play button's PurpleBtn sprite, so a new colour there
    // calls for a new text here.
    TextLabel& text = StartupArt::Label(textRt.sceneObject(), "Label",
                                        "دکمهٔ بنفش یعنی مرحلهٔ تصادفیِ چالش: با بردن آن کوپن جمع می‌کنی.", 28, Ink);
    RectTransform& okRt = Node(box.sceneObject(), "OkBtn", {0.5f, 0}, {200, 80}, {0, 60});
    // Built by hand because Tappable takes no border sizes. The borders let the 160 × 72 art fill
    // a 200 × 80 button without distorting its corners.
    UI::Image& okImage = StartupArt::Picture(okRt, "art/ui/button.svg", 160, 72, {32, 32, 28, 28});
    okImage.raycastTarget = true;
    auto& ok = okRt.sceneObject().AddComponent<Button>();
    ok.SetTargetGraphic(&okImage);
    StartupArt::Label(okRt.sceneObject(), "Text", "باشه", 32, Color::White()).SetBold(true);
    icons.randomTutorial._randomLevelsTutorial = &overlay;
    icons.randomTutorial._tutDialogueBox = &box;
    icons.randomTutorial._randomTutorialOkBtn = &ok;
    icons.randomTutorial._tutorialText = &text;
    // Hidden only after its parts are wired, so the overlay is complete but out of sight until the
    // tutorial starts.
    overlay.sceneObject().SetActive(false);
}

}  // namespace

// Builds the whole layer under `root` and returns its controller. The widgets are made first and
// kept as local references, then handed over to the controller near the end. An icon added here
// must also be assigned there, or the controller will hold an empty reference for it.
SceneUiController& BuildSceneUiController(SceneObject& root) {
    SceneObject& o = root.CreateChild("SceneUiController");
    EnsureRectTransform(o).Stretch();
    // Buttons are listened to from the first enabling on, so every reference is set before the
    // layer's component is added.
    SceneObject& left = o.CreateChild("Left");
    // Both column containers are stretched over the full layer, so the anchors {0, 1} and {1, 1}
    // used below mean the screen's top corners. Without the stretch, the icons would be placed
    // from the corners of a smaller box.
    EnsureRectTransform(left).Stretch();
    SceneObject& right = o.CreateChild("Right");
    EnsureRectTransform(right).Stretch();

    // The icons step down by 126, which is their height of 112 plus a gap of 14: -180, -306, -432
    // and so on. The right column uses the same steps with x mirrored, so the rows line up across
    // the screen. The places are fixed, so a hidden icon leaves its row empty.
    auto& settings = RoundIcon<SettingButton>(left, "SettingButton", "settings", {0, 1}, {72, -180});
    auto& profile = RoundIcon<ProfileButton>(left, "ProfileButton", "profile", {0, 1}, {72, -306});
    auto& leaderboard = RoundIcon<LeaderBoardButton>(left, "LeaderBoardButton", "leaderboard", {0, 1}, {72, -432});
    auto& chat = RoundIcon<ChatButton>(left, "ChatButton", "chat", {0, 1}, {72, -558});
    auto& online = RoundIcon<OnlineMultiplayerButton>(left, "OnlineMultiplayerButton", "online", {0, 1}, {72, -684});

    auto& shop = RoundIcon<ShopButtonInUiCanvas>(right, "ShopButton", "shop", {1, 1}, {-72, -180});
    RectTransform& dailySlot = Node(right, "DailyRewardButton", {1, 1}, {112, 112}, {-72, -306});
    // This button makes its own look inside the slot, so it does not go through RoundIcon. The
    // slot only gives it the same size and row spacing as its neighbours.
    auto& daily = DailyRewardButton::Build(dailySlot.sceneObject());
    Wiggles(daily.sceneObject());
    auto& ads = RoundIcon<SeeAdsBtn>(right, "SeeAdsBtn", "watch_ad", {1, 1}, {-72, -432});
    RectTransform& adsTimer = Node(ads.sceneObject(), "Timer", {0.5f, 0}, {140, 34}, {0, -8});
    TextLabel& adsTimerText = StartupArt::Label(adsTimer.sceneObject(), "Text", "", 22, Color::White());
    adsTimerText.SetWrap(false);
    // The label is a child of the ad button, so it disappears along with it. It starts blank and
    // has no picture behind it.
    ads._timerText = &adsTimerText;
    auto& social = RoundIcon<SocialButton>(right, "SocialButton", "instagram", {1, 1}, {-72, -558});

    RectTransform& offerRt = Node(right, "SpecialOfferButton", {1, 1}, {112, 112}, {-72, -684});
    Button& offerTap = Tappable(offerRt, Icon("special_offer"), 112, 112);
    // Adds the animator without the periodic trigger that Wiggles would bring, so nothing here
    // shakes this icon on a timer. The widget gets the animator through `_animator` instead.
    offerRt.sceneObject().AddComponent<Animator>().controller = GiggleController();
    auto& offer = WithEnter(offerRt.sceneObject().AddComponent<SpecialOfferButton>());
    offer._animator = offerRt.sceneObject().GetComponent<Animator>();
    // The click handler captures a Ref and not a plain pointer, and asks it for the button at
    // every tap. If the offer button is gone by then, the tap does nothing; a captured pointer
    // could be left dangling.
    Ref<SpecialOfferButton> offerRef(&offer);
    offerTap.onClick.Subscribe([offerRef] {
        if (auto* b = offerRef.Get()) b->OpenOffersButtonPressed();
    });

    RectTransform& eventRt = Node(right, "EventButton", {1, 1}, {112, 112}, {-72, -810});
    RectTransform& eventFace = Node(eventRt.sceneObject(), "EventFace", {0.5f, 0.5f}, {112, 112}, {0, 0});
    Button& eventsBtn = Tappable(eventFace, Icon("event"), 112, 112);
    RectTransform& careerFace = Node(eventRt.sceneObject(), "CareerFace", {0.5f, 0.5f}, {112, 112}, {0, 0});
    Button& careerBtn = Tappable(careerFace, Icon("career"), 112, 112);
    // The two faces lie exactly on top of each other, so only one may be active at a time, and the
    // event face is the one that starts visible. The timer below belongs to the parent, not to a
    // face, so switching faces leaves it in place.
    careerFace.sceneObject().SetActive(false);
    RectTransform& eventTimer = Node(eventRt.sceneObject(), "Timer", {0.5f, 0}, {150, 34}, {0, -8});
    StartupArt::Picture(eventTimer, Icon("popup_timer"), 120, 48, {24, 24, 24, 24});
    TextLabel& eventTimerText = StartupArt::Label(eventTimer.sceneObject(), "Text", "", 22, Color::White());
    eventTimerText.SetWrap(false);
    auto& event = WithEnter(eventRt.sceneObject().AddComponent<EventButton>());
    event._eventsBtn = &eventsBtn;
    event._careerBtn = &careerBtn;
    event._challengeTimer = &eventTimerText;
    // Switches off the parent, which hides both faces and the timer at once. Activating it again
    // brings back whichever face was left active.
    eventRt.sceneObject().SetActive(false);

    // The play button: its number, its arrow above it, and the level list beside it.
    RectTransform& playRt = Node(o, "Match3Button", {0.5f, 0}, {280, 120}, {0, 130});
    // The call is made for the image and button it adds to the object. The returned reference is
    // not needed, and the cast below keeps the compiler quiet about it.
    Button& playTap = Tappable(playRt, Icon("play_yellow"), 280, 120);
    (void)playTap;
    TextLabel& level = StartupArt::Label(playRt.sceneObject(), "Level", "1", 44, Ink);  // on the yellow button
    level.SetBold(true);
    level.SetWrap(false);
    level.SetMargins({60, 0, 0, 0});
    RectTransform& arrow = Node(playRt.sceneObject(), "Arrow", {0.5f, 1}, {80, 100}, {0, 70});
    StartupArt::Picture(arrow, Icon("pointer_arrow"), 80, 100);
    // The arrow hangs from the play button's top edge as its child, so it follows the button when
    // that moves or wiggles. It stays hidden until it is asked for.
    arrow.sceneObject().SetActive(false);
    Wiggles(playRt.sceneObject());
    auto& play = WithEnter(playRt.sceneObject().AddComponent<Match3Button>());
    // Both sprites are loaded at the 280 × 120 of the button itself, so swapping yellow for purple
    // changes neither the layout nor the touch area. The yellow one matches the picture already
    // shown.
    play.yellowBtn = StartupArt::Sprite(Icon("play_yellow"), 280, 120);
    play.PurpleBtn = StartupArt::Sprite(Icon("play_purple"), 280, 120);
    play._levelText = &level;
    play._arrow = &arrow.sceneObject();
    // Shares the play button's bottom-centre anchor and its y of 130, so the two stay level on a
    // screen of any width. Moving one up or down means moving the other as well.
    auto& levels = RoundIcon<LevelsButton>(o, "LevelsButton", "levels", {0.5f, 0}, {-230, 130});

    TopPanel& header = BuildHeader(o);
    auto& loader = o.AddComponent<TempInstagramLoader>();
    auto& icons = o.AddComponent<SceneUiController>();
    // The tutorial's references go into a member of the controller, which is why this call follows
    // the one that adds it.
    BuildRandomLevelTutorial(o, icons);
    icons._settingBtn = &settings;
    icons._profileBtn = &profile;
    icons._leaderBoardBtn = &leaderboard;
    icons._chatBtn = &chat;
    icons._onlineMultiplayerBtn = &online;
    icons._shopBtn = &shop;
    icons._dailyRewardBtn = &daily;
    icons._seeAdsBtn = &ads;
    icons._socialButton = &social;
    icons._specialOfferButton = &offer;
    icons._eventButton = &event;
    icons._mach3Btn = &play;
    icons._levelsBtn = &levels;
    icons._topPanel = &header;
    icons.instagramLoader = &loader;
    // Hidden until their gates open.
    for (SceneObject* gated : {&profile.sceneObject(), &leaderboard.sceneObject(), &chat.sceneObject(),
                               &online.sceneObject(), &daily.sceneObject(), &ads.sceneObject(),
                               &social.sceneObject()})
        gated->SetActive(false);
    // Settings, shop, special offer, level list, play button and header are still active at this
    // point. The event button is off too, but was switched off where it was built, so it is
    // missing from the list above.
    return icons;
}

// Builds the pop-up beside the icon layer, not inside it, and returns it still active; nothing
// here hides it. The panel's contents hang partly from its top edge and partly from its bottom
// edge, so changing the height of 820 moves the two groups apart or together.
EventPopUp& BuildEventPopUp(SceneObject& root) {
    SceneObject& o = root.CreateChild("EventPopUp");
    EnsureRectTransform(o).Stretch();
    auto& canvas = o.AddComponent<Canvas>();
    // With its own sorting order of 1, the pop-up is drawn above canvases of order 0, whatever its
    // place among its siblings. A canvas nested like this needs the raycaster added below, or its
    // button would receive no touches.
    canvas.SetOverrideSorting(true);
    canvas.SetSortingOrder(1);
    o.AddComponent<GraphicRaycaster>();
    RectTransform& dim = EnsureRectTransform(o.CreateChild("Dim"));
    dim.Stretch();
    dim.sceneObject().AddComponent<UI::Image>().SetColor({0, 0, 0, 0.45f});
    RectTransform& panel = Node(o, "Panel", {0.5f, 0.5f}, {640, 820}, {0, 0});
    // The borders of 28 keep the corners in shape while the 96 × 96 art is stretched to 640 × 820.
    // The colour is a tint laid over the shared panel art, not a separate picture.
    StartupArt::Picture(panel, "art/ui/panel.svg", 96, 96, {28, 28, 28, 28}).SetColor(Cream);
    // Offsets run to the middle of a node, so the photo covers 40 to 360 below the panel's top
    // edge (200 ± 160). The title then covers 375 to 445 (410 ± 35), which leaves 15 between them.
    // A taller photo would run into the title.
    RectTransform& photo = Node(panel.sceneObject(), "StagePhoto", {0.5f, 1}, {560, 320}, {0, -200});
    // The first stage's photo is only a starting picture. The image is handed to the pop-up as
    // `_stagePhoto`, so that another stage's photo can take its place.
    UI::Image& photoImage = StartupArt::Picture(photo, "art/home/stages/Stage_1_photo.svg", 560, 320);
    RectTransform& title = Node(panel.sceneObject(), "Title", {0.5f, 1}, {560, 70}, {0, -410});
    TextLabel& titleText = StartupArt::Label(title.sceneObject(), "Text", "", 40, Ink);
    titleText.SetBold(true);
    RectTransform& description = Node(panel.sceneObject(), "Description", {0.5f, 0.5f}, {560, 140}, {0, -70});
    TextLabel& descriptionText = StartupArt::Label(description.sceneObject(), "Text", "", 28, Ink);
    // Measured from the bottom edge, the timer covers 180 to 240 and the enter button 40 to 140,
    // so 40 stays free between them.
    RectTransform& timer = Node(panel.sceneObject(), "ChallengeTimerGroup", {0.5f, 0}, {520, 60}, {0, 210});
    StartupArt::Picture(timer, Icon("popup_timer"), 120, 48, {24, 24, 24, 24});
    TextLabel& timerText = StartupArt::Label(timer.sceneObject(), "Text", "", 26, Color::White());
    timerText.SetWrap(false);
    RectTransform& enterRt = Node(panel.sceneObject(), "EnterBtn", {0.5f, 0}, {280, 100}, {0, 90});
    UI::Image& enterImage = StartupArt::Picture(enterRt, "art/ui/button.svg", 160, 72, {32, 32, 28, 28});
    enterImage.raycastTarget = true;
    auto& enter = enterRt.sceneObject().AddComponent<Button>();
    enter.SetTargetGraphic(&enterImage);
    // The caption means "enter the challenge".
    StartupArt::Label(enterRt.sceneObject(), "Text", "ورود به چالش", 34, Color::White()).SetBold(true);
    auto& popUp = o.AddComponent<EventPopUp>();
    popUp._stagePhoto = &photoImage;
    popUp._title = &titleText;
    popUp._description = &descriptionText;
    // The pop-up gets the timer's group as well as its label, so the pill and the text can be
    // hidden together; hiding the label alone would leave an empty pill.
    popUp._challengeTimerGroup = &timer.sceneObject();
    popUp._challengeTimer = &timerText;
    popUp._enterBtn = &enter;
    return popUp;
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
