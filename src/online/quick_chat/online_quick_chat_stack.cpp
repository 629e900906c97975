/*
 * Shows queued chat texts as short-lived speech bubbles taken from a pool. The stack's Update does
 * the work in a fixed order: retire expired bubbles, bring in at most one waiting text, then move
 * the bubbles to their rows if anything changed. For a new text the bubble's Show sets the
 * starting pose and Place animates from it. Whether a bubble can be reused depends on its active
 * flag together with the stack's set of retiring bubbles, so both must be kept in step.
 */
#include "online/quick_chat/online_quick_chat_stack.h"

#include <algorithm>

#include "match3_view/windows/layout_kit.h"
#include "online/names/online_match3_rtl_label.h"
#include "online/online_log.h"
#include "online/quick_chat/online_quick_chat_catalog.h"
#include "platform/render/image_decoder.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time.h"
#include "platform/tween/shortcuts.h"
#include "platform/ui/tween_shortcuts.h"

namespace Quillmoor::Online {

namespace {
double Now() { return Platform::Time::unscaledTime(); }
}  // namespace

std::shared_ptr<Platform::InlineSpriteAtlas> OnlineQuickChatBubble::EmojiAtlas() {
    // A weak pointer shares one atlas while somebody holds it and lets it go with its last owner;
    // the next call then draws the images again.
    static std::weak_ptr<Platform::InlineSpriteAtlas> kept;
    if (auto atlas = kept.lock()) return atlas;
    auto atlas = std::make_shared<Platform::InlineSpriteAtlas>();
    for (std::size_t i = 0; i < OnlineQuickChatCatalog::Emoji.size(); ++i) {
        // The index is at once the file number, the atlas slot and the N of "<sprite=N>", so
        // reordering the Emoji table means renaming the art.
        const std::string path = "art/online/quick_chat/emoji_" + std::to_string(i) + ".svg";
        auto bytes = Platform::Resources::LoadBytes(path);
        std::string error;
        auto image = bytes ? Platform::RasterizeSvg(*bytes, 64, 64, &error) : std::nullopt;
        if (!image) {
            OnlineLog::Warn("Quick chat emoji " + path + " not loaded: " + error);
            // One image that fails leaves its slot empty and the others still load.
            continue;
        }
        Platform::TextBitmap bitmap(image->width(), image->height());
        bitmap.pixels = image->pixels();
        atlas->Set(static_cast<int>(i), std::move(bitmap));
    }
    kept = atlas;
    return atlas;
}

OnlineQuickChatBubble& OnlineQuickChatBubble::Build(Platform::SceneObject& parent) {
    Platform::SceneObject& o = parent.CreateChild("Bubble");
    auto& rect = o.AddComponent<Platform::UI::RectTransform>();
    rect.SetSizeDelta({320, 70});
    auto& group = o.AddComponent<Platform::UI::CanvasGroup>();
    // Dark under white text: inline emoji are tinted with the text's colour.
    auto& back = Match3::View::Drawn::Layout::Art(o, "Back", "art/ui/panel.svg", {320, 70}, {0, 0});
    back.raycastTarget = false;
    back.SetColor(Platform::Color::FromRGBA8(0x34, 0x3C, 0x62, 0xF2));
    Platform::SceneObject& text = o.CreateChild("Label");
    auto& labelRect = text.AddComponent<Platform::UI::RectTransform>();
    labelRect.SetSizeDelta({300, 64});
    auto& label = text.AddComponent<Platform::UI::TextLabel>();
    label.SetFontSize(26);
    label.raycastTarget = false;
    label.SetSpriteAtlas(EmojiAtlas());
    auto& bubble = o.AddComponent<OnlineQuickChatBubble>();
    bubble.Label = &label;
    bubble.Group = &group;
    bubble.Rect = &rect;
    // Starts switched off, which is how the stack recognises a free bubble; Show switches it on.
    o.SetActive(false);
    return bubble;
}

void OnlineQuickChatBubble::Kill() {
    // Place animates three targets, the rect, the object and the group, so all three have to be
    // stopped.
    Platform::Tweens::Kill(Rect.Get());
    Platform::Tweens::Kill(&sceneObject());
    Platform::Tweens::Kill(Group.Get());
}

void OnlineQuickChatBubble::Show(const std::string& text) {
    Kill();
    if (auto* label = Label.Get()) {
        label->SetText(OnlineQuickChatCatalog::DisplayText(text));
        OnlineMatch3RtlLabel::Refresh(label);
    }
    if (auto* group = Group.Get()) {
        group->blocksRaycasts = false;
        group->SetAlpha(0);
    }
    if (auto* rect = Rect.Get()) rect->SetAnchoredPosition({0, 10});
    sceneObject().SetLocalScale({0.78f, 0.78f, 1});
    _expiresAt = Now() + LifeSeconds;
    // Switched on last, when text and pose are already set, so a reused bubble does not appear
    // with its previous message.
    sceneObject().SetActive(true);
}

// Row 0 ends at y 0, scale 1 and alpha 1; row 3 at y -234, scale 0.73 and alpha 0.4. Stopping the
// old tweens first lets a bubble change rows in mid-move.
void OnlineQuickChatBubble::Place(int row) {
    Kill();
    const float i = static_cast<float>(row);
    if (auto* rect = Rect.Get())
        Platform::Tweens::AnchorPos(*rect, {0, -RowStep * i}, 0.22f).SetEase(Platform::Ease::OutCubic).SetUpdate(true);
    Platform::Tweens::Scale(sceneObject(), 1 - 0.09f * i, 0.22f)
        .SetEase(row == 0 ? Platform::Ease::OutBack : Platform::Ease::OutCubic)
        .SetUpdate(true);
    if (auto* group = Group.Get()) Platform::Tweens::Fade(*group, 1 - 0.2f * i, 0.18f).SetUpdate(true);
}

void OnlineQuickChatBubble::Hide(std::function<void()> done) {
    Kill();
    Platform::Ref<OnlineQuickChatBubble> self(this);
    // Holds a reference instead of this, as the bubble may be gone when the fade ends. The object
    // is switched off before done runs, so whoever is told finds it already inactive.
    auto finish = [self, done = std::move(done)] {
        if (auto* b = self.Get()) b->sceneObject().SetActive(false);
        if (done) done();
    };
    if (auto* group = Group.Get())
        Platform::Tweens::Fade(*group, 0, 0.16f).SetUpdate(true).OnComplete(finish);
    else
        finish();
}

void OnlineQuickChatStack::Enqueue(std::string text) {
    if (_pending.size() >= MaxPending) _pending.pop_front();
    _pending.push_back(std::move(text));
}

std::vector<OnlineQuickChatBubble*> OnlineQuickChatStack::Visible() const {
    std::vector<OnlineQuickChatBubble*> out;
    for (const auto& b : _visible)
        if (b.Get()) out.push_back(b.Get());
    // May be shorter than VisibleCount, which also counts entries whose bubble is gone.
    return out;
}

void OnlineQuickChatStack::Clear() {
    _pending.clear();
    _visible.clear();
    _retiring.clear();
    // Lets the next text appear without waiting for the gap.
    _nextAt = 0;
    for (auto& b : _pool) {
        if (auto* bubble = b.Get()) {
            bubble->Kill();
            bubble->sceneObject().SetActive(false);
        }
    }
}

// Needs a valid index. The row is given up at once, while the bubble itself is still fading out.
void OnlineQuickChatStack::Retire(std::size_t index) {
    OnlineQuickChatBubble* bubble = _visible[index].Get();
    _visible.erase(_visible.begin() + static_cast<std::ptrdiff_t>(index));
    if (!bubble) return;
    // Has to come before Hide: without a canvas group, Hide calls back immediately, and an insert
    // after that would keep the bubble out of reuse.
    _retiring.insert(bubble);
    Platform::Ref<OnlineQuickChatStack> self(this);
    bubble->Hide([self, bubble] {
        if (auto* stack = self.Get()) stack->_retiring.erase(bubble);
    });
}

void OnlineQuickChatStack::Update() {
    const double now = Now();
    bool changed = false;
    // Runs backwards because Retire erases entry i; the entries still to be visited keep their
    // indices.
    for (std::size_t i = _visible.size(); i-- > 0;) {
        auto* bubble = _visible[i].Get();
        if (!bubble || now >= bubble->ExpiresAt()) {
            Retire(i);
            changed = true;
        }
    }
    if (!_pending.empty() && now >= _nextAt) {
        // Five texts queued together appear no earlier than 0, 0.26, 0.52, 0.78 and 1.04 s after
        // the first; the fifth pushes out the oldest.
        _nextAt = now + ShowGapSeconds;
        // New bubbles go in at the front, so the last index holds the oldest.
        if (_visible.size() >= MaxVisible) Retire(MaxVisible - 1);
        OnlineQuickChatBubble* free = nullptr;
        for (auto& b : _pool) {
            auto* bubble = b.Get();
            if (bubble && !bubble->sceneObject().activeSelf() && !_retiring.count(bubble)) {
                free = bubble;
                break;
            }
        }
        if (!free) {
            free = &OnlineQuickChatBubble::Build(sceneObject());
            _pool.emplace_back(free);
        }
        // Show reads the front text by reference, so it is popped only afterwards.
        free->Show(_pending.front());
        _pending.pop_front();
        _visible.insert(_visible.begin(), Platform::Ref<OnlineQuickChatBubble>(free));
        free->sceneObject().SetAsLastSibling();
        changed = true;
    }
    // Only after a change, since Place restarts the tweens and doing so every frame would keep
    // them from running their course.
    if (changed)
        for (std::size_t i = 0; i < _visible.size(); ++i)
            if (auto* b = _visible[i].Get()) b->Place(static_cast<int>(i));
}

}  // namespace Quillmoor::Online
