/*
 * Runs the opponent search screen from the first wait to the reveal of who was found. BeginSearch
 * resets the cards and returns a session id, UpdateSearchProgress refreshes the texts while
 * waiting, and PlayConfirmedOpponentRevealAsync takes that id to show the opponent. The id changes
 * whenever a search begins or the screen goes away, which lets a reveal still waiting on the reel
 * notice that it is out of date. Two flags, one for an active search and one for a locked
 * opponent, decide which calls still have an effect.
 */
#include "online_ui/search/online_matchmaking_screen.h"

#include <cmath>

#include "online/names/online_match3_player_display_names.h"
#include "online/names/online_match3_rtl_label.h"
#include "online/names/online_plain_text.h"
#include "online_ui/matchmaking/online_matchmaking_texts.h"
#include "platform/scene/scene_object.h"
#include "platform/tween/shortcuts.h"

namespace Quillmoor::OnlineUi {

using namespace Platform;
using Online::OnlineMatch3RtlLabel;

namespace {
constexpr std::string_view FriendStatus = "رقابت با دوست شما";
constexpr std::string_view FriendTimer = "در حال اتصال به مسابقه…";
constexpr std::string_view FriendPlayers = "دعوت پذیرفته شد";

// Pads to at least two digits: 7 gives "07", 42 stays "42" and 125 keeps all three.
std::string TwoDigits(int n) { return n < 10 ? "0" + std::to_string(n) : std::to_string(n); }
}  // namespace

// ---- card ----

void OnlineMatchmakingPlayerCardView::SetProfile(std::string_view displayName, AvatarSprite avatar) {
    if (auto* label = nameText.Get()) {
        // Names are player text, so rich text is off and any tags in them are shown as characters,
        // not applied as formatting.
        label->SetRichText(false);
        label->SetText(Online::OnlineMatch3PlayerDisplayNames::FormatForDisplay(Online::OnlinePlainText::Guard(displayName)));
        OnlineMatch3RtlLabel::Refresh(label);
    }
    if (auto* image = avatarImage.Get()) {
        // Without a picture the image is disabled. The null test must come before the next line
        // moves the avatar away.
        image->SetEnabled(avatar != nullptr);
        image->SetSprite(std::move(avatar));
    }
}

// Any entrance still running is stopped first so that two tweens do not fight over the scale. The
// link condition ties the tween to a card that still exists and is active.
void OnlineMatchmakingPlayerCardView::PlayEntrance() {
    _entrance.Kill();
    SceneObject& o = sceneObject();
    o.SetLocalScale({0.94f, 0.94f, 0.94f});
    Ref<SceneObject> self(&o);
    _entrance = Tweens::Scale(o, 1.0f, 0.4f)
                    .SetEase(Ease::OutBack, 0.8f)
                    .SetUpdate(true)
                    .SetLink([self] { return self && self->activeInHierarchy(); });
}

void OnlineMatchmakingPlayerCardView::OnDisable() {
    _entrance.Kill();
    // A stopped entrance can leave the card between 0.94 and its overshoot, so full size is
    // restored for the next time it shows.
    sceneObject().SetLocalScale({1, 1, 1});
}

// ---- screen ----

void OnlineMatchmakingScreenView::Awake() {
    OnlineMatch3RtlLabel::PrepareHierarchy(sceneObject());
    if (auto* b = cancelButton.Get()) _cancel = b->onClick.Subscribe([this] { CancelClicked.Raise(); });
}

// Unchanged text returns early, which spares the label a new refresh on each progress update; the
// timer, for example, changes only once a second.
void OnlineMatchmakingScreenView::SetText(UI::TextLabel* label, std::string text) {
    if (!label || label->text() == text) return;
    label->SetText(std::move(text));
    OnlineMatch3RtlLabel::Refresh(label);
}

// Starts a fresh search and returns the id the caller must hand to the reveal. Passing an invited
// name, even an empty one, makes it a friend search, with fixed status texts and no reel.
int OnlineMatchmakingScreenView::BeginSearch(int targetPlayers, std::string_view localName, AvatarSprite localAvatar,
                                             std::optional<std::string> invitedName) {
    _searchActive = true;
    _opponentLocked = false;
    ++_sessionId;
    _friendSearch = invitedName.has_value();
    sceneObject().SetActive(true);
    if (auto* card = localCard.Get()) {
        card->SetProfile(localName, std::move(localAvatar));
        card->PlayEntrance();
    }
    if (auto* card = opponentCard.Get()) {
        card->SetProfile(invitedName.value_or(std::string()), nullptr);
        card->SetVisible(true);
        card->PlayEntrance();
    }
    // A target of 4 shows both extra cards; 2 or 3 hides both.
    for (auto* card : {thirdPlayerCard.Get(), fourthPlayerCard.Get()})
        if (card) card->SetVisible(targetPlayers > 3);
    if (auto* vs = vsLabel.Get()) vs->SetActive(true);
    if (auto* note = longSearchText.Get()) note->sceneObject().SetActive(false);
    if (auto* reel = opponentReel.Get()) {
        if (_friendSearch) {
            reel->HideReel();
        } else {
            reel->ShowReel();
            reel->BeginScroll(_sessionId);
        }
    }
    if (auto* panel = matchFoundPanel.Get()) panel->Hide();
    return _sessionId;
}

void OnlineMatchmakingScreenView::UpdateSearchProgress(float elapsedSeconds, int humansFound, int targetPlayers) {
    // Once the opponent is locked, a late progress update must not overwrite the match-found
    // texts.
    if (!_searchActive || _opponentLocked) return;
    if (_friendSearch) {
        SetText(statusText.Get(), std::string(FriendStatus));
        SetText(timerText.Get(), std::string(FriendTimer));
        SetText(playersText.Get(), std::string(FriendPlayers));
        return;
    }
    if (auto* reel = opponentReel.Get()) reel->UpdateSearchMotion(elapsedSeconds);
    if (auto* note = longSearchText.Get(); note && elapsedSeconds >= longSearchAfterSeconds)
        note->sceneObject().SetActive(true);
    // The texts change half a second before the timeout: a timeout of 30 would switch them at
    // 29.5, replacing the seconds with an ellipsis.
    const float limit = ActiveMatchmakingTimeoutSeconds - 0.5f;
    const bool late = elapsedSeconds >= limit;
    SetText(statusText.Get(), std::string(late ? MatchmakingTexts::PreparingGame : MatchmakingTexts::Searching));
    // Negative time is clamped to 0 and fractions are dropped, so 7.9 is shown as 07, in Persian
    // digits.
    const int seconds = static_cast<int>(std::floor(std::max(0.0f, elapsedSeconds)));
    SetText(timerText.Get(),
            late ? std::string("…") : OnlineMatch3RtlLabel::PersianDigits("زمان: " + TwoDigits(seconds) + " ثانیه"));
    SetText(playersText.Get(), OnlineMatch3RtlLabel::PersianDigits("بازیکن‌ها: " + std::to_string(humansFound) + " از " +
                                                                  std::to_string(targetPlayers)));
}

// Name, avatar and token are taken by value because the coroutine still needs them after it has
// been suspended.
Task<void> OnlineMatchmakingScreenView::PlayConfirmedOpponentRevealAsync(int sessionId, std::string displayName,
                                                                         AvatarSprite avatar, bool isBot,
                                                                         CancellationToken token) {
    (void)isBot;
    // An id from an earlier search, or a search already stopped, ends the reveal before anything
    // changes.
    if (sessionId != _sessionId || !_searchActive) co_return;
    Ref<OnlineMatchmakingScreenView> self(this);
    _opponentLocked = true;
    if (auto* note = longSearchText.Get()) note->sceneObject().SetActive(false);
    SetText(statusText.Get(), std::string(MatchmakingTexts::OpponentFound));
    SetText(timerText.Get(), std::string(MatchmakingTexts::PreparingGame));
    SetText(playersText.Get(), std::string());
    // In a friend search the reel was hidden at the start, so there is nothing to settle and the
    // card is filled without a wait.
    if (auto* reel = opponentReel.Get(); reel && !_friendSearch) {
        Task<void> settle = reel->SettleOnAvatarAsync(avatar, displayName, sessionId, token);
        co_await settle;
    }
    // During the wait the screen may have been destroyed, hidden or given a new search, or the
    // token cancelled. The self test must come first, since the other tests read members.
    if (!self || self->_sessionId != sessionId || !self->_searchActive || token.IsCancellationRequested()) co_return;
    // The reel goes before the card is filled, so that it does not cover the opponent's picture.
    if (auto* reel = self->opponentReel.Get()) reel->HideReel();
    if (auto* card = self->opponentCard.Get()) {
        card->SetProfile(displayName, avatar);
        card->PlayEntrance();
    }
    self->SetText(self->statusText.Get(), std::string(MatchmakingTexts::OpponentFound));
}

void OnlineMatchmakingScreenView::RevealExtraPlayers(const std::vector<OnlineMatchmakingRevealSlot>& slots) {
    OnlineMatchmakingPlayerCardView* cards[] = {thirdPlayerCard.Get(), fourthPlayerCard.Get()};
    // The first slot fills the third card and the second slot the fourth. Further slots are
    // ignored, and the bound of 2 also keeps the index inside the array.
    for (std::size_t i = 0; i < slots.size() && i < 2; ++i)
        if (auto* card = cards[i]) {
            card->SetProfile(slots[i].displayName, slots[i].avatar);
            card->SetVisible(true);
            card->PlayEntrance();
        }
}

void OnlineMatchmakingScreenView::ConfigureReelSprites(const std::vector<AvatarSprite>& pictures) {
    if (auto* reel = opponentReel.Get()) reel->ConfigureSprites(pictures);
}

void OnlineMatchmakingScreenView::ApplyPreviewState(OnlineMatchmakingPreviewState state) {
    using State = OnlineMatchmakingPreviewState;
    switch (state) {
    case State::Searching:
    case State::LongSearch:
        BeginSearch(2, "شما", nullptr, std::nullopt);
        // The elapsed time is passed in as a fixed number, so the screen shows a frozen moment: 4
        // seconds gives a timer of 04, with one player found out of two.
        UpdateSearchProgress(state == State::Searching ? 4.0f : 31.0f, 1, 2);
        break;
    case State::HumanFound:
    case State::BotFound: {
        BeginSearch(2, "شما", nullptr, std::nullopt);
        const auto sample = Online::OnlineMatch3BotNameCatalog::DefaultNames();
        // The placeholder is used for a human, and also for a bot when the name catalogue is
        // empty, which keeps front() from being called on an empty list.
        const std::string name = state == State::HumanFound || sample.empty() ? std::string(MatchmakingTexts::OpponentPlaceholder) : sample.front();
        if (auto* card = opponentCard.Get()) card->SetProfile(name, nullptr);
        break;
    }
    case State::Cancelled:
    case State::Error: StopSearchAnimations(); break;
    }
}

// Stops the motion but leaves the texts, the cards and the session id as they are. Clearing the
// active flag is enough to make a waiting reveal give up.
void OnlineMatchmakingScreenView::StopSearchAnimations() {
    _searchActive = false;
    if (auto* reel = opponentReel.Get()) reel->StopScroll();
}

void OnlineMatchmakingScreenView::HideScreen() {
    StopSearchAnimations();
    // Ids are only compared for equality, so it does no harm if OnDisable raises the number once
    // more when the object is switched off.
    ++_sessionId;
    sceneObject().SetActive(false);
}

// Covers the screen being switched off from elsewhere, for example with its parent panel, where
// HideScreen is not called.
void OnlineMatchmakingScreenView::OnDisable() {
    StopSearchAnimations();
    ++_sessionId;
}

}  // namespace Quillmoor::OnlineUi
