#pragma once
// ChatUiStrings: how all code reads the chat texts. Each read goes to the table in use afresh, so
// a replaced table takes effect at the next read.

#include <string>

#include "economy/chat_ui_strings_asset.h"

namespace Quillmoor::Chat::Application {

class ChatUiStrings {
public:
    static const ChatUiStringsAsset& S() { return ChatUiStringsAsset::Instance(); }

#define QUILLMOOR_CHAT_UI_PROPERTY(name) \
    static std::string name() { return ChatUiStringsAsset::Instance().name; }
    QUILLMOOR_CHAT_UI_TEXT_KEYS(QUILLMOOR_CHAT_UI_PROPERTY)
#undef QUILLMOOR_CHAT_UI_PROPERTY

    static std::string RoleLabel(Domain::ChatGroupRole role) { return ChatUiStringsAsset::Instance().GetRoleLabel(role); }
};

}  // namespace Quillmoor::Chat::Application
