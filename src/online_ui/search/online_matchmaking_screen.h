#pragma once
// The matchmaking search screen: the local and opponent cards (two more for four players), the
// avatar reel, the status, timer and player-count lines, a long-search note and the match-found
// panel. A friend challenge shows the cards without the reel. Reveals carry the session id of
// their search and stop once it changed.
//   BeginSearch(...) -> session id; UpdateSearchProgress(...); PlayConfirmedOpponentRevealAsync(...)
//   StopSearchAnimations(); HideScreen(); CancelClicked

#include <optional>
#include <string>
#include <vector>

#include "online_ui/search/online_opponent_search_reel.h"
#include "platform/ui/selectable.h"
#include "platform/util/event.h"

namespace Quillmoor::OnlineUi {

class OnlineMatchmakingPlayerCardView : public Platform::Component {
public:
    Platform::Ref<Platform::UI::Image> frameImage, avatarImage;
    Platform::Ref<Platform::UI::TextLabel> nameText;
    // The authored entrance state; the toolkit has no animator, so only the scale tween plays.
    std::string entranceStateName = "MySelector";

    // Rich text off; the name guarded and cut for display.
    void SetProfile(std::string_view displayName, AvatarSprite avatar);
    void PlayEntrance();
    void SetVisible(bool visible) { sceneObject().SetActive(visible); }

protected:
    void OnDisable() override;

private:
    Platform::Tween _entrance;
};

enum class OnlineMatchmakingPreviewState { Searching = 0, HumanFound = 1, BotFound = 2, LongSearch = 3, Cancelled = 4, Error = 5 };

struct OnlineMatchmakingRevealSlot {
    std::string displayName;
    AvatarSprite avatar;
};

class OnlineMatchmakingScreenView : public Platform::Component {
public:
    static constexpr float ActiveMatchmakingTimeoutSeconds = 5;

    Platform::Ref<OnlineMatchmakingPlayerCardView> localCard, opponentCard, thirdPlayerCard, fourthPlayerCard;
    Platform::Ref<OnlineOpponentSearchReelView> opponentReel;
    Platform::Ref<Platform::SceneObject> vsLabel;
    Platform::Ref<Platform::UI::TextLabel> statusText, timerText, playersText, longSearchText;
    float longSearchAfterSeconds = 30;
    Platform::Ref<Platform::UI::Button> cancelButton;
    Platform::Ref<OnlineMatchFoundPanelView> matchFoundPanel;
    Platform::Event<> CancelClicked;

    int BeginSearch(int targetPlayers, std::string_view localName, AvatarSprite localAvatar,
                    std::optional<std::string> invitedName);
    void UpdateSearchProgress(float elapsedSeconds, int humansFound, int targetPlayers);
    Platform::Task<void> PlayConfirmedOpponentRevealAsync(int sessionId, std::string displayName, AvatarSprite avatar,
                                                          bool isBot, Platform::CancellationToken token);
    // Slot 0 fills the third card, slot 1 the fourth (four-player matches).
    void RevealExtraPlayers(const std::vector<OnlineMatchmakingRevealSlot>& slots);
    // The reel's avatar deck.
    void ConfigureReelSprites(const std::vector<AvatarSprite>& pictures);
    void StopSearchAnimations();
    void HideScreen();
    // A still of the screen without a match (the preview host).
    void ApplyPreviewState(OnlineMatchmakingPreviewState state);
    int ActiveSessionId() const { return _sessionId; }
    Platform::UI::Button* CancelButton() const { return cancelButton.Get(); }
    OnlineMatchFoundPanelView* MatchFoundPanel() const { return matchFoundPanel.Get(); }
    bool searchActive() const { return _searchActive; }

protected:
    void Awake() override;
    void OnDisable() override;

private:
    void SetText(Platform::UI::TextLabel* label, std::string text);
    Platform::ScopedConnection _cancel;
    int _sessionId = 0;
    bool _searchActive = false, _opponentLocked = false, _friendSearch = false;
};

}  // namespace Quillmoor::OnlineUi
