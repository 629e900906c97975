#pragma once
// The two full-screen popups of the start-up gates, built at run time with one layout: a dimming
// panel that takes every touch, a box with a title, a message and one button. The access popup's
// button closes it (the restriction stands); the message popup's OK hands the message back to its
// service. Both live in their own overlay canvas that survives scene loads when made without a parent.
// Texts come from the server: plain, centred, wrapped, left to right.

#include <functional>
#include <string>
#include <string_view>

#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/ui/canvas.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"

namespace Quillmoor::Platform {
class SceneObject;
}

namespace Quillmoor::Nakama {

class GameAccessPopup : public Platform::Component {
public:
    void Bind(Platform::UI::Canvas* canvas, Platform::SceneObject* panelRoot, Platform::UI::TextLabel* title,
              Platform::UI::TextLabel* message, Platform::UI::Button* closeButton);
    void Show(const std::string& title, const std::string& message, const std::string& closeLabel);
    void Hide();
    void OnCloseClicked();
    bool IsShowing() const;

    Platform::Ref<Platform::UI::Canvas> canvas;
    Platform::Ref<Platform::SceneObject> panelRoot;
    Platform::Ref<Platform::UI::TextLabel> titleText;
    Platform::Ref<Platform::UI::TextLabel> messageText;
    Platform::Ref<Platform::UI::Button> closeButton;

protected:
    void Awake() override;
};

class PlayerMessagePopup : public Platform::Component {
public:
    void Bind(Platform::UI::Canvas* canvas, Platform::SceneObject* panelRoot, Platform::UI::TextLabel* title,
              Platform::UI::TextLabel* message, Platform::UI::Button* okButton);
    void Show(const std::string& title, const std::string& message, const std::string& okLabel,
              std::function<void()> onOk, bool dismissAllowed);
    void Hide();
    void OnOkClicked();
    bool IsShowing() const;

    Platform::Ref<Platform::UI::Canvas> canvas;
    Platform::Ref<Platform::SceneObject> panelRoot;
    Platform::Ref<Platform::UI::TextLabel> titleText;
    Platform::Ref<Platform::UI::TextLabel> messageText;
    Platform::Ref<Platform::UI::Button> okButton;

protected:
    void Awake() override;
    void OnDestroy() override { onOk_ = nullptr; }

private:
    std::function<void()> onOk_;
};

class GameAccessPopupRuntimeUi {
public:
    static constexpr std::string_view CanvasName = "GameAccessPopupCanvas";
    // Over the start-up cover (10000), which is opaque while the preload scene holds.
    static constexpr int SortingOrder = 10001;
    static GameAccessPopup& Create(Platform::SceneObject* parent);
};

class PlayerMessagePopupRuntimeUi {
public:
    static constexpr std::string_view CanvasName = "PlayerMessagePopupCanvas";
    static constexpr int SortingOrder = 10002;  // above the access popup
    static PlayerMessagePopup& Create(Platform::SceneObject* parent);
};

}  // namespace Quillmoor::Nakama
