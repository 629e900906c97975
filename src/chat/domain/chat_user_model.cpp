/*
 * Builds the label from the first name that is not blank, so a DisplayName of only spaces counts
 * as absent.
 */
#include "chat/domain/chat_user_model.h"

#include "core/util/text.h"

namespace Quillmoor::Chat::Domain {

std::string ChatUserModel::GetDisplayLabel() const {
    using Core::Util::Trim;
    if (auto name = Trim(DisplayName); !name.empty()) return std::string(name);
    if (auto name = Trim(Username); !name.empty()) return std::string(name);
    return UserId;
}

}  // namespace Quillmoor::Chat::Domain
