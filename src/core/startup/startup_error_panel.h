#pragma once
// An error inside a start-up step is shown to the player with a retry button instead of leaving the
// screen stalled. One panel at a time; it survives scene loads until retried.

#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "platform/util/event.h"

#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace Quillmoor::HomeDesign::Controllers {

class StartupErrorPanel : public Platform::Component {
public:
    static constexpr std::string_view Message = "مشکلی در آماده‌سازی بازی پیش آمد.";
    static constexpr std::string_view RetryLabel = "تلاش مجدد";

    // Logs the error and shows (or reuses) the panel; the retry button hides it and runs onRetry.
    static StartupErrorPanel& Show(std::string_view where, std::string_view error, std::function<void()> onRetry);
    static StartupErrorPanel* Current();
    static bool IsShown() { return Current() != nullptr; }

    void Retry();
    const std::string& lastError() const { return _error; }

protected:
    void OnDestroy() override;

private:
    std::function<void()> _onRetry;
    std::string _error;
    Platform::Ref<Platform::UI::Button> _retryButton;
    Platform::ScopedConnection _retryConnection;
};

}  // namespace Quillmoor::HomeDesign::Controllers

namespace Quillmoor::HomeDesign::Controllers {

// Runs one step of a start-up state; an error is logged and shown with a retry button that runs
// `retry`. Answers whether the step ran to its end.
template <typename F>
bool GuardStartupStep(std::string_view where, F&& step, std::function<void()> retry) {
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        StartupErrorPanel::Show(where, e.what(), std::move(retry));
    } catch (...) {
        StartupErrorPanel::Show(where, "unknown error", std::move(retry));
    }
    return false;
}

}  // namespace Quillmoor::HomeDesign::Controllers
