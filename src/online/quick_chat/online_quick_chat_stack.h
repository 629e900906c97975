#pragma once
// The quick chat's speech bubbles. A stack shows the texts queued on it one every 0.26 s, at most
// four at a time (newest at row 0, older ones lower, smaller and fainter), each for 6 s; at most
// 16 wait, the oldest waiting one dropped first. Bubbles are pooled: none is made per message once
// the pool has grown. Everything runs on unscaled time.
//   stack.Enqueue(text) / Clear() / VisibleCount() / PendingCount()
//   OnlineQuickChatBubble::Build(parent) - a bubble with its label and canvas group

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "platform/text/text_renderer.h"
#include "platform/scene/ref.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"

namespace Quillmoor::Online {

class OnlineQuickChatBubble : public Platform::Component {
public:
    static constexpr float RowStep = 78;
    static constexpr double LifeSeconds = 6;

    Platform::Ref<Platform::UI::TextLabel> Label;
    Platform::Ref<Platform::UI::CanvasGroup> Group;
    Platform::Ref<Platform::UI::RectTransform> Rect;

    static OnlineQuickChatBubble& Build(Platform::SceneObject& parent);
    // The sprites "<sprite=N>" draws: our emoji art "art/online/quick_chat/emoji_N.svg".
    static std::shared_ptr<Platform::InlineSpriteAtlas> EmojiAtlas();

    double ExpiresAt() const { return _expiresAt; }
    void Show(const std::string& text);
    void Place(int row);
    void Hide(std::function<void()> done);
    void Kill();

    void OnDisable() override { Kill(); }

private:
    double _expiresAt = 0;
};

class OnlineQuickChatStack : public Platform::Component {
public:
    static constexpr std::size_t MaxPending = 16;
    static constexpr std::size_t MaxVisible = 4;
    static constexpr double ShowGapSeconds = 0.26;

    void Enqueue(std::string text);
    void Clear();
    std::size_t VisibleCount() const { return _visible.size(); }
    std::size_t PendingCount() const { return _pending.size(); }
    std::size_t PoolSize() const { return _pool.size(); }
    // Newest first.
    std::vector<OnlineQuickChatBubble*> Visible() const;

    void Update() override;
    void OnDisable() override { Clear(); }

private:
    void Retire(std::size_t index);

    std::deque<std::string> _pending;
    std::vector<Platform::Ref<OnlineQuickChatBubble>> _visible;
    std::vector<Platform::Ref<OnlineQuickChatBubble>> _pool;
    std::set<OnlineQuickChatBubble*> _retiring;
    double _nextAt = 0;
};

}  // namespace Quillmoor::Online
