#include "match3/views/i_board_view.h"

namespace Quillmoor::Match3::View::BoardViewServices {
namespace {
IBoardViewServices* g_services = nullptr;
}

void Install(IBoardViewServices* services) { g_services = services; }
IBoardViewServices* Current() { return g_services; }

void PlayAudio(const std::string& clipName, float delaySeconds) {
    if (g_services) g_services->PlayAudio(clipName, delaySeconds);
}

IEffect* PlayEffect(const std::string& effectName, float worldX, float worldY) {
    return g_services ? g_services->PlayEffect(effectName, worldX, worldY) : nullptr;
}

void ReleaseEffect(IEffect* effect) {
    if (g_services && effect) g_services->ReleaseEffect(effect);
}

}  // namespace Quillmoor::Match3::View::BoardViewServices
