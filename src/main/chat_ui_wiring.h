#pragma once
// The chat screens' theme reaches the folders below it through their slots: the home screen's
// chat badge and the online board's status line.

namespace Quillmoor::Main {

void InstallChatUiTheme();

}  // namespace Quillmoor::Main
