#pragma once
// GroupCreateWindow: names and describes a new group and creates it through the paid server
// call. The typed name and description stay in their fields across refusals and reopenings.

#include "chat_ui/windows/chat_window_base.h"
#include "platform/scene/ref.h"
#include "platform/tasks/task.h"
#include "platform/ui/input_field.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "platform/util/event.h"

namespace Quillmoor::Chat::Presentation {

class GroupCreateWindow : public ChatWindowBase {
public:
    Platform::Ref<Platform::UI::Button> backButton, createButton;
    Platform::Ref<Platform::UI::InputField> nameInput, descriptionInput;
    Platform::Ref<Platform::UI::TextLabel> titleText, nameLabel, descriptionLabel, createLabel;

    GroupCreateWindow() = default;
    GroupCreateWindow(const GroupCreateWindow& o)
        : ChatWindowBase(o), backButton(o.backButton), createButton(o.createButton), nameInput(o.nameInput), descriptionInput(o.descriptionInput), titleText(o.titleText), nameLabel(o.nameLabel), descriptionLabel(o.descriptionLabel), createLabel(o.createLabel) {}

    // The template in code, inactive under parent.
    static GroupCreateWindow& Build(Platform::SceneObject& parent);

    void OpenCreate() { Open(); }
    void Open() override;
    void OnBackBtnPressed() override { ChatWindowBase::Close(); }
    void OnCreateClicked();

    // The creation started by the last press, for callers that wait on it.
    const Platform::Task<void>& LastCreate() const { return _lastCreate; }

    void RemapRefs(const Platform::RefRemapper& r) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend struct GroupCreateFlow;
    Platform::ScopedConnection _backClick, _createClick;
    Platform::Task<void> _lastCreate;
};

}  // namespace Quillmoor::Chat::Presentation
