#pragma once
// A room's decoration progress bar: the share of spots decorated, a lighter preview that counts
// the spot being bought, a marker for each progress prize still ahead, and "done/total". The stage
// cards show one; the home editor fills it when a decoration is confirmed and pays the prize only
// after the fill has ended.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"
#include "profile/game_data.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

// One prize marker on the bar.
class PrizeIndicator : public Platform::Component {
public:
    Platform::Ref<Platform::UI::Image> _image;
    void Init(const std::string& sprite);
    const std::string& SpriteName() const { return _sprite; }

private:
    std::string _sprite;
};

class StagePrizeProgressUI : public Platform::Component {
public:
    Platform::Ref<Platform::UI::Image> _progressBarFill, _progressBarFillPreview;
    Platform::Ref<Platform::UI::RectTransform> _prizeTransform;
    Platform::Ref<Platform::UI::TextLabel> _numberOfCompletedText;
    float _fillSpeed = 0.2f;

    void Init(int done, int total, const std::vector<Profile::StageProgressPrizeData>& prizes,
              bool purchasedBefore);
    // Fills the bar up to the preview over the next frames, then calls back.
    void FillUpBarAndPrizeSequence(std::function<void()> onDone);

    const std::vector<Platform::Ref<PrizeIndicator>>& PrizeIndicators() const { return _prizeIndicators; }
    // A marker's position along the bar, as a share of the bar's width.
    float MarkerShare(const PrizeIndicator& marker) const;
    float Fill() const { return _fill; }
    float PreviewFill() const { return _previewFill; }
    const std::string& CountText() const { return _countText; }
    bool Filling() const { return static_cast<bool>(_onFilled); }

    // The bar's parts on `o`: fill, preview, marker strip and counter (for code-built cards).
    static StagePrizeProgressUI& Build(Platform::SceneObject& o, Platform::Vector2 size);

protected:
    void Update() override;
    void OnDestroy() override { _onFilled = nullptr; }

private:
    void SetFill(float v);
    void SetCount(const std::string& text);

    std::vector<Platform::Ref<PrizeIndicator>> _prizeIndicators;
    int _decorsCompleted = 0, _totalDecors = 0;
    float _fill = 0, _previewFill = 0, _target = 0;
    std::string _countText;
    std::function<void()> _onFilled;
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
