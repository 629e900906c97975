#pragma once
// The built pieces the two update prompts share (the splash's release check and the preload
// screen's notice from the game server): a canvas of their own over the scenes, a dimmed panel
// with a card, strips along the card's top, buttons along its bottom, and labels for texts that
// come from the server (never read as rich text).

#include "platform/scene/math_types.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"

namespace Quillmoor::Nakama::UpdatePromptLayout {

// Canvas, scaler (the 720 x 1280 layout, width and height weighed alike) and raycaster on `root`.
Platform::UI::Canvas& AddCanvas(Platform::SceneObject& root, int sortingOrder);
// The full-screen dimmed "Panel" under `root`.
Platform::UI::RectTransform& AddPanel(Platform::SceneObject& root, Platform::Color dim);
// The centred "Card" on the panel.
Platform::UI::RectTransform& AddCard(Platform::UI::RectTransform& panel, Platform::Vector2 size, Platform::Color color);
// A strip hung from the top edge of `parent`, `top` below it; a negative width is a margin.
Platform::UI::RectTransform& AddTopStrip(Platform::SceneObject& parent, const char* name, Platform::Vector2 size, float top);
// A rect centred on the bottom edge of `parent`, `offset` from it.
Platform::UI::RectTransform& AddBottomCentred(Platform::SceneObject& parent, const char* name, Platform::Vector2 size,
                                              Platform::Vector2 offset);

// A server text's label on `object`: plain text, wrapped, centred, not a raycast target.
Platform::UI::TextLabel& AddServerText(Platform::SceneObject& object, float fontSize,
                                       Platform::Color color = Platform::Color::White());
// The same on a "Text" child stretched over `parent`.
Platform::UI::TextLabel& AddStretchedServerText(Platform::SceneObject& parent, float fontSize,
                                                Platform::Color color = Platform::Color::White());

struct LabelledButton {
    Platform::UI::Button& button;
    Platform::UI::TextLabel& label;
};
// A coloured button centred on the bottom edge of `parent`, with its label.
LabelledButton AddBottomButton(Platform::SceneObject& parent, const char* name, Platform::Vector2 size,
                               Platform::Vector2 offset, Platform::Color color, float fontSize);

}  // namespace Quillmoor::Nakama::UpdatePromptLayout
