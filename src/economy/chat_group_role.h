#pragma once
// The role of a group member. Declared here, below the chat, because the chat texts (which the
// economy's error texts and the home windows read) name each role; the chat domain uses this one.

namespace Quillmoor::Chat::Domain {

enum class ChatGroupRole : int { Owner = 0, Admin = 1, Moderator = 2, Member = 3 };

}  // namespace Quillmoor::Chat::Domain
