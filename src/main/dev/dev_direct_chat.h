#pragma once
// --dev-direct-chat USER_ID (with --server): once the home screen is up and connected, prints
// "user LOCAL_USER_ID" (for the other instance to name) and opens the direct chat window for that
// peer over the home screen on the home screen's chat service (it joins, sends, marks read as the
// hub's direct chat does), challenge controls included. Developer automation of the challenge:
//   --auto-challenge N - sends a challenge for arena N through the arena panel
//   --auto-accept      - accepts a received challenge through the arena panel
// Once the challenge has taken the game into the online match it prints
// "matchmaking humans|bots MATCH_ID after S s" and "opponent NAME"; with --auto-play it plays the
// match with the automatic player, prints "match ended" and (headless) quits. A failure prints
// "direct-chat: TEXT" and ends with exit code 1.

#include "main/command_line.h"

namespace Quillmoor::Platform {
class SceneObject;
}

namespace Quillmoor::Main {

bool WantsDevDirectChat(const CommandLineOptions& options);
void InstallDevDirectChat(Platform::SceneObject& persistent, const CommandLineOptions& options);
int DevDirectChatExitCode();

}  // namespace Quillmoor::Main
