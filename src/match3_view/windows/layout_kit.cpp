/*
 * Creates the common pieces of window layouts: rects with images, labels or buttons on them, rows,
 * and window roots. ButtonOn builds on Art, and both Art and Label place their rect through Node,
 * so size and offset mean the same in each. The builders return the component they added, for the
 * caller to adjust or keep.
 */
#include "match3_view/windows/layout_kit.h"

#include "core/startup/startup_art.h"
#include "match3_view/look/look_sprites.h"
#include "platform/ui/layout.h"

namespace Quillmoor::Match3::View::Drawn::Layout {

using namespace Platform;
using namespace Platform::UI;
using Platform::UI::Image;

// Fractions of a pixel are cut off, so 84.9 is rasterised as 84.
std::shared_ptr<UiSprite> ArtSprite(std::string_view path, Vector2 size) {
    return HomeDesign::Controllers::StartupArt::Sprite(path, static_cast<int>(size.x), static_cast<int>(size.y));
}

Image& Art(SceneObject& parent, const char* name, std::string_view art, Vector2 size, Vector2 pos) {
    RectTransform& rt = Node(parent, name, size, pos);
    // Blank art gives an image without a sprite, still sized and placed.
    if (art.empty()) return rt.sceneObject().AddComponent<Image>();
    Image& img = HomeDesign::Controllers::StartupArt::Fill(rt, art, size);
    img.raycastTarget = true;  // as a new image is: the callers turn it off where touches pass
    return img;
}

TextLabel& Label(SceneObject& parent, const char* name, Vector2 size, Vector2 pos, float fontSize) {
    RectTransform& rt = Node(parent, name, size, pos);
    auto& t = rt.sceneObject().AddComponent<TextLabel>();
    t.SetFontSize(fontSize);
    t.SetColor(Color::White());
    t.SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
    // Lets touches through to whatever lies under the text, such as a button.
    t.raycastTarget = false;
    return t;
}

Button& ButtonOn(SceneObject& parent, const char* name, std::string_view art, Vector2 size, Vector2 pos) {
    return Art(parent, name, art, size, pos).sceneObject().AddComponent<Button>();
}

void Row(SceneObject& parent, float spacing) {
    auto& row = parent.AddComponent<HorizontalLayoutGroup>();
    row.spacing = spacing;
    // With control and expansion off, the group places the children but leaves their sizes alone.
    row.childControlWidth = false;
    row.childControlHeight = false;
    row.childForceExpandWidth = false;
    row.childForceExpandHeight = false;
    row.childAlignment = TextAnchor::MiddleCenter;
}

Color Ink() { return Color::FromRGBA8(0x3A, 0x3F, 0x58); }

// The backdrop is the root's first child, so content added later is drawn over it. A dim of 0
// creates none.
SceneObject& WindowRoot(SceneObject& parent, const char* name, float dim) {
    RectTransform& root = EnsureRectTransform(parent.CreateChild(name));
    root.Stretch();
    if (dim > 0) {
        RectTransform& backdrop = EnsureRectTransform(root.sceneObject().CreateChild("Dim"));
        backdrop.Stretch();
        backdrop.sceneObject().AddComponent<Image>().SetColor({0, 0, 0, dim});
    }
    // Content is thus added under an inactive root, and components there can get their references
    // before they are enabled.
    root.sceneObject().SetActive(false);
    return root.sceneObject();
}

std::shared_ptr<UiSprite> LookSprite(const std::string& name) {
    if (name.empty()) return nullptr;
    auto sprite = LookSprites::Get(name);
    // A placeholder counts as missing, so callers have just null to test for.
    if (!sprite || LookSprites::IsPlaceholder(sprite.get())) return nullptr;
    return UiSprite::FromSprite(*sprite);
}

}  // namespace Quillmoor::Match3::View::Drawn::Layout
