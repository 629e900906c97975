#pragma once
// ImmediatePanel: a small immediate-mode layer over the retained UI toolkit, for developer
// overlays. Each frame the owner calls Begin, then one call per row (labels, fields, buttons,
// gaps) and End; rows are kept between frames by their position in that sequence and rebuilt only
// when a position changes kind. Coordinates are top-left based in canvas units.
//   Begin(box, area, title) - the box with its title, and the scrolling column inside `area`
//   Label(text), Space(h), TextField(label, value) -> text, Button(text) -> clicked since last frame
// A field returns what was typed into it since the last frame, else `value` (shown while the
// field is not being edited). Rows not drawn this frame are hidden, and so is the whole panel
// when Begin was not called (Hide).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/scene/ref.h"
#include "platform/ui/rect_transform.h"

namespace Quillmoor::Platform {
class SceneObject;
}

namespace Quillmoor::Platform::UI {

class TextLabel;
class InputField;
class Button;

struct PanelRect {
    float x = 0, y = 0, width = 0, height = 0;
};

class ImmediatePanel {
public:
    static constexpr float RowHeight = 24;
    static constexpr float LabelWidth = 100;

    // Builds its objects under `parent` (a canvas or an object on one).
    explicit ImmediatePanel(SceneObject& parent);
    ~ImmediatePanel();
    ImmediatePanel(const ImmediatePanel&) = delete;
    ImmediatePanel& operator=(const ImmediatePanel&) = delete;

    void Begin(PanelRect box, PanelRect area, const std::string& title);
    void Label(const std::string& text);
    void Space(float height);
    std::string TextField(const std::string& label, const std::string& value);
    bool Button(const std::string& text);
    void End();
    void Hide();

    // Scrolled by the mouse wheel over the column; never past the column's top or end.
    float scroll = 0;

    // The texts drawn in the last frame, one per row (fields as "label: text"), title first.
    const std::vector<std::string>& Texts() const { return texts_; }
    // The field row drawn with that label in the last frame, for input.
    InputField* Field(const std::string& label) const;
    UI::Button* ButtonNamed(const std::string& text) const;

private:
    enum class Kind { Label, Space, Field, Button };
    // What a row's handlers write; shared with them so rows may move in the list.
    struct RowState {
        std::optional<std::string> edited;
        bool clicked = false;
    };
    struct Row {
        Kind kind;
        Ref<SceneObject> object;
        Ref<TextLabel> text;
        Ref<InputField> field;
        Ref<UI::Button> button;
        std::string label;
        std::shared_ptr<RowState> state;
    };
    Row& Next(Kind kind, float height);
    Row Make(Kind kind);

    Ref<SceneObject> root_, box_, column_;
    Ref<TextLabel> title_;
    std::vector<Row> rows_;
    std::size_t used_ = 0;
    float cursor_ = 0;
    PanelRect area_;
    std::vector<std::string> texts_, drawing_;
};

}  // namespace Quillmoor::Platform::UI
