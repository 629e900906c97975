/*
 * Builds the shared pieces of the update prompts as child objects with their transforms and
 * graphics already set. Strips and bottom buttons go through one anchoring helper, and labels
 * through one function that fixes the settings for server text. The functions return references to
 * components that belong to the scene objects, so callers must not keep them longer than those
 * objects live.
 */
#include "server/app_update/update_prompt_layout.h"

#include "platform/scene/scene_object.h"
#include "platform/ui/graphic.h"

namespace Quillmoor::Nakama::UpdatePromptLayout {

using namespace Platform;
using namespace Platform::UI;

Canvas& AddCanvas(SceneObject& root, int sortingOrder) {
    return AddScreenCanvas(root, sortingOrder);
}

RectTransform& AddPanel(SceneObject& root, Color dim) {
    RectTransform& panel = EnsureRectTransform(root.CreateChild("Panel"));
    panel.Stretch();
    panel.sceneObject().AddComponent<UI::Image>().SetColor(dim);
    return panel;
}

RectTransform& AddCard(RectTransform& panel, Vector2 size, Color color) {
    RectTransform& card = EnsureRectTransform(panel.sceneObject().CreateChild("Card"));
    card.SetSizeDelta(size);
    card.sceneObject().AddComponent<UI::Image>().SetColor(color);
    return card;
}

namespace {

// The size is added to the span between the anchors: where both anchors meet on an axis it is the
// full size, where they differ it is a correction to the parent's size.
RectTransform& AddAnchored(SceneObject& parent, const char* name, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                           Vector2 size, Vector2 position) {
    RectTransform& rt = EnsureRectTransform(parent.CreateChild(name));
    rt.SetAnchors(anchorMin, anchorMax);
    rt.SetPivot(pivot);
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(position);
    return rt;
}

}  // namespace

// Anchored across the full width, so width -40 on a 600 wide card gives 560. The pivot is the top
// edge, so top = -24 hangs the strip 24 units below the card's edge.
RectTransform& AddTopStrip(SceneObject& parent, const char* name, Vector2 size, float top) {
    return AddAnchored(parent, name, {0, 1}, {1, 1}, {0.5f, 1}, size, {0, top});
}

// Both anchors are one point, so the size is absolute; with the pivot on the bottom edge, offset
// {0, 150} puts that edge 150 units up.
RectTransform& AddBottomCentred(SceneObject& parent, const char* name, Vector2 size, Vector2 offset) {
    return AddAnchored(parent, name, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, size, offset);
}

TextLabel& AddServerText(SceneObject& object, float fontSize, Color color) {
    auto& t = object.AddComponent<TextLabel>();
    t.SetFontSize(fontSize);
    t.SetWrap(true);
    t.SetRichText(false);  // the texts come from the server
    t.SetColor(color);
    t.SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
    // Lets a press on the words reach the button beneath them.
    t.raycastTarget = false;
    return t;
}

TextLabel& AddStretchedServerText(SceneObject& parent, float fontSize, Color color) {
    RectTransform& rt = EnsureRectTransform(parent.CreateChild("Text"));
    rt.Stretch();
    return AddServerText(rt.sceneObject(), fontSize, color);
}

LabelledButton AddBottomButton(SceneObject& parent, const char* name, Vector2 size, Vector2 offset, Color color,
                               float fontSize) {
    RectTransform& rt = AddBottomCentred(parent, name, size, offset);
    rt.sceneObject().AddComponent<UI::Image>().SetColor(color);
    auto& button = rt.sceneObject().AddComponent<Button>();
    return {button, AddStretchedServerText(rt.sceneObject(), fontSize)};
}

}  // namespace Quillmoor::Nakama::UpdatePromptLayout
