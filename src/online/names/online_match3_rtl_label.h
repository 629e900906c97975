#pragma once
// OnlineMatch3RtlLabel: how every online label is prepared for Persian. Digits outside markup tags
// become Persian digits, shaping is on, and shaping is forced only for a text that holds
// Arabic-script letters. The component keeps the label's source text and its switches beside a
// plain TextLabel (which shapes right to left itself) and, after each frame's updates, re-applies
// this only when the text changed: the per-frame cost is one comparison.
//   PersianDigits(text)     - 0-9 and U+0660-U+0669 outside "<…>" -> U+06F0-U+06F9
//   Refresh(label)          - converts, sets the switches, re-renders (nothing without a label)
//   PrepareHierarchy(root)  - a component on every label under root (hidden ones too), refreshed

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/ui/text_label.h"

namespace Quillmoor::Platform {
class SceneObject;
}

namespace Quillmoor::Online {

class OnlineMatch3RtlLabel : public Platform::Component {
public:
    static std::string PersianDigits(std::string_view text);
    static bool ContainsRtlLetters(std::string_view text);
    static void Refresh(Platform::UI::TextLabel* label);
    static void PrepareHierarchy(Platform::SceneObject& root);
    // Re-renders since start (or the last reset): the per-frame check must not add to it.
    static std::int64_t RenderCount();
    static void ClearRenderCount();

    void RefreshNow();
    const std::string& LastOriginalText() const { return lastOriginalText; }
    Platform::UI::TextLabel* Label() const { return label.Get(); }

    // The switches of the right-to-left text: what the label's shaping is asked to do.
    bool persianShaping = false;
    bool fixTags = false;
    bool preserveNumbers = false;
    bool forceShaping = false;

    void OnEnable() override;
    void LateUpdate() override;
    // The per-frame check by hand (what LateUpdate runs).
    void CheckForChange();

private:
    static OnlineMatch3RtlLabel* SwitchesOf(Platform::UI::TextLabel* label);

    Platform::Ref<Platform::UI::TextLabel> label;
    std::string lastOriginalText;
};

}  // namespace Quillmoor::Online
