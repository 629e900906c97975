#pragma once
// A look over one open window as the screen draws it, for the kind of fault a player sees at once:
//   - a label whose laid-out text is larger than its box (wider or taller than the rect minus margins);
//   - a graphic (an image's rect, a label's laid-out text) that leaves its card: the nearest shown
//     image above it that is smaller than the screen (the window's panel, a card, a button);
//   - a text whose contrast against what is drawn under it is below 3:1, or that nothing shows
//     (covered by something drawn over it). The frame is drawn twice, with and without the
//     window's texts; the pixels that change are the glyphs, the second frame is what lies under them.
// Audit(name, root) adds one line per offender, "window: what" to `offences`.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/app/headless_host.h"
#include "platform/render/image.h"
#include "platform/render/screen.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_renderer.h"

namespace Quillmoor::Main::TestBoot {

class LayoutAudit {
public:
    static constexpr float kMinContrast = 3.0f;
    static constexpr float kSlack = 2.0f;  // pixels a rect may pass its card's edge (anti-aliasing)

    explicit LayoutAudit(Platform::HeadlessHost& host) : host_(host) {}

    std::vector<std::string> offences;

    void Audit(const std::string& window, Platform::SceneObject& root) {
        using namespace Platform;
        using namespace Platform::UI;
        if (!root.activeInHierarchy()) {
            offences.push_back(window + ": not shown");
            return;
        }
        std::vector<TextLabel*> labels;
        for (TextLabel* label : root.GetComponentsInChildren<TextLabel>(false))
            if (label->isActiveAndEnabled() && !Blank(label->text()) && Alpha(*label) >= 0.1f) labels.push_back(label);

        for (TextLabel* label : labels) {
            const Vector2 box = label->BoxSize();
            const Rect text = label->TextRect();
            // Lines that do not fit the box's height; one line may pass it by its font's line gap
            // as long as the font's size fits.
            const auto* layout = label->CurrentLayout();
            const bool tooTall = layout && layout->lines.size() > 1 ? text.height > box.y + kSlack
                                                                     : label->resolvedFontSize() > box.y + kSlack;
            if (text.width > box.x + kSlack || tooTall)
                Add(window, *label, "text " + Size(text.width, text.height) + " larger than its box " + Size(box.x, box.y));
        }
        // Every shown graphic inside its card.
        for (Graphic* graphic : root.GetComponentsInChildren<Graphic>(false)) {
            if (!graphic->isActiveAndEnabled() || Alpha(*graphic) < 0.1f) continue;
            auto* label = dynamic_cast<TextLabel*>(graphic);
            if (label && Blank(label->text())) continue;
            Rect shown = label ? ScreenOf(*label, InkRect(*label)) : ScreenRectOf(graphic->rectTransform());
            if (shown.width <= 0 || shown.height <= 0) continue;
            const Graphic* card = nullptr;
            for (SceneObject* o = graphic->sceneObject().parent(); o && !card; o = o->parent()) {
                // A masked list lets its items pass its edge: only what the mask shows counts.
                if (o->GetComponent<Mask>() || o->GetComponent<RectMask2D>()) {
                    if (auto* rt = o->GetComponent<RectTransform>()) shown = Intersect(shown, ScreenRectOf(*rt));
                    if (shown.width <= 0 || shown.height <= 0) break;
                }
                if (o == root.parent()) break;
                if (auto* image = o->GetComponent<Platform::UI::Image>(); image && image->isActiveAndEnabled() && Alpha(*image) >= 0.1f && !FullScreen(ScreenRectOf(image->rectTransform())))
                    card = image;
            }
            if (!card || shown.width <= 0 || shown.height <= 0) continue;
            const Rect c = ScreenRectOf(card->rectTransform());
            if (shown.x < c.x - kSlack || shown.y < c.y - kSlack || shown.xMax() > c.xMax() + kSlack ||
                shown.yMax() > c.yMax() + kSlack)
                Add(window, *graphic, "leaves its card " + Path(card->sceneObject()) + " " + Describe(shown) + " outside " + Describe(c));
        }
        // Two buttons on one card never cover each other: one of them could not be pressed.
        std::vector<std::pair<Button*, const Graphic*>> buttons;
        for (Button* b : root.GetComponentsInChildren<Button>(false))
            if (b->isActiveAndEnabled()) buttons.emplace_back(b, CardOf(b->sceneObject(), root));
        for (std::size_t i = 0; i < buttons.size(); ++i)
            for (std::size_t j = i + 1; j < buttons.size(); ++j) {
                if (!buttons[i].second || buttons[i].second != buttons[j].second) continue;
                const Rect overlap = Intersect(ScreenRectOf(*buttons[i].first->GetComponent<RectTransform>()), ScreenRectOf(*buttons[j].first->GetComponent<RectTransform>()));
                if (overlap.width > kSlack && overlap.height > kSlack)
                    Add(window, *buttons[i].first, "covers the button " + Path(buttons[j].first->sceneObject()) + " " + Describe(overlap));
            }
        Contrast(window, labels);
    }

    std::string Report() const {
        std::ostringstream o;
        for (const auto& line : offences) o << "  " << line << "\n";
        return o.str();
    }

private:
    // The nearest shown image above `o` smaller than the screen.
    static const Platform::UI::Graphic* CardOf(Platform::SceneObject& o, Platform::SceneObject& root) {
        for (Platform::SceneObject* p = o.parent(); p && p != root.parent(); p = p->parent())
            if (auto* image = p->GetComponent<Platform::UI::Image>();
                image && image->isActiveAndEnabled() && Alpha(*image) >= 0.1f && !FullScreen(Platform::UI::ScreenRectOf(image->rectTransform())))
                return image;
        return nullptr;
    }
    static bool Blank(const std::string& s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\n' || c == '\t'; });
    }
    static bool FullScreen(const Platform::Rect& r) {
        return r.width >= 0.95f * static_cast<float>(Platform::Screen::width()) &&
               r.height >= 0.95f * static_cast<float>(Platform::Screen::height());
    }
    static Platform::Rect Intersect(const Platform::Rect& a, const Platform::Rect& b) {
        const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
        const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
        return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    // The graphic's alpha with its canvas groups'.
    static float Alpha(const Platform::UI::Graphic& g) {
        float a = g.DrawColor().a;
        for (Platform::SceneObject* o = &g.sceneObject(); o; o = o->parent()) {
            auto* group = o->GetComponent<Platform::UI::CanvasGroup>();
            if (!group || !group->isActiveAndEnabled()) continue;
            a *= group->alpha();
            if (group->ignoreParentGroups) break;
        }
        return a;
    }
    // The laid-out text; one line counts by its font's size (its line gap is empty).
    static Platform::Rect InkRect(Platform::UI::TextLabel& label) {
        Platform::Rect r = label.TextRect();
        const auto* layout = label.CurrentLayout();
        const float size = label.resolvedFontSize();
        if (layout && layout->lines.size() == 1 && r.height > size) {
            r.y += (r.height - size) / 2;
            r.height = size;
        }
        return r;
    }
    // Screen pixels (y down) of a rect in the label's local space.
    static Platform::Rect ScreenOf(Platform::UI::TextLabel& label, const Platform::Rect& local) {
        const Platform::Rect r = label.rectTransform().rect();
        const Platform::Rect s = Platform::UI::ScreenRectOf(label.rectTransform());
        const float sx = r.width > 0 ? s.width / r.width : 1, sy = r.height > 0 ? s.height / r.height : 1;
        return {s.x + (local.x - r.x) * sx, s.y + (r.yMax() - local.yMax()) * sy, local.width * sx, local.height * sy};
    }
    static std::string Path(const Platform::SceneObject& o) {
        std::string path = o.name();
        int depth = 0;
        for (auto* p = o.parent(); p && depth < 3; p = p->parent(), ++depth) path = p->name() + "/" + path;
        return path;
    }
    static std::string Size(float w, float h) {
        std::ostringstream o;
        o << std::lround(w) << "x" << std::lround(h);
        return o.str();
    }
    static std::string Describe(const Platform::Rect& r) {
        std::ostringstream o;
        o << "(" << std::lround(r.x) << "," << std::lround(r.y) << " " << Size(r.width, r.height) << ")";
        return o.str();
    }
    void Add(const std::string& window, const Platform::Component& c, const std::string& what) {
        std::string line = window + ": " + Path(c.sceneObject());
        if (auto* label = dynamic_cast<const Platform::UI::TextLabel*>(&c)) line += " \"" + label->text() + "\"";
        offences.push_back(line + " " + what);
    }

    Platform::Image Draw() {
        host_.engine().renderPipeline().Render(host_.engine().renderer());
        return host_.CaptureFrame();
    }
    static double Luminance(const std::uint8_t* p) {
        auto channel = [](std::uint8_t v) {
            const double c = v / 255.0;
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(p[0]) + 0.7152 * channel(p[1]) + 0.0722 * channel(p[2]);
    }

    void Contrast(const std::string& window, const std::vector<Platform::UI::TextLabel*>& labels) {
        using namespace Platform;
        if (labels.empty()) return;
        const Image with = Draw();
        if (const char* dir = std::getenv("GLIMMARK_LAYOUT_SHOTS")) with.SavePng(std::string(dir) + "/" + window + ".png");
        std::vector<Color> tints;
        for (auto* label : labels) {
            tints.push_back(label->tint());
            label->SetTint({1, 1, 1, 0});
        }
        const Image without = Draw();
        for (std::size_t i = 0; i < labels.size(); ++i) labels[i]->SetTint(tints[i]);
        Draw();
        if (with.empty() || with.width() != without.width() || with.height() != without.height()) {
            offences.push_back(window + ": no frame to measure contrast on");
            return;
        }
        const int w = with.width(), h = with.height();
        for (auto* label : labels) {
            Rect r = Intersect(ScreenOf(*label, label->TextRect()), Rect{0, 0, static_cast<float>(w), static_cast<float>(h)});
            for (Platform::SceneObject* o = label->sceneObject().parent(); o; o = o->parent())
                if (o->GetComponent<UI::Mask>() || o->GetComponent<UI::RectMask2D>())
                    if (auto* rt = o->GetComponent<UI::RectTransform>()) r = Intersect(r, UI::ScreenRectOf(*rt));
            if (r.width < 1 || r.height < 1) continue;  // off the screen or out of its list's mask
            // The glyphs: pixels the text changes; the text's colour where it changes most.
            std::vector<double> under;
            int maxDiff = 0;
            double textLum = 0;
            for (int y = static_cast<int>(r.y); y < static_cast<int>(std::ceil(r.yMax())) && y < h; ++y)
                for (int x = static_cast<int>(r.x); x < static_cast<int>(std::ceil(r.xMax())) && x < w; ++x) {
                    const std::size_t at = (static_cast<std::size_t>(y) * w + x) * 4;
                    const std::uint8_t* a = with.pixels().data() + at;
                    const std::uint8_t* b = without.pixels().data() + at;
                    const int diff = std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
                    if (diff < 48) continue;
                    under.push_back(Luminance(b));
                    if (diff > maxDiff) {
                        maxDiff = diff;
                        textLum = Luminance(a);
                    }
                }
            if (under.empty()) {
                Add(window, *label, "is not seen: covered, or the colour of what is under it");
                continue;
            }
            std::nth_element(under.begin(), under.begin() + under.size() / 2, under.end());
            const double bg = under[under.size() / 2];
            const double ratio = (std::max(bg, textLum) + 0.05) / (std::min(bg, textLum) + 0.05);
            if (ratio < kMinContrast) {
                std::ostringstream o;
                o.precision(2);
                o << std::fixed << "contrast " << ratio << ":1 against what is under it";
                Add(window, *label, o.str());
            }
        }
    }

    Platform::HeadlessHost& host_;
};

}  // namespace Quillmoor::Main::TestBoot
