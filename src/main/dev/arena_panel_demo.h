#pragma once
// The arena panel's developer check ("--dev-arena-panel"): the game starts as usual, the loading
// screen's start button is pressed for the player, and once the home screen is up (or 3 s after
// the start, when a new player's story comes first) and the hub has connected (or 20 s of real
// time passed), the arena selection panel opens over it on the server's catalogue. Its result is printed as "arena panel: N" (the
// chosen arena id), "arena panel: declined" or "arena panel: none".
//   InstallArenaPanelDemo() - the persistent object that waits for the home screen

namespace Quillmoor::Main {

void InstallArenaPanelDemo();

}  // namespace Quillmoor::Main
