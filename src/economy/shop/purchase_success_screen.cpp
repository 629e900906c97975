/*
 * Builds the earned-items window in code and drives it while it is open. Build creates the object
 * tree, stores references to its parts and leaves the root inactive. Init then supplies the items
 * and title, OnEnable connects the close button, and OnOpened starts the item replay and the
 * confetti. Closing by button or back press goes through CloseBTNPressed, which hides the confetti
 * that the next opening switches on again.
 */
#include "economy/shop/purchase_success_screen.h"
#include "core/ui/layout_node.h"

#include "core/startup/startup_art.h"
#include "core/ui/palette.h"
#include "platform/render/particle_system.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

using namespace Platform;
using namespace Platform::UI;
using Core::Modules::GUI::Node;
using Controllers::StartupArt;

namespace {
// Adds a child of the given size filled with the named art; it takes touches, which the close
// button's image relies on.
UI::Image& Art(SceneObject& parent, const char* name, const char* art, Vector2 size, Vector2 pos) {
    RectTransform& rt = Node(parent, name, size, pos);
    UI::Image& img = StartupArt::Fill(rt, art, size);
    img.raycastTarget = true;
    return img;
}

// Coloured paper falling from the top of the panel, once.
ParticleSystem& Confetti(SceneObject& o) {
    auto& ps = o.AddComponent<ParticleSystem>();
    // Two seconds at 40 per second give 80 pieces, and the burst of 60 makes 140, which stays
    // under the cap of 200.
    ps.duration = 2.0f;
    ps.loop = false;
    // Nothing plays on activation; OnOpened calls Play itself.
    ps.playOnAwake = false;
    ps.startLifetime = 2.2f;
    ps.startSpeed = 5.0f;
    ps.startSize = 0.18f;
    ps.startColor = Color{1.0f, 0.78f, 0.25f, 1.0f};
    ps.gravityModifier = 0.6f;
    ps.rateOverTime = 40;
    ps.burstCount = 60;
    ps.coneAngle = 55;
    ps.maxParticles = 200;
    ps.screenSpace = true;
    ps.useUnscaledTime = true;
    ps.randomSeed = 7;
    return ps;
}
}  // namespace

PurchaseSuccessScreen& PurchaseSuccessScreen::Build(SceneObject& parent, const char* name) {
    RectTransform& root = EnsureRectTransform(parent.CreateChild(name));
    root.Stretch();
    RectTransform& dim = EnsureRectTransform(root.sceneObject().CreateChild("Dim"));
    dim.Stretch();
    dim.sceneObject().AddComponent<UI::Image>().SetColor({0, 0, 0, 0.6f});
    UI::Image& panel = Art(root.sceneObject(), "Panel", "art/ui/panel.svg", {600, 720}, {0, 0});
    SceneObject& p = panel.sceneObject();
    RectTransform& titleRt = Node(p, "Title", {520, 100}, {0, 270});
    auto& titleText = titleRt.sceneObject().AddComponent<TextLabel>();
    titleText.SetFontSize(44);
    titleText.SetBold(true);
    titleText.SetColor(Core::Modules::GUI::Palette::Ink);
    titleText.SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
    titleText.raycastTarget = false;
    RectTransform& list = Node(p, "EarnedItems", {520, 420}, {0, 0});
    auto& earnings = list.sceneObject().AddComponent<Economy::EarningUI>();
    earnings.countColor = Core::Modules::GUI::Palette::Ink;  // on the cream panel
    UI::Image& closeImage = Art(p, "CloseButton", "art/ui/button.svg", {300, 100}, {0, -290});
    auto& close = closeImage.sceneObject().AddComponent<Button>();
    RectTransform& okRt = Node(closeImage.sceneObject(), "Text", {280, 90}, {0, 0});
    auto& ok = okRt.sceneObject().AddComponent<TextLabel>();
    ok.SetFontSize(38);
    ok.SetColor(Color::White());
    ok.SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
    // The label lies over the button's image, so it must not take the tap meant for the button.
    ok.raycastTarget = false;
    ok.SetText("باشه");
    SceneObject& confettiObject = Node(root.sceneObject(), "Confetti", {10, 10}, {0, 620}).sceneObject();
    Confetti(confettiObject);
    auto& wrapper = confettiObject.AddComponent<Utilities::ParticleWrapper>();
    // Stays off until OnOpened, so no confetti shows before the window is open.
    confettiObject.SetActive(false);

    // The references are filled before the root is switched off, so the enabling that comes with
    // opening finds closeButton and can connect it.
    auto& window = root.sceneObject().AddComponent<PurchaseSuccessScreen>();
    window.earningUI = &earnings;
    window.title = &titleText;
    window.confetti = &wrapper;
    window.closeButton = &close;
    root.sceneObject().SetActive(false);
    return window;
}

void PurchaseSuccessScreen::Init(std::vector<Payment::ProductEarning> earnings, const std::string& titleText) {
    // Each part is skipped when its reference is empty, so a layout without a title or a list
    // still works.
    if (auto* e = earningUI.Get()) e->Init(std::move(earnings));
    if (auto* t = title.Get()) t->SetText(titleText);
}

void PurchaseSuccessScreen::Init(const Payment::ProductEarning& earning, const std::string& titleText) {
    Init(std::vector<Payment::ProductEarning>{earning}, titleText);
}

void PurchaseSuccessScreen::OnEnable() {
    Window::OnEnable();
    if (auto* b = closeButton.Get()) _close = b->onClick.Subscribe([this] { CloseBTNPressed(); });
}

void PurchaseSuccessScreen::OnDisable() {
    // Drops the handler that captures this; OnEnable makes a new connection, so repeated opening
    // leaves one handler per press.
    _close.Disconnect();
    Window::OnDisable();
}

void PurchaseSuccessScreen::OnOpened() {
    Window::OnOpened();
    if (auto* e = earningUI.Get()) e->Replay();
    if (auto* c = confetti.Get()) {
        // The object has to be active before Play, because both Build and CloseBTNPressed leave it
        // inactive.
        c->sceneObject().SetActive(true);
        c->Play();
    }
}

void PurchaseSuccessScreen::CloseBTNPressed() {
    // Hidden before Close, so the confetti does not go on falling while the window closes.
    if (auto* c = confetti.Get()) c->sceneObject().SetActive(false);
    Close();
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
