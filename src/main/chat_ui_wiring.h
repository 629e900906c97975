#pragma once
// The chat screens' theme reaches the folders below it through their slots: the home screen's
// chat badge and the online board's status line. The chat hub joins the home screen's windows.

namespace Quillmoor::Main {

void InstallChatUiTheme();
// The chat hub (with its direct chat) among the home prototype's modal windows; once per process.
void InstallChatHubWindow();

}  // namespace Quillmoor::Main
