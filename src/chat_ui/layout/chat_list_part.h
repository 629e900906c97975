#pragma once
// What a chat list row (or the message list) is, for the list rules that size rows by kind: each
// row view implements IChatListPart on its component, so the rules need not know every view.

namespace Quillmoor::Chat::Presentation {

enum class ChatListPartKind {
    Conversation,
    Friend,
    Group,
    Member,
    FriendRequest,
    SearchResult,
    MessageRow,
    MessageList,
};

class IChatListPart {
public:
    virtual ~IChatListPart() = default;
    virtual ChatListPartKind ListPartKind() const = 0;
};

}  // namespace Quillmoor::Chat::Presentation
