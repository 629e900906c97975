/*
 * Runs the star rating window and builds its scene objects in code. A click on a star's button is
 * passed on as that star's number, which sets the rating, recolours the row and unlocks the rate
 * button. Low ratings are reported at once, while high ones open a store page and leave the result
 * to the return watch. Closing resets the stars but not the watch, which is stopped only when the
 * window is destroyed. Build fills the references that Init needs to connect the stars, so it has
 * to run first.
 */
#include "home_ui/social/rate_us_menu.h"

#include "core/startup/startup_art.h"
#include "core/ui/layout_node.h"
#include "home_ui/social/outside_links.h"
#include "home_ui/social/social_action_records.h"
#include "platform/device/android_bridge.h"
#include "platform/device/device.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"
#include "platform/util/diag.h"
#include "server/shop/store_intents.h"
#include "core/ui/palette.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

using namespace Platform;
using namespace Platform::UI;
using Controllers::StartupArt;

namespace {
constexpr std::string_view Category = "RateUsMenu";
}

// ---- stars ----

void RatingStar::SetColor(Color c) {
    if (auto* b = _button.Get())
        if (auto* g = b->targetGraphic()) g->SetColor(c);
}

// Reads the colour back from the graphic, as the star keeps no flag of its own. The exact
// comparison holds because SetYellow writes the same constant. False when the button or its
// graphic is missing.
bool RatingStar::IsYellow() const {
    auto* b = _button.Get();
    auto* g = b ? b->targetGraphic() : nullptr;
    return g && g->color() == Yellow;
}

// ---- the window ----

void RateUsMenu::Init() {
    Window::Init();
    Initialize();
}

// Runs from Init and again after each close, so the old star connections must go first; otherwise
// one click would be handled once more for every time the window had been closed.
void RateUsMenu::Initialize() {
    if (auto* rate = _rateBtn.Get()) rate->SetInteractable(false);
    _starClicks.DisconnectAll();
    for (auto& ref : _stars) {
        RatingStar* star = ref.Get();
        if (!star) continue;
        star->SetGray();
        _starClicks.Add(star->Clicked.Subscribe([this](std::int32_t n) { Star_Clicked(n); }));
        // Two steps: the button's click raises the star's Clicked with its index, and the
        // subscription above brings that to Star_Clicked. The Ref is looked up at click time, so a
        // star that is gone is skipped.
        if (auto* b = star->_button.Get())
            _starClicks.Add(b->onClick.Subscribe([s = Ref<RatingStar>(star)] {
                if (auto* st = s.Get()) st->Clicked.Raise(st->index);
            }));
    }
}

// Star numbers start at 1 and list positions at 0: star 3 turns positions 0, 1 and 2 yellow and 3
// and 4 gray. Picking a lower star later grays the ones above it again.
void RateUsMenu::Star_Clicked(std::int32_t star) {
    _rating = star;
    if (auto* rate = _rateBtn.Get()) rate->SetInteractable(true);
    for (std::size_t i = 0; i < _stars.size(); ++i)
        if (auto* s = _stars[i].Get()) {
            if (static_cast<std::int32_t>(i) < star)
                s->SetYellow();
            else
                s->SetGray();
        }
}

// A rating of 3 raises RateDone right here, while 4 raises nothing yet if the store opened.
// _rating must be read before Close, since OnClosed sets it back to 0.
void RateUsMenu::OnRateBtn() {
    if (_rating < 4) {
        // Handlers get a local copy, so one that changes _data does not alter what the next
        // handler sees.
        const SocialActionData data = _data;
        RateDone.Raise(data);
    } else if (TryOpenStoreForRating()) {
        StartReturnWatch();
    }
    Close();
}

// Both callbacks hold a Ref instead of the raw pointer and do nothing once the window is gone.
// Exactly one event follows a watch that runs to its end: RateDone after leaving and coming back,
// FailedToOpenApp if focus was never lost.
void RateUsMenu::StartReturnWatch() {
    Ref<RateUsMenu> self(this);
    // The window is closed by then: the watch reports from its own task.
    _watch.Begin(
        [self] {
            if (auto* w = self.Get()) {
                w->Close();
                const SocialActionData data = w->_data;
                w->RateDone.Raise(data);
            }
        },
        [self] {
            if (auto* w = self.Get()) {
                const SocialActionData data = w->_data;
                w->FailedToOpenApp.Raise(data);
            }
        });
}

std::string RateUsMenu::PackageName() {
    if (auto* android = Device::Current().Android()) {
        std::string name = android->PackageName();
        if (!name.empty()) return name;
    }
    return DesktopPackageName;
}

// True means a page was handed on, and only then does the caller start the watch. An unresolved
// market is just logged; FailedToOpenApp is raised here only after the attempts to open a page
// have failed.
bool RateUsMenu::TryOpenStoreForRating() {
    StoreIntents::StoreMarketType market{};
    std::string error;
    if (!StoreIntents::TryResolveMarketForStoreIntent(market, error)) {
        Diag::Warn(Category, error);
        return false;
    }
    const std::string package = PackageName();
    StoreIntents intents;
    if (intents.Like(package)) return true;
    // No market apps without Android: the market's web page stands in for its review page.
    if (!Device::Current().Android()) {
        // Every market other than CafeBazaar gets the Myket page.
        const std::string page = market == Store::StoreMarketType::CafeBazaar ? "https://cafebazaar.ir/app/" + package
                                                                              : "https://myket.ir/app/" + package;
        if (Social::OpenOutsideLink(page)) return true;
    }
    const SocialActionData data = _data;
    FailedToOpenApp.Raise(data);
    return false;
}

void RateUsMenu::OnLaterBtn() {
    Close();
}

void RateUsMenu::OnBackBtnPressed() {
    Close();
}

// The next opening starts with gray stars and a locked rate button. _watch is left running on
// purpose: OnRateBtn closes the window just after starting it.
void RateUsMenu::OnClosed() {
    Window::OnClosed();
    _rating = 0;
    Initialize();
}

void RateUsMenu::OnEnable() {
    Window::OnEnable();
    if (auto* b = _later.Get()) _laterClick = b->onClick.Subscribe([this] { OnLaterBtn(); });
    if (auto* b = _rateBtn.Get()) _rateClick = b->onClick.Subscribe([this] { OnRateBtn(); });
}

// Only the two button connections follow enabling and disabling; the star connections last until
// the next Initialize or OnDestroy.
void RateUsMenu::OnDisable() {
    _laterClick.Disconnect();
    _rateClick.Disconnect();
    Window::OnDisable();
}

// Stop cancels the wait without calling back, so destroying the window reports neither success nor
// failure.
void RateUsMenu::OnDestroy() {
    _watch.Stop();
    _starClicks.DisconnectAll();
    Window::OnDestroy();
}

// ---- layout ----

namespace {

using Core::Modules::GUI::Palette::Ink;
using Core::Modules::GUI::Palette::Cream;
using Core::Modules::GUI::Palette::Gold;
using Core::Modules::GUI::Palette::Teal;

using Core::Modules::GUI::Node;

Button& TextButton(SceneObject& parent, const char* name, const std::string& text, Color color, Vector2 pos) {
    RectTransform& rt = Node(parent, name, {0.5f, 0}, {240, 100}, pos);
    UI::Image& img = StartupArt::Picture(rt, "art/ui/button.svg", 160, 72, {32, 32, 28, 28});
    img.raycastTarget = true;
    img.SetColor(color);
    auto& b = rt.sceneObject().AddComponent<Button>();
    b.SetTargetGraphic(&img);
    StartupArt::Label(rt.sceneObject(), "Text", text, 34, Color::White()).SetBold(true);
    return b;
}

}  // namespace

RateUsMenu& RateUsMenu::Build(SceneObject& root) {
    SceneObject& o = root.CreateChild("RateUsMenu");
    EnsureRectTransform(o).Stretch();
    RectTransform& dim = EnsureRectTransform(o.CreateChild("Dim"));
    dim.Stretch();
    dim.sceneObject().AddComponent<UI::Image>().SetColor({0, 0, 0, 0.45f});
    RectTransform& panel = Node(o, "Panel", {0.5f, 0.5f}, {620, 560}, {0, 0});
    StartupArt::Picture(panel, "art/ui/panel.svg", 96, 96, {28, 28, 28, 28}).SetColor(Cream);
    RectTransform& question = Node(panel.sceneObject(), "Question", {0.5f, 1}, {540, 140}, {0, -100});
    StartupArt::Label(question.sceneObject(), "Text", "از بازی لذت می‌بری؟ به ما امتیاز بده!", 34, Ink);

    auto& menu = o.AddComponent<RateUsMenu>();
    // Right to left: the first star stands rightmost.
    for (int i = 0; i < 5; ++i) {
        const std::string name = "Star" + std::to_string(i + 1);
        // The x offsets run 200, 100, 0, -100, -200; steps of 100 with stars 96 wide leave gaps of
        // 4.
        RectTransform& rt = Node(panel.sceneObject(), name.c_str(), {0.5f, 0.5f}, {96, 96}, {200.0f - 100.0f * i, 10});
        UI::Image& img = StartupArt::Picture(rt, "art/home_ui/rating_star.svg", 96, 96);
        img.raycastTarget = true;
        img.SetColor(RatingStar::Gray);
        auto& b = rt.sceneObject().AddComponent<Button>();
        b.SetTargetGraphic(&img);
        auto& star = rt.sceneObject().AddComponent<RatingStar>();
        // Must stay one more than the star's position in _stars, because Star_Clicked compares the
        // two.
        star.index = i + 1;
        star._button = &b;
        menu._stars.emplace_back(&star);
    }
    menu._rateBtn = &TextButton(panel.sceneObject(), "RateBtn", "ثبت امتیاز", Teal, {140, 90});
    menu._later = &TextButton(panel.sceneObject(), "LaterBtn", "بعداً", Gold, {-140, 90});
    // Without a readable record the menu keeps a default _data, and its events carry that.
    if (auto record = LoadSocialActionRecord("GameSetting/SocialActionData/RateUs")) menu._data = *record;
    return menu;
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
