/*
 * Gathers layout rebuild requests and marks them together on the next frame, so a rect asked for
 * many times in one frame is marked once. RequestLayoutRebuild finds or makes the shared driver,
 * adds the target to _pending and schedules one flush; Flush empties the list. The _flushScheduled
 * flag keeps a second flush from starting while one is waiting.
 */
#include "chat_ui/layout/chat_ui_layout_driver.h"

#include <algorithm>

#include "platform/scene/scene_object.h"
#include "platform/tasks/frame_scheduler.h"
#include "platform/ui/layout.h"

namespace Quillmoor::Chat::Presentation {

namespace {
// Counts marks made, not requests: three requests for one rect in a frame add 1.
std::uint64_t layoutDriverRebuildsMarked = 0;
}  // namespace

std::uint64_t ChatUiLayoutDriver::RebuildsMarked() { return layoutDriverRebuildsMarked; }

void ChatUiLayoutDriver::RequestLayoutRebuild(Platform::UI::RectTransform* target) {
    if (!target) return;
    ChatUiLayoutDriver& driver = EnsureInstance();
    driver.Add(*target);
    driver.ScheduleFlush();
}

ChatUiLayoutDriver& ChatUiLayoutDriver::EnsureInstance() {
    if (ChatUiLayoutDriver* live = _instance.Get(); live && !live->IsPendingDestroy() &&
                                                    !live->sceneObject().IsPendingDestroy())
        return *live;
    // The toolkit has no hidden objects; one that survives scene loads and draws nothing will do.
    Platform::SceneObject& object = Platform::SceneObject::Create(ObjectName);
    Platform::DontDestroyOnLoad(object);
    auto& driver = object.AddComponent<ChatUiLayoutDriver>();
    _instance = &driver;
    return driver;
}

void ChatUiLayoutDriver::OnDestroy() {
    // A new driver may already have replaced one that was pending destroy, so only its own entry
    // is cleared.
    if (_instance.Get() == this) _instance = nullptr;
}

void ChatUiLayoutDriver::Add(Platform::UI::RectTransform& target) {
    const bool known = std::any_of(_pending.begin(), _pending.end(),
                                   [&](const auto& ref) { return ref.Get() == &target; });
    if (!known) _pending.emplace_back(&target);
}

void ChatUiLayoutDriver::ScheduleFlush() {
    if (_flushScheduled) return;
    _flushScheduled = true;
    StartRoutine(FlushNextFrame(Platform::Ref<ChatUiLayoutDriver>(this)));
}

Platform::Routine ChatUiLayoutDriver::FlushNextFrame(Platform::Ref<ChatUiLayoutDriver> self) {
    co_await Platform::NextFrame();
    if (ChatUiLayoutDriver* driver = self.Get()) driver->Flush();
}

void ChatUiLayoutDriver::Flush() {
    // Lowered before the marks are made, so a request raised by them can schedule its own flush.
    _flushScheduled = false;
    // Taken first: a rebuild may ask for another, which then waits for the next frame.
    auto pending = std::move(_pending);
    // A moved-from vector has unspecified contents, so it is emptied explicitly.
    _pending.clear();
    for (const auto& ref : pending) {
        if (Platform::UI::RectTransform* rect = ref.Get()) {
            Platform::UI::LayoutRebuilder::MarkLayoutForRebuild(*rect);
            ++layoutDriverRebuildsMarked;
        }
    }
}

}  // namespace Quillmoor::Chat::Presentation
