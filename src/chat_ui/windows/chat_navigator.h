#pragma once
// IChatNavigator: how one chat window opens another. The hub is the only implementation; every
// child window gets it bound each time the hub shows that child.

#include <string>

namespace Quillmoor::Chat::Presentation {

class IChatNavigator {
public:
    virtual ~IChatNavigator() = default;
    virtual void OpenDirectChat(const std::string& userId) = 0;
    virtual void OpenGroupList() = 0;
    virtual void OpenCreateGroup() = 0;
    virtual void OpenGroupDetails(const std::string& groupId) = 0;
    virtual void OpenGroupChat(const std::string& groupId) = 0;
    virtual void OpenFriendsList() = 0;
    virtual void OpenGroupInvite(const std::string& groupId) = 0;
    virtual void OpenAddFriend() = 0;
    virtual void OpenFriendRequests() = 0;
};

}  // namespace Quillmoor::Chat::Presentation
