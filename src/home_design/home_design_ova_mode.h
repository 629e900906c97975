#pragma once
// The switch of the alternative stage flow: when on, a stage's next step repopulates the
// decoration item sets instead of reopening the home icon layer. A scene toggle sets it when the
// home scene loads.

#include "platform/scene/component.h"

namespace Quillmoor::HomeDesign {

class HomeDesignOvaMode {
public:
    static bool IsEnabled() { return Flag(); }
    static void SetEnabled(bool enabled) { Flag() = enabled; }
    static void ResetForTests() { Flag() = false; }

private:
    static bool& Flag() {
        static bool enabled = false;
        return enabled;
    }
};

class HomeDesignOvaModeToggle : public Platform::Component {
public:
    bool enableOvaMode = false;

protected:
    void Awake() override { HomeDesignOvaMode::SetEnabled(enableOvaMode); }
};

}  // namespace Quillmoor::HomeDesign
