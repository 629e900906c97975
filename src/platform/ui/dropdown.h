#pragma once
// Dropdown: a button showing the chosen option; a click opens a list of the options above
// everything (its own sorting canvas, with a screen-wide blocker that closes it).
//   options (text, optional sprite), AddOptions / ClearOptions, value / SetValue (raises
//   onValueChanged(int)) / SetValueWithoutNotify, captionText, RefreshShownValue, Show / Hide.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"

namespace Quillmoor::Platform::UI {

class Dropdown : public Selectable, public IPointerClickHandler {
public:
    struct OptionData {
        std::string text;
        std::shared_ptr<UiSprite> image;
    };

    Dropdown() = default;
    Dropdown(const Dropdown& o)
        : Selectable(o),
          IPointerClickHandler(),
          options(o.options),
          itemHeight(o.itemHeight),
          itemFontSize(o.itemFontSize),
          itemColor(o.itemColor),
          listColor(o.listColor),
          value_(o.value_),
          caption_(o.caption_) {}
    ~Dropdown() override;

    std::vector<OptionData> options;
    void AddOptions(const std::vector<std::string>& texts);
    void ClearOptions();
    float itemHeight = 80;
    float itemFontSize = 32;
    Color itemColor = Color::Black();
    Color listColor = Color::White();

    int value() const { return value_; }
    void SetValue(int v) { Set(v, true); }
    void SetValueWithoutNotify(int v) { Set(v, false); }
    Event<int> onValueChanged;

    TextLabel* captionText() const { return caption_.Get(); }
    void SetCaptionText(TextLabel* t) {
        caption_ = t;
        RefreshShownValue();
    }
    void RefreshShownValue();

    void Show();
    void Hide();
    bool IsExpanded() const { return list_.Get() != nullptr; }
    // The open list's option buttons (empty when closed).
    std::vector<Button*> ItemButtons() const;

    void OnPointerClick(PointerEventData& e) override;
    void RemapRefs(const RefRemapper& r) override {
        Selectable::RemapRefs(r);
        r.Remap(caption_);
    }

private:
    void Set(int v, bool notify);
    int value_ = 0;
    Ref<TextLabel> caption_;
    Ref<SceneObject> list_;
    Ref<SceneObject> blocker_;
};

}  // namespace Quillmoor::Platform::UI
