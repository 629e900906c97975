// The stage scene file's readers for the home tutorial: the segment and its steps, the three
// pointer kinds, and the small screen layer the pointers and dialogue frames are drawn on
// ("TutorialCanvas" with "UiImage" and "UiText" children, placed in canvas pixels from an anchor
// given as a fraction of the screen). References are paths from the scene's root.
//   {"type": "TutorialStep", "Step": 5, "Startable": true, "highlight": ["Spots/Sofa"], "dialogueFrame": "..."}
//   {"type": "AnimatedArrow", "arrows": ["Tutorial/Canvas/ArrowPlay"]}
//   {"type": "AnimatedHand", "hand": "...", "blocks": "...", "from": [x, y], "to": [x, y]}
//   {"type": "CirculateAroundObject", "mask": "..."}

#include "home_design/tutorial/tutorial_scene_readers.h"

#include <string>

#include "core/startup/startup_art.h"
#include "home_design/stage_scene/stage_scene_file.h"
#include "home_design/tutorial/tutorial_segment.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"
#include "core/ui/palette.h"

namespace Quillmoor::HomeDesign::Tutorial {

using namespace Platform;
namespace Palette = Core::Modules::GUI::Palette;

namespace {

// Walks up the parents and stops before the root, whose name is left out: ArrowPlay in Canvas in
// Tutorial under the root gives "Tutorial/Canvas/ArrowPlay". The root itself gives its own name.
std::string PathOf(const SceneObject& o) {
    std::string path = o.name();
    for (const SceneObject* p = o.parent(); p && p->parent(); p = p->parent()) path = p->name() + "/" + path;
    return path;
}

// Falls back as a whole when the key is absent, is not an array or has fewer than two entries, so
// [5] yields the fallback and not (5, fallback.y). Entries after the second are ignored.
Vector2 V2(const StageJson& f, const char* key, Vector2 fallback) {
    if (!f.contains(key) || !f[key].is_array() || f[key].size() < 2) return fallback;
    return {f[key][0].get<float>(), f[key][1].get<float>()};
}

// Entries that are not strings are dropped, so the result may be shorter than the array and its
// indices need not match the file's.
std::vector<std::string> Paths(const StageJson& f, const char* key) {
    std::vector<std::string> out;
    if (f.contains(key) && f[key].is_array())
        for (const auto& p : f[key])
            if (p.is_string()) out.push_back(p.get<std::string>());
    return out;
}

// An absent key and a value of another type both read as an empty string, which callers treat as
// "not given" or pass on as an unresolved path.
std::string Text(const StageJson& f, const char* key) {
    return f.contains(key) && f[key].is_string() ? f[key].get<std::string>() : std::string();
}

// Resolves each path once the whole tree exists and hands the objects over.
template <typename T, typename Apply>
void Later(StageBuildContext& ctx, T& component, std::vector<std::string> paths, Apply apply) {
    // The Ref lets the deferred call notice that the component has gone in the meantime. The
    // context is captured by reference, so it must outlive the deferred calls, while the paths are
    // copied.
    Ref<T> ref(&component);
    const std::string from = PathOf(component.sceneObject());
    ctx.Defer([ref, paths, from, apply, &ctx] {
        if (!ref) return;
        std::vector<SceneObject*> found;
        // One entry is added per path, null or not, so found[i] belongs to paths[i]. The apply
        // functions index by position and test for null themselves.
        for (const std::string& p : paths) found.push_back(ctx.Resolve(p, from));
        apply(*ref.Get(), found);
    });
}

UI::RectTransform& Placed(SceneObject& o, const StageJson& f) {
    UI::RectTransform& rt = UI::EnsureRectTransform(o);
    const Vector2 anchor = V2(f, "anchor", {0.5f, 0.5f});
    // Both anchors are the same point, so the rectangle does not stretch with its parent and
    // "size" is its actual size. UiImage relies on this when it reads the size back for its
    // sprite.
    rt.SetAnchors(anchor, anchor);
    rt.SetPivot(V2(f, "pivot", {0.5f, 0.5f}));
    rt.SetSizeDelta(V2(f, "size", {100, 100}));
    rt.SetAnchoredPosition(V2(f, "position", {0, 0}));
    return rt;
}

}  // namespace

// Has to run before a stage scene that uses these types is read. Each reader adds its component
// and sets plain values at once, but leaves references to other objects to a deferred call,
// because the objects they name may come later in the file.
void RegisterTutorialReaders() {
    StageSceneComponents::Register("TutorialSegment", [](SceneObject& o, const StageJson&, StageBuildContext& ctx) {
        auto& segment = o.AddComponent<TutorialSegment>();
        Ref<TutorialSegment> ref(&segment);
        // Every step below the segment, in scene order.
        ctx.Defer([ref] {
            if (!ref) return;
            // The gathering order matters when two steps share a number: TutorialSegment::Find
            // returns the first match, so the later one would not be reached.
            ref->sceneObject().ForEachDepthFirst([&](SceneObject& child) {
                if (auto* step = child.GetComponent<TutorialStep>()) ref->_tutorialSteps.emplace_back(step);
                return true;
            });
        });
    });
    StageSceneComponents::Register("TutorialStep", [](SceneObject& o, const StageJson& f, StageBuildContext& ctx) {
        auto& step = o.AddComponent<TutorialStep>();
        // A step without a number becomes step 0, and without "Startable" it is passed over when a
        // saved tutorial looks for a place to resume.
        step.Step = f.value("Step", 0);
        step.Startable = f.value("Startable", false);
        Later(ctx, step, Paths(f, "highlight"), [](TutorialStep& s, const std::vector<SceneObject*>& found) {
            // Paths that led to nothing are left out, so the step's list holds just the objects
            // that were found.
            for (SceneObject* x : found)
                if (x) s._highlightObjects.emplace_back(x);
        });
        // The frame is optional, and no lookup is queued for an empty path. Exactly one path is
        // passed otherwise, which makes found[0] valid.
        if (std::string frame = Text(f, "dialogueFrame"); !frame.empty())
            Later(ctx, step, {frame}, [](TutorialStep& s, const std::vector<SceneObject*>& found) {
                // A found object without a RectTransform leaves the frame empty, and the step then
                // shows its pointer without a dialogue.
                if (found[0]) s._dialogueFrame = found[0]->GetComponent<UI::RectTransform>();
            });
    });
    StageSceneComponents::Register("AnimatedArrow", [](SceneObject& o, const StageJson& f, StageBuildContext& ctx) {
        auto& arrow = o.AddComponent<AnimatedArrow>();
        Later(ctx, arrow, Paths(f, "arrows"), [](AnimatedArrow& a, const std::vector<SceneObject*>& found) {
            for (SceneObject* x : found)
                if (x) a._ArrowObject.emplace_back(x);
        });
    });
    StageSceneComponents::Register("AnimatedHand", [](SceneObject& o, const StageJson& f, StageBuildContext& ctx) {
        auto& hand = o.AddComponent<AnimatedHand>();
        // Both ends are anchored positions of the hand image, so they are measured from that
        // image's own anchor.
        hand._startPos = V2(f, "from", {0, 0});
        hand._endPos = V2(f, "to", {0, 0});
        // Both paths are passed even when empty, to keep the hand at index 0 and the blocks at
        // index 1. Either may be missing without affecting the other.
        Later(ctx, hand, {Text(f, "hand"), Text(f, "blocks")},
              [](AnimatedHand& h, const std::vector<SceneObject*>& found) {
                  if (found[0]) h._handImage = found[0]->GetComponent<UI::RectTransform>();
                  if (found[1]) h._blocks = found[1];
              });
    });
    StageSceneComponents::Register("CirculateAroundObject",
                                   [](SceneObject& o, const StageJson& f, StageBuildContext& ctx) {
                                       auto& mask = o.AddComponent<CirculateAroundObject>();
                                       Later(ctx, mask, {Text(f, "mask")},
                                             [](CirculateAroundObject& m, const std::vector<SceneObject*>& found) {
                                                 // Without a resolved mask the reference stays empty,
                                                 // and showing or hiding this pointer changes
                                                 // nothing.
                                                 if (found[0]) m._inverseMask = found[0];
                                             });
                                   });
    StageSceneComponents::Register("TutorialCanvas", [](SceneObject& o, const StageJson& f, StageBuildContext&) {
        UI::EnsureRectTransform(o).Stretch();
        auto& canvas = o.AddComponent<UI::Canvas>();
        // The canvas sorts by its own order instead of its parent's, which lets the file decide
        // what the pointers are drawn over; the order is 4 unless given.
        canvas.SetOverrideSorting(true);
        canvas.SetSortingOrder(f.value("sortingOrder", 4));
        // Laid out on the same 720 × 1280 reference as the home screen's windows.
        auto& scaler = o.AddComponent<UI::CanvasScaler>();
        scaler.uiScaleMode = UI::CanvasScaler::ScaleMode::ScaleWithScreenSize;
        scaler.referenceResolution = {720, 1280};
        // Width and height count equally in the scale. On a 1080 × 1920 screen both ratios are
        // 1.5, so a 100 pixel picture covers 150 screen pixels.
        scaler.matchWidthOrHeight = 0.5f;
    });
    StageSceneComponents::Register("UiImage", [](SceneObject& o, const StageJson& f, StageBuildContext& ctx) {
        UI::RectTransform& rt = Placed(o, f);
        // Read back from the rectangle so that the default of 100 × 100 also reaches the sprite.
        // The casts below cut fractions: 64.9 becomes 64.
        const Vector2 size = rt.sizeDelta();
        const std::string art = Text(f, "art");
        // The object is already placed at this point, so a refused picture leaves an empty
        // rectangle without an Image, and its children keep their layout.
        if (art.empty() || art.find("..") != std::string::npos) {
            ctx.Problem("UiImage on '" + PathOf(o) + "' names no usable picture");
            return;
        }
        auto& image = o.AddComponent<UI::Image>();
        image.SetSprite(Controllers::StartupArt::Sprite(art, static_cast<int>(size.x), static_cast<int>(size.y)));
        // Pictures must not catch touches, or a pointer would block the very object it points at.
        image.raycastTarget = false;
    });
    StageSceneComponents::Register("UiText", [](SceneObject& o, const StageJson& f, StageBuildContext&) {
        Placed(o, f);
        auto& text = o.AddComponent<UI::TextLabel>();
        text.SetText(Text(f, "text"));
        text.SetFontSize(f.value("fontSize", 28.0f));
        // Lines break at the width given by "size", so a long text grows in height and stays
        // centred in the rectangle.
        text.SetWrap(true);
        text.SetAlignment(UI::HorizontalAlign::Center, UI::VerticalAlign::Middle);
        text.SetColor(Palette::Ink);
        text.raycastTarget = false;
    });
}

}  // namespace Quillmoor::HomeDesign::Tutorial
