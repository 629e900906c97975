#pragma once
// LeaderBoardMenu: the game server's four leaderboards page by page (the home game's all-time and
// seasonal boards, the online mode's seasonal and all-time boards), 50 records first and 20 more
// per "More", the player's own record pinned below the list when ranked 6th or lower, and a tap on
// a row reported to the hub (which opens a profile window over this one and blocks it).
// Every load carries a generation (refreshVersion); a load that is no longer current touches
// nothing. LeaderboardRowUI is one row: rank, name, score, avatar, background and rank badge.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/ui/window.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/tasks/task.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "platform/util/event.h"
#include "server/leaderboards/leaderboard_entry.h"
#include "server/leaderboards/nakama_leaderboard_service.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

enum class LeaderboardTab { Global = 0, Season = 1, Multiplayer = 2, MultiplayerGlobal = 3 };

class LeaderboardRowUI : public Platform::Component {
public:
    Platform::Ref<Platform::UI::Image> backgroundImage, bagImage, avatarImage;
    Platform::Ref<Platform::UI::TextLabel> playerName, score, rank;
    std::vector<std::shared_ptr<Platform::UI::UiSprite>> bags;

    void SetData(const std::string& rankText, const std::string& nameText, const std::string& scoreText);
    void SetAvatar(std::int32_t avatarId);
    void SetBackgroundColor(Platform::Color color);
    void SetBagSprite(int index);

    void RemapRefs(const Platform::RefRemapper& r) override;

private:
    Platform::UI::Image* EnsureAvatarImage();
};

class LeaderBoardMenu : public Core::Modules::GUI::Window {
public:
    static constexpr std::string_view LoadingText = "Loading leaderboard...";
    static constexpr std::string_view OfflineText = "Offline — connect to view the leaderboard.";
    static constexpr std::string_view NotConnectedText = "Not connected — sign in to view the leaderboard.";
    static constexpr std::string_view EmptyText =
        "No leaderboard records yet. Play and save to appear on the board.";
    static constexpr std::string_view OnlyOwnText = "No top records yet — your rank is shown below.";
    static constexpr std::string_view FailedText = "Could not load leaderboard. Try again.";
    static constexpr int FirstPageLimit = 50;
    static constexpr int MorePageLimit = 20;
    static Platform::Color Gold() { return {1, 0.84313726f, 0, 1}; }
    static Platform::Color Silver() { return {0.7529412f, 0.7529412f, 0.7529412f, 1}; }
    static Platform::Color Bronze() { return {0.8039216f, 0.49803922f, 0.19607843f, 1}; }

    Platform::Event<> CloseBtnClicked;
    Platform::Event<const Server::LeaderboardEntry&> RowClicked;

    // ---- set in the scene (the tab buttons, "More", status and pinned area are built when missing) ----
    Platform::Ref<Platform::UI::Button> closeBtn, refreshBtn, globalTabBtn, seasonTabBtn, multiplayerTabBtn,
        multiplayerGlobalTabBtn;
    LeaderboardTab activeTab = LeaderboardTab::Global;
    Platform::Ref<Platform::UI::Button> moreBtn;
    Platform::Ref<Platform::UI::TextLabel> playerRankText, playerScoreText, statusText;
    Platform::Ref<Platform::UI::RectTransform> leaderboardContainer, pinnedPlayerContainer;
    Platform::Ref<LeaderboardRowUI> rowTemplate;

    void Init() override;
    using Window::Init;
    void Open() override;
    using Window::Open;
    void OnBackBtnPressed() override { OnCloseBtnClicked(); }
    virtual void OnCloseBtnClicked();

    void RefreshLeaderboard() { ResetAndLoadInitial(); }
    void SetOverlayBlocked(bool blocked);
    bool IsOverlayBlocked() const { return overlayBlocked; }

    void OnGlobalTabClicked();
    void OnSeasonTabClicked();
    void OnMultiplayerTabClicked();
    void OnMultiplayerGlobalTabClicked();
    void OnRefreshBtnClicked() { ResetAndLoadInitial(); }
    void OnMoreBtnClicked();

    // ---- what the window shows (tests, benchmarks) ----
    const std::vector<Platform::Ref<LeaderboardRowUI>>& Rows() const { return rows; }
    LeaderboardRowUI* PinnedRow() const { return pinnedRow.Get(); }
    const std::string& ActiveLeaderboardId() const { return activeLeaderboardId; }
    std::uint32_t RefreshVersion() const { return refreshVersion; }
    const std::optional<Server::LeaderboardEntry>& PlayerEntry() const { return playerEntry; }
    bool HasMore() const { return hasMore; }
    // Adds the page's rows as a load does (the current user id decides the own row).
    void ApplyPageResult(const Server::LeaderboardPageResult* page, const std::string& currentUserId);

    // The window with its list, template and buttons under `root`, inactive.
    static LeaderBoardMenu& Build(Platform::SceneObject& root);

    void RemapRefs(const Platform::RefRemapper& r) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void EnsureOptionalParts();
    Platform::SceneObject* PanelRoot();
    void EnsureStatusText();
    void EnsureTabButtons();
    void EnsureMoreButton();
    void EnsurePinnedContainer();
    void RelabelOnlineTabs();
    void SelectTab(LeaderboardTab tab);
    void UpdateTabVisuals(LeaderboardTab tab);
    void ResetAndLoadInitial();
    void ClearList();
    void ClearPinned();
    void SetStatus(std::string_view text);
    void HideStatus();
    void ShowMore(bool shown);
    void SetMoreInteractable(bool on);
    bool ShouldSkipSelfInScrollList(const Server::LeaderboardEntry& entry,
                                    const std::string& currentUserId) const;
    LeaderboardRowUI* TryAddRow(const Server::LeaderboardEntry& entry, Platform::UI::RectTransform& parent);
    void ConfigureRowVisuals(LeaderboardRowUI& row, const Server::LeaderboardEntry& entry);
    void UpdatePinnedPlayerPanel(const std::optional<Server::LeaderboardEntry>& own);
    bool IsCurrent(std::uint32_t generation) const { return generation == refreshVersion; }

    static Platform::Task<void> LoadInitialPageAsync(Platform::Ref<LeaderBoardMenu> self,
                                                     std::uint32_t generation);
    static Platform::Task<void> LoadMorePageAsync(Platform::Ref<LeaderBoardMenu> self,
                                                  std::uint32_t generation);
    static Platform::Task<std::string> ResolveCurrentUserIdAsync();
    static Platform::Task<bool> TryEnsureSessionAsync();

    std::vector<Platform::Ref<LeaderboardRowUI>> rows;
    // Lower-cased user ids already listed.
    std::set<std::string> loadedUserIds;
    std::shared_ptr<Server::NakamaLeaderboardService> leaderboardService;
    std::optional<Server::LeaderboardEntry> playerEntry;
    std::string activeLeaderboardId = "global_leaderboard";
    std::optional<std::string> nextCursor;
    bool hasMore = false;
    std::uint32_t refreshVersion = 0;
    bool overlayBlocked = false;
    Platform::Ref<LeaderboardRowUI> pinnedRow;
    Platform::ConnectionBag _hooks;
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
