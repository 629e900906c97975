#pragma once
// One call puts every folder's process-wide state back to its first state: the reset point of
// each folder the program links (src/<folder>/<folder>_statics.cpp), lowest layer first.
// Test fixtures (and benchmarks) call it instead of resetting single statics, so a static added
// to a folder is reset everywhere once its folder's reset point resets it.

// Weak: a test program links only the folders up to its own, so the reset points above it are
// absent (null) here. Each library keeps its own reset point linked (cmake/quillmoor.cmake).
extern "C" {
void quillmoor_reset_platform_statics() __attribute__((weak));
void quillmoor_reset_core_statics() __attribute__((weak));
void quillmoor_reset_legacy_net_statics() __attribute__((weak));
void quillmoor_reset_economy_statics() __attribute__((weak));
void quillmoor_reset_profile_statics() __attribute__((weak));
void quillmoor_reset_economy_energy_statics() __attribute__((weak));
void quillmoor_reset_server_statics() __attribute__((weak));
void quillmoor_reset_match3_statics() __attribute__((weak));
void quillmoor_reset_match3_view_statics() __attribute__((weak));
void quillmoor_reset_home_design_statics() __attribute__((weak));
void quillmoor_reset_home_ui_statics() __attribute__((weak));
void quillmoor_reset_online_statics() __attribute__((weak));
void quillmoor_reset_online_ui_statics() __attribute__((weak));
void quillmoor_reset_chat_statics() __attribute__((weak));
void quillmoor_reset_chat_ui_statics() __attribute__((weak));
void quillmoor_reset_main_statics() __attribute__((weak));
}

namespace Quillmoor::Testing {

inline void ResetAllStatics() {
    // The order of tools/layer_check/layers.txt (tools/reset_points/check_reset_points.sh checks it).
    void (*const points[])() = {
        quillmoor_reset_platform_statics,    quillmoor_reset_core_statics,
        quillmoor_reset_legacy_net_statics,  quillmoor_reset_economy_statics,
        quillmoor_reset_profile_statics,     quillmoor_reset_economy_energy_statics,
        quillmoor_reset_server_statics,      quillmoor_reset_match3_statics,
        quillmoor_reset_match3_view_statics, quillmoor_reset_home_design_statics,
        quillmoor_reset_home_ui_statics,     quillmoor_reset_online_statics,
        quillmoor_reset_online_ui_statics,   quillmoor_reset_chat_statics,
        quillmoor_reset_chat_ui_statics,
        quillmoor_reset_main_statics,
    };
    for (auto* point : points)
        if (point) point();
}

}  // namespace Quillmoor::Testing
