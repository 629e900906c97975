#pragma once
// The chat services whose work comes later (groups), with the members the host already calls.
// Each answers its neutral result.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chat/domain/chat_records.h"
#include "platform/nakama/api_types.h"
#include "platform/tasks/cancellation.h"
#include "platform/tasks/task.h"
#include "platform/util/event.h"

namespace Quillmoor::Chat::Services {

// Groups and their membership.
class GroupManagementService {
public:
    Platform::Task<Domain::ChatGroupMembershipState> GetMembershipAsync(std::string, Platform::CancellationToken = {}) {
        return Platform::Task<Domain::ChatGroupMembershipState>::FromResult(Domain::ChatGroupMembershipState::None);
    }
};

}  // namespace Quillmoor::Chat::Services
