#pragma once
// Every time limit of an online match in one record. The defaults are the game's values; unit
// tests run them on fake clocks, loopback tests may shorten them through Active() (reset by
// ResetOnlineStatics).

namespace Quillmoor::Online {

struct OnlineMatch3Timings {
    // No server event for this long after the first snapshot counts as a lost connection.
    float HeartbeatTimeoutSeconds = 10.0f;
    // A sent swap or tap without an answer for this long is rolled back.
    float CommandTimeoutSeconds = 18.0f;
    // A turn presentation may take this long, plus the per-operation share below.
    float PresentationBaseSeconds = 25.0f;
    float PresentationPerOperationSeconds = 8.0f;
    // Pause before an opponent's result or a reshuffle is presented, and the hold that lets the
    // authoritative scores show after a result that carries them.
    float QueuePacingSeconds = 0.35f;
    float ScoreHoldSeconds = 1.1f;
    // Pause between two recovery attempts.
    int RecoveryRetryDelayMs = 2000;
    // How long the player has to come back before the server gives the match away.
    float ReconnectDeadlineSeconds = 45.0f;
    // One socket connect attempt, and the pause after a failed one.
    float ConnectTimeoutSeconds = 8.0f;
    int ConnectRetryDelayMs = 350;
    // The forfeit confirmation is polled this many times, this far apart.
    int ForfeitPollCount = 120;
    int ForfeitPollIntervalMs = 100;

    // The record the online match reads; tests may shorten it.
    static OnlineMatch3Timings& Active();
};

}  // namespace Quillmoor::Online
