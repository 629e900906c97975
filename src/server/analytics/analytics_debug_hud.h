#pragma once
// AnalyticsDebugHUD: the developer panel of the analytics path, toggled by F7 over any scene. It
// shows the context and the last send, edits the test values and sends test events, checks the
// connection and prints the verification checklist. Only development builds create it (AutoCreate);
// the release game has none.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/input/input.h"
#include "platform/scene/component.h"
#include "platform/tasks/task.h"

namespace Quillmoor::Platform::UI {
class ImmediatePanel;
}

namespace Quillmoor::Analytics {

class AnalyticsDebugHUD : public Platform::Component {
public:
    static constexpr Platform::KeyCode ToggleKey = Platform::KeyCode::F7;
    static constexpr const char* ObjectName = "AnalyticsDebugHUD";
    static constexpr std::size_t ShownUnits = 120;

    AnalyticsDebugHUD();
    ~AnalyticsDebugHUD() override;

    // The start-up hook: in a development build, the persistent panel object (once).
    static void AutoCreate();
    static AnalyticsDebugHUD* Instance() { return _instance; }

    void SendStoryShared(const std::string& source);
    void SendGeneric(const std::string& source);
    static std::string Truncate(const std::string& text, std::int32_t maximum);
    std::int32_t IntField(const std::string& label, std::int32_t value);
    std::string TextField(const std::string& label, const std::string& text);

    bool _visible = false;
    std::int32_t _stageId = 5;
    std::int32_t _roomId = 2;
    std::string _shareTarget = "instagram";
    std::string _genericEventName = "debug_event";

    Platform::UI::ImmediatePanel* Panel() const { return _panel.get(); }

protected:
    void Update() override;
    void OnDestroy() override;

private:
    void Draw();
    static Platform::Task<void> SendStorySharedFrame(std::string source, std::string target, std::int32_t stage,
                                                     std::int32_t room);
    static Platform::Task<void> SendGenericFrame(std::string source, std::string name, std::string target,
                                                 std::int32_t stage, std::int32_t room);

    static inline AnalyticsDebugHUD* _instance = nullptr;
    std::unique_ptr<Platform::UI::ImmediatePanel> _panel;
};

}  // namespace Quillmoor::Analytics
