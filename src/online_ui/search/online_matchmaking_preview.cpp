/*
 * Puts the search screen into a chosen state without a running match, and separately sets up a
 * label for Persian text.
 */
#include "online_ui/search/online_matchmaking_preview.h"

#include "online/names/online_match3_rtl_label.h"
#include "platform/scene/scene_object.h"
#include "platform/text/font_library.h"

namespace Quillmoor::OnlineUi {

// A screen found by the search is kept for later enables; with none found, nothing happens.
void OnlineMatchmakingPreviewHost::OnEnable() {
    if (!screen) screen = sceneObject().GetComponentInChildren<OnlineMatchmakingScreenView>(true);
    if (auto* view = screen.Get()) view->ApplyPreviewState(previewState);
}

std::string OnlineMatchmakingRtlDefaults::LoadPersianFont() {
    auto& fonts = Platform::FontLibrary::Shared();
    return fonts.HasFont(PersianFontFace) ? std::string(PersianFontFace) : std::string();
}

void OnlineMatchmakingRtlDefaults::ApplyPersianLabel(Platform::UI::TextLabel* label, bool preserveNumbers) {
    if (!label) return;
    // Without the bundled font the label keeps its current one, and the remaining settings still
    // apply.
    if (const std::string font = LoadPersianFont(); !font.empty()) label->SetFont(font);
    label->SetDirection(Platform::TextDirection::RightToLeft);
    label->SetAlignment(Platform::UI::HorizontalAlign::Center, Platform::UI::VerticalAlign::Middle);
    Platform::SceneObject& o = label->sceneObject();
    // Reusing an existing component keeps repeated calls from stacking a second one on the label.
    auto* switches = o.GetComponent<Online::OnlineMatch3RtlLabel>();
    if (!switches) switches = &o.AddComponent<Online::OnlineMatch3RtlLabel>();
    switches->persianShaping = true;
    switches->fixTags = true;
    switches->forceShaping = false;
    switches->preserveNumbers = preserveNumbers;
    // The switches above are plain assignments, so the label is told to rebuild with them.
    label->SetVerticesDirty();
}

}  // namespace Quillmoor::OnlineUi
