/*
 * Offers a panel that callers describe anew each frame, on top of scene objects that persist
 * between frames. Begin places the box and resets the cursor, each Label, Space, TextField or
 * Button call claims the next row through Next, and End limits the scroll and hides the rows left
 * over. Rows are matched by position and kind, not by label. Input arrives through event callbacks
 * that write to a row's shared state, and a later call for that row returns and clears it.
 */
#include "platform/ui/immediate_panel.h"

#include <algorithm>

#include "platform/input/input.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"

namespace Quillmoor::Platform::UI {

namespace {

constexpr const char* Font = "NotoSans";
constexpr float FontSize = 14;

// A top-left placed rectangle inside its parent, in canvas units.
RectTransform& Place(SceneObject& object, float x, float y, float width, float height) {
    auto& rt = EnsureRectTransform(object);
    // Anchors and pivot sit at the top-left, and y is negated because UI space grows upwards: y =
    // 30 becomes -30.
    rt.SetAnchors({0, 1}, {0, 1});
    rt.SetPivot({0, 1});
    rt.SetAnchoredPosition({x, -y});
    rt.SetSizeDelta({width, height});
    return rt;
}

Image& Fill(SceneObject& object, Color color) {
    auto& image = object.AddComponent<Image>();
    image.SetColor(color);
    return image;
}

TextLabel& Text(SceneObject& parent, const char* name, HorizontalAlign align) {
    SceneObject& o = parent.CreateChild(name);
    auto& rt = EnsureRectTransform(o);
    rt.Stretch();
    auto& label = o.AddComponent<TextLabel>();
    label.SetFont(Font);
    label.SetFontSize(FontSize);
    label.SetColor(Color::White());
    label.SetAlignment(align, VerticalAlign::Middle);
    RectOffset inset;
    inset.left = inset.right = 4;
    label.SetMargins(inset);
    // Text covers the faces of buttons and fields, so it must let presses through to them.
    label.raycastTarget = false;
    return label;
}

}  // namespace

ImmediatePanel::ImmediatePanel(SceneObject& parent) {
    SceneObject& root = parent.CreateChild("ImmediatePanel");
    EnsureRectTransform(root).Stretch();
    root_ = &root;
    SceneObject& box = root.CreateChild("Box");
    Fill(box, {0.08f, 0.08f, 0.1f, 0.88f}).raycastTarget = true;
    box_ = &box;
    SceneObject& titleRow = box.CreateChild("Title");
    Place(titleRow, 0, 0, 0, RowHeight);
    title_ = &Text(titleRow, "Text", HorizontalAlign::Center);
    SceneObject& column = root.CreateChild("Column");
    column_ = &column;
    root.SetActive(false);
}

ImmediatePanel::~ImmediatePanel() = default;

void ImmediatePanel::Begin(PanelRect box, PanelRect area, const std::string& title) {
    if (!root_) return;
    root_->SetActive(true);
    Place(*box_.Get(), box.x, box.y, box.width, box.height);
    auto& titleRt = EnsureRectTransform(*title_->sceneObject().parent());
    titleRt.SetSizeDelta({box.width, RowHeight});
    title_->SetText(title);
    Place(*column_.Get(), area.x, area.y, area.width, area.height);
    area_ = area;
    used_ = 0;
    // The title sits in the box above the column's first row.
    cursor_ = RowHeight - scroll;
    drawing_.clear();
    drawing_.push_back(title);
    const float wheel = Input::mouseScrollDelta().y;
    // Applied after cursor_ was set, so it moves the rows from the next Begin on. A wheel value of
    // -1 adds one row height; the upper limit has to wait for End, when the content height is
    // known.
    if (wheel != 0) scroll = std::max(0.0f, scroll - wheel * RowHeight);
}

ImmediatePanel::Row ImmediatePanel::Make(Kind kind) {
    Row row;
    row.kind = kind;
    row.state = std::make_shared<RowState>();
    SceneObject& o = column_->CreateChild("Row");
    Place(o, 0, 0, area_.width, RowHeight);
    row.object = &o;
    switch (kind) {
        case Kind::Label: row.text = &Text(o, "Text", HorizontalAlign::Left); break;
        case Kind::Space: break;
        case Kind::Field: {
            SceneObject& caption = o.CreateChild("Label");
            Place(caption, 0, 0, LabelWidth, RowHeight);
            row.text = &Text(caption, "Text", HorizontalAlign::Left);
            SceneObject& box = o.CreateChild("Field");
            Place(box, LabelWidth, 2, area_.width - LabelWidth, RowHeight - 4);
            auto& bg = Fill(box, {0.2f, 0.2f, 0.24f, 1});
            auto& shown = Text(box, "Text", HorizontalAlign::Left);
            auto& field = box.AddComponent<InputField>();
            field.SetTargetGraphic(&bg);
            field.SetTextComponent(&shown);
            // The callback holds the state weakly and not the row, which Next may replace; an
            // event that comes after that finds no state and does nothing.
            std::weak_ptr<RowState> state = row.state;
            field.onValueChanged.Subscribe([state](const std::string& text) {
                if (auto s = state.lock()) s->edited = text;
            });
            row.field = &field;
            break;
        }
        case Kind::Button: {
            SceneObject& face = o.CreateChild("Face");
            Place(face, 0, 2, area_.width, RowHeight - 4);
            auto& bg = Fill(face, {0.25f, 0.3f, 0.4f, 1});
            row.text = &Text(face, "Text", HorizontalAlign::Center);
            auto& button = face.AddComponent<UI::Button>();
            button.SetTargetGraphic(&bg);
            std::weak_ptr<RowState> state = row.state;
            button.onClick.Subscribe([state] {
                if (auto s = state.lock()) s->clicked = true;
            });
            row.button = &button;
            break;
        }
    }
    return row;
}

ImmediatePanel::Row& ImmediatePanel::Next(Kind kind, float height) {
    // A row of another kind, or one whose object is gone, is rebuilt in its slot. The new object's
    // place among its siblings does not matter, as each row is positioned by cursor_ below.
    if (used_ < rows_.size() && (rows_[used_].kind != kind || !rows_[used_].object)) {
        if (auto* o = rows_[used_].object.Get()) Destroy(*o);
        rows_[used_] = Make(kind);
    } else if (used_ == rows_.size()) {
        rows_.push_back(Make(kind));
    }
    Row& row = rows_[used_++];
    auto& rt = Place(*row.object.Get(), 0, cursor_, area_.width, height);
    (void)rt;
    // Rows outside the column are not shown (the column scrolls).
    const bool inside = cursor_ >= 0 && cursor_ + height <= area_.height;
    row.object->SetActive(inside);
    cursor_ += height;
    return row;
}

void ImmediatePanel::Label(const std::string& text) {
    // Next moves the cursor on by one row height, so the start is kept here to place a taller row
    // again, redo its visibility test and set the cursor behind it.
    const float top = cursor_;
    Row& row = Next(Kind::Label, RowHeight);
    row.text->SetText(text);
    // A long text wraps: its row grows to the wrapped height.
    const float height = std::max(RowHeight, row.text->GetPreferredValues(area_.width).y);
    if (height > RowHeight) {
        Place(*row.object.Get(), 0, top, area_.width, height);
        row.object->SetActive(top >= 0 && top + height <= area_.height);
        cursor_ = top + height;
    }
    drawing_.push_back(text);
}

void ImmediatePanel::Space(float height) { Next(Kind::Space, height); }

std::string ImmediatePanel::TextField(const std::string& label, const std::string& value) {
    Row& row = Next(Kind::Field, RowHeight);
    row.label = label;
    row.text->SetText(label);
    std::string result = value;
    // An edit is returned once, and the caller has to pass it back as `value` on the next frame:
    // without a pending edit, an unfocused field is reset to `value`. While the field has focus,
    // its typed text stands.
    if (row.state->edited) {
        result = *row.state->edited;
        row.state->edited.reset();
    } else if (!row.field->isFocused() && row.field->text() != value) {
        row.field->SetTextWithoutNotify(value);
    }
    drawing_.push_back(label + ": " + row.field->text());
    return result;
}

bool ImmediatePanel::Button(const std::string& text) {
    Row& row = Next(Kind::Button, RowHeight);
    row.label = text;
    row.text->SetText(text);
    drawing_.push_back(text);
    // Reading clears the flag, so one click gives true once.
    return std::exchange(row.state->clicked, false);
}

void ImmediatePanel::End() {
    // Adding scroll back gives the unscrolled height, top row included. Content of 500 in an area
    // of 300 allows a scroll of up to 200; shorter content forces it to 0.
    const float content = cursor_ + scroll;
    scroll = std::clamp(scroll, 0.0f, std::max(0.0f, content - area_.height));
    for (std::size_t i = used_; i < rows_.size(); ++i)
        if (auto* o = rows_[i].object.Get()) o->SetActive(false);
    // Copied only here, so texts_ keeps the last finished frame while drawing_ is being filled.
    texts_ = drawing_;
}

void ImmediatePanel::Hide() {
    if (auto* r = root_.Get()) r->SetActive(false);
}

InputField* ImmediatePanel::Field(const std::string& label) const {
    // Stops at used_, because rows beyond it keep labels from earlier frames. Rows scrolled out of
    // view are still found, and of equal labels the first wins.
    for (std::size_t i = 0; i < used_ && i < rows_.size(); ++i)
        if (rows_[i].kind == Kind::Field && rows_[i].label == label) return rows_[i].field.Get();
    return nullptr;
}

UI::Button* ImmediatePanel::ButtonNamed(const std::string& text) const {
    for (std::size_t i = 0; i < used_ && i < rows_.size(); ++i)
        if (rows_[i].kind == Kind::Button && rows_[i].label == text) return rows_[i].button.Get();
    return nullptr;
}

}  // namespace Quillmoor::Platform::UI
