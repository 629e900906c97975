#pragma once
// OnlineEntryConfirmationView: asks the player to confirm the gem price of an online entry. Each
// Show is answered exactly once: yes, no, or no when the window is hidden without an answer.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "platform/util/event.h"

namespace Quillmoor::Online {

class OnlineEntryConfirmationView : public Platform::Component {
public:
    static constexpr const char* PrototypeName = "Match3/Online/OnlineEntryConfirmation";
    static void RegisterPrototype();

    // Set in the prototype.
    Platform::Ref<Platform::UI::TextLabel> _message;
    Platform::Ref<Platform::UI::TextLabel> _acceptLabel;
    Platform::Ref<Platform::UI::Button> _acceptButton;
    Platform::Ref<Platform::UI::Button> _cancelButton;
    std::string _messageTemplate;
    std::string _acceptTemplate;
    std::int32_t _previewGemCost = 200;

    OnlineEntryConfirmationView();

    void Show(std::int32_t gems, std::function<void(bool)> completion);
    void Accept() { Answer(true); }
    void Cancel() { Answer(false); }
    void Preview();
    bool Waiting() const { return static_cast<bool>(_completion); }

    static std::string Fill(const std::string& text, std::int32_t gems);

    void OnEnable() override;
    void OnDisable() override;

private:
    void BindButtons();
    void UnbindButtons();
    void SetPrices(std::int32_t gems);
    void Answer(bool yes);

    std::function<void(bool)> _completion;
    Platform::Connection _acceptConnection;
    Platform::Connection _cancelConnection;
};

}  // namespace Quillmoor::Online
