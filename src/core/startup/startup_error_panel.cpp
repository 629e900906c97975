/*
 * Reports a failed start-up step and offers a retry. Show logs the failure, then builds the panel
 * or reuses the one on screen, and stores the error and the retry callback in it. A click reaches
 * Retry, which unregisters and destroys the panel before it runs the callback. The single Instance
 * reference decides between building and reusing, so Retry and OnDestroy both keep it up to date.
 */
#include "core/startup/startup_error_panel.h"

#include "core/logging/game_log.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace Quillmoor::HomeDesign::Controllers {

using namespace Platform;
using namespace Platform::UI;

namespace {
Ref<StartupErrorPanel>& Instance() {
    static Ref<StartupErrorPanel> instance;
    return instance;
}

TextLabel& Label(SceneObject& parent, const char* name, std::string_view text, float size) {
    RectTransform& rt = EnsureRectTransform(parent.CreateChild(name));
    rt.Stretch();
    auto& t = rt.sceneObject().AddComponent<TextLabel>();
    t.SetText(std::string(text));
    t.SetFontSize(size);
    t.SetWrap(true);
    t.SetColor(Color::White());
    t.SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
    t.raycastTarget = false;
    return t;
}
}  // namespace

StartupErrorPanel* StartupErrorPanel::Current() { return Instance().Get(); }

StartupErrorPanel& StartupErrorPanel::Show(std::string_view where, std::string_view error, std::function<void()> onRetry) {
    Tolme::Logging::GameLog::Error(Tolme::Logging::LogCategory::Loading, where, std::string("Start-up step failed: ") + std::string(error));
    StartupErrorPanel* panel = Instance().Get();
    if (!panel) {
        SceneObject& root = SceneObject::Create("StartupErrorPanel");
        DontDestroyOnLoad(root);
        EnsureRectTransform(root);
        AddScreenCanvas(root, 20000);
        RectTransform& dim = EnsureRectTransform(root.CreateChild("Panel"));
        dim.Stretch();
        dim.sceneObject().AddComponent<UI::Image>().SetColor({0, 0, 0, 0.8f});
        RectTransform& text = EnsureRectTransform(dim.sceneObject().CreateChild("Message"));
        text.SetSizeDelta({620, 200});
        text.SetAnchoredPosition({0, 80});
        Label(text.sceneObject(), "Text", Message, 34);
        RectTransform& button = EnsureRectTransform(dim.sceneObject().CreateChild("RetryButton"));
        button.SetSizeDelta({320, 90});
        button.SetAnchoredPosition({0, -80});
        button.sceneObject().AddComponent<UI::Image>().SetColor({0.2f, 0.55f, 0.35f, 1});
        auto& b = button.sceneObject().AddComponent<Button>();
        Label(button.sceneObject(), "Text", RetryLabel, 30);
        panel = &root.AddComponent<StartupErrorPanel>();
        panel->_retryButton = &b;
        // The click handler holds a Ref, not a bare pointer, and does nothing once the panel is
        // gone.
        panel->_retryConnection = b.onClick.Subscribe([p = Ref<StartupErrorPanel>(panel)] {
            if (p) p->Retry();
        });
        Instance() = panel;
    }
    // Runs for a reused panel as well, so the latest failure replaces the earlier error and its
    // retry callback.
    panel->_error = std::string(error);
    panel->_onRetry = std::move(onRetry);
    return *panel;
}

void StartupErrorPanel::Retry() {
    // The callback is moved to a local because the panel that owns it is destroyed before it runs.
    // Instance is cleared first too: if the retried step fails again, Show builds a new panel
    // instead of writing into the one being destroyed.
    auto onRetry = std::move(_onRetry);
    _onRetry = nullptr;
    if (Instance().Get() == this) Instance() = nullptr;
    Destroy(sceneObject());
    if (onRetry) onRetry();
}

void StartupErrorPanel::OnDestroy() {
    // Another panel may be registered by the time this one is destroyed, so only its own
    // registration is cleared.
    if (Instance().Get() == this) Instance() = nullptr;
}

}  // namespace Quillmoor::HomeDesign::Controllers
