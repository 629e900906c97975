#pragma once
// ChatUiLayoutDriver: collects layout rebuild requests of the chat screens and marks them for the
// toolkit's rebuild on the next frame, once each however often they were asked for. It lives on a
// hidden object "ChatUiLayoutDriver" that survives scene loads; the next request after that object
// is gone makes a new one.

#include <cstdint>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/tasks/routine.h"
#include "platform/ui/rect_transform.h"

namespace Quillmoor::Chat::Presentation {

class ChatUiLayoutDriver : public Platform::Component {
public:
    static constexpr const char* ObjectName = "ChatUiLayoutDriver";

    // Nothing without a target.
    static void RequestLayoutRebuild(Platform::UI::RectTransform* target);
    static ChatUiLayoutDriver& EnsureInstance();
    // Called once at start, after the first scene has loaded.
    static void Bootstrap() { EnsureInstance(); }
    // The live driver, or nothing.
    static ChatUiLayoutDriver* Current() { return _instance.Get(); }
    static void ResetStatics() { _instance = nullptr; }

    bool flushScheduled() const { return _flushScheduled; }
    std::size_t pendingCount() const { return _pending.size(); }
    // Elements marked for rebuild since start (or the last reset).
    static std::uint64_t RebuildsMarked();

protected:
    void OnDestroy() override;

private:
    void Add(Platform::UI::RectTransform& target);
    void ScheduleFlush();
    void Flush();
    static Platform::Routine FlushNextFrame(Platform::Ref<ChatUiLayoutDriver> self);

    static inline Platform::Ref<ChatUiLayoutDriver> _instance;
    // Insertion order kept so the rebuilds run in the order asked for; duplicates are refused.
    std::vector<Platform::Ref<Platform::UI::RectTransform>> _pending;
    bool _flushScheduled = false;
};

}  // namespace Quillmoor::Chat::Presentation
