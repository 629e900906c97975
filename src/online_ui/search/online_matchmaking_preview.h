#pragma once
// Looking at the search screen without a match, and the preset of its Persian labels.
//   OnlineMatchmakingPreviewHost - when enabled, puts `screen` (else the first search screen among
//                                  its children, hidden ones included) into `previewState`
//   OnlineMatchmakingRtlDefaults - LoadPersianFont: the bundled Persian bold face, none when it is
//                                  not installed; ApplyPersianLabel: that font, right to left,
//                                  centred, shaping on, numbers kept as asked

#include <string>
#include <string_view>

#include "online_ui/search/online_matchmaking_screen.h"

namespace Quillmoor::OnlineUi {

class OnlineMatchmakingPreviewHost : public Platform::Component {
public:
    Platform::Ref<OnlineMatchmakingScreenView> screen;
    OnlineMatchmakingPreviewState previewState = OnlineMatchmakingPreviewState::Searching;

protected:
    void OnEnable() override;
};

struct OnlineMatchmakingRtlDefaults {
    // The content key of the screens' Persian font, and the face it maps to here.
    static constexpr std::string_view PersianFontAsset = "Ui/Fonts/DiodrumArabic-Bold SDF";
    static constexpr std::string_view PersianFontFace = "NotoSansArabic-Bold";

    // The face name, or empty when the font is not installed.
    static std::string LoadPersianFont();
    static void ApplyPersianLabel(Platform::UI::TextLabel* label, bool preserveNumbers);
};

}  // namespace Quillmoor::OnlineUi
