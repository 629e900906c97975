/*
 * Finds children by name, makes new ones and sets rectangles for the layout rules. EnsureChild in
 * the header builds on MakeChild and then adds its parts. The rectangle functions overwrite
 * anchors, offsets and scale whole, so applying one again gives the same result.
 */
#include "chat_ui/layout/chat_ui_layout_vocabulary.h"

namespace Quillmoor::Chat::Presentation::LayoutWords {

Platform::SceneObject* FindDeep(Platform::SceneObject* root, std::string_view name, bool includeSelf) {
    if (!root) return nullptr;
    if (includeSelf && root->name() == name) return root;
    for (std::size_t i = 0; i < root->childCount(); ++i) {
        Platform::SceneObject& child = root->GetChild(i);
        if (child.name() == name) return &child;
        // Self is excluded below because the child's name was just tested; one branch is searched
        // to its end before the next sibling.
        if (Platform::SceneObject* below = FindDeep(&child, name, false)) return below;
    }
    return nullptr;
}

Platform::SceneObject& MakeChild(Platform::SceneObject& parent, std::string_view name) {
    Platform::SceneObject& made = parent.CreateChild(std::string(name));
    made.SetLayer(parent.layer());
    Platform::UI::EnsureRectTransform(made);
    return made;
}

void Stretch(Platform::UI::RectTransform& rect) {
    rect.SetAnchors({0, 0}, {1, 1});
    rect.SetOffsetMin({0, 0});
    rect.SetOffsetMax({0, 0});
    rect.SetAnchoredPosition({0, 0});
    rect.SetLocalScale({1, 1, 1});
}

void StretchWithInsets(Platform::UI::RectTransform& rect, float left, float bottom, float right, float top) {
    rect.SetAnchors({0, 0}, {1, 1});
    rect.SetOffsetMin({left, bottom});
    // Upper offsets run inward as negatives: a top inset of 48 becomes -48.
    rect.SetOffsetMax({-right, -top});
    rect.SetLocalScale({1, 1, 1});
}

void ApplyBand(Platform::UI::RectTransform& rect, Platform::Vector2 anchorMin, Platform::Vector2 anchorMax) {
    rect.SetAnchors(anchorMin, anchorMax);
    rect.SetPivot({0.5f, 0.5f});
    rect.SetOffsetMin({0, 0});
    rect.SetOffsetMax({0, 0});
    rect.SetLocalScale({1, 1, 1});
}

}  // namespace Quillmoor::Chat::Presentation::LayoutWords
