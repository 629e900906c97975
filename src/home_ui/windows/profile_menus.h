/*
 * Both windows work the same way: a public call such as RefreshFromProfile or ShowPlayer leads to
 * a static coroutine that gets a Ref to its window and the generation number it belongs to. After
 * each wait the coroutine can use the two to tell whether the window still exists and still wants
 * the result. Results leave the windows through events, so the owner subscribes to closing and,
 * for the player's own profile, to saving. SetUiState takes the loading flag and the error text
 * together, so panels and status change in one call.
 */
#pragma once
// The two profile windows of the home screen and the overlay they share.
//   ProfileMenuOverlay - lifts a profile window over the other home windows (sorting order 5, back
//                        to 3 on close) and puts a nearly clear touch blocker behind its content
//   MyProfileMenu      - the player's own profile: local values first, then three server reads one
//                      after another, each given at most 8 s; a valid edit is raised as
//                      ProfileSaveRequested and the owner answers with NotifySaveSucceeded/Failed
//   PublicProfileMenu  - another player's profile with the add-friend (or accept) button
// Both carry a load generation: a load that is no longer current touches nothing.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/ui/window.h"
#include "home_ui/standin_chat_application_service.h"
#include "platform/scene/ref.h"
#include "platform/tasks/task.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "platform/util/event.h"
#include "server/leaderboards/leaderboard_entry.h"
#include "server/player_profiles/nakama_player_profile_service.h"
#include "server/player_profiles/player_avatar_selector.h"
#include "server/player_profiles/player_profile_validation.h"

namespace Quillmoor::Profile {
// Only pointers to the profile appear in this header, so the declaration is enough; code that
// reads its members needs the full class.
class PlayerProfileV3;
}

namespace Quillmoor::HomeDesign::Ui_Menus {

// The class has no fields, so Reset has nothing but the root to work from and must be given the
// same root as Ensure.
class ProfileMenuOverlay {
public:
    static constexpr int RaisedSortingOrder = 5;
    // SettingMenu::Build gives its canvas this same order, so a raised profile window at 5 draws
    // above the settings at 3.
    static constexpr int NormalSortingOrder = 3;
    static void Ensure(Platform::UI::RectTransform* root);
    static void Reset(Platform::UI::RectTransform* root);
};

class MyProfileMenu : public Core::Modules::GUI::Window {
public:
    // The limit is per read, not for the whole load: three reads that all run out take 3 x 8000
    // ms, about 24 s.
    static constexpr int ServerReadTimeoutMs = 8000;
    static constexpr std::string_view ProfileNotLoadedText = "Profile not loaded.";
    static constexpr std::string_view SavedText = "Saved";

    Platform::Event<> CloseBtnClicked;
    // The edit data is passed by reference, so a handler that saves asynchronously must take its
    // own copy before it returns.
    Platform::Event<const Server::PlayerProfileEditData&> ProfileSaveRequested;

    Platform::Ref<Platform::UI::Button> closeBtn, saveBtn, retryBtn;
    Platform::Ref<Platform::UI::InputField> displayNameInput, instagramInput, ageInput;
    Platform::Ref<Server::PlayerAvatarSelector> avatarSelector;
    Platform::Ref<Platform::UI::TextLabel> userIdText, levelText, match3GenText, scoreText, groupsText,
        lastSeenText, statusText;
    Platform::Ref<Platform::SceneObject> loadingPanel, contentPanel, savingPanel;

    // Declaring Init here would hide the other Init overloads of Window; the using line that
    // follows keeps them callable.
    void Init() override;
    using Window::Init;
    void Open() override;
    void Close() override;
    // Goes through the virtual close handler, so a subclass that overrides OnCloseBtnClicked
    // changes the back button and the close button alike.
    void OnBackBtnPressed() override { OnCloseBtnClicked(); }
    virtual void OnCloseBtnClicked();

    void RefreshFromProfile(Profile::PlayerProfileV3* profile);
    void NotifySaveSucceeded();
    void NotifySaveFailed(const std::string& message);
    void OnSaveBtnClicked();
    void OnRetryBtnClicked();
    void ResetTransientUiState();
    Server::PlayerProfileEditData CollectEditData() const;
    void SetUiState(bool loading, bool saving, const std::string& error);
    // Tests for equality only, so the counter may wrap around without harm. With loadVersion at 5,
    // a load that carries 4 is out of date and must leave the window alone.
    bool IsCurrentLoad(std::uint32_t generation) const { return generation == loadVersion; }
    bool IsSaving() const { return isSaving; }
    std::uint32_t LoadVersion() const { return loadVersion; }

    static MyProfileMenu& Build(Platform::SceneObject& root);
    // A Ref added to this class needs its own line in RemapRefs, in the way SettingMenu::RemapRefs
    // lists its fields.
    void RemapRefs(const Platform::RefRemapper& r) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void FullScreenLayout();
    // The profile is the profile module's, which outlives the window.
    static Platform::Task<void> RefreshFromProfileAsync(Platform::Ref<MyProfileMenu> self,
                                                        Profile::PlayerProfileV3* profile, std::uint32_t g);

    bool isSaving = false;
    std::uint32_t loadVersion = 0;
    Platform::ConnectionBag _hooks;
};

class PublicProfileMenu : public Core::Modules::GUI::Window {
public:
    static constexpr std::string_view PlayerNotFoundText = "Player not found.";
    static constexpr std::string_view FailedText = "Failed to load profile.";
    static constexpr std::string_view NoGroupsText = "No groups";

    Platform::Event<> CloseBtnClicked;

    Platform::Ref<Platform::UI::Button> closeBtn, retryBtn, addFriendBtn;
    Platform::Ref<Platform::UI::TextLabel> addFriendBtnLabel;
    Platform::Ref<Platform::UI::TextLabel> displayNameText, userIdText, instagramText, ageText, levelText,
        match3GenText, scoreText, rankText, groupsText, lastSeenText;
    Platform::Ref<Platform::UI::TextLabel> statusText;
    Platform::Ref<Platform::SceneObject> loadingPanel, contentPanel;

    // The window keeps a plain pointer and does not own the service, so the service must outlive
    // its use here. Until this is called the pointer is null.
    void BindChatService(IChatApplicationService* service) { chatService = service; }
    IChatApplicationService* ChatService() const { return chatService; }

    void Init() override;
    using Window::Init;
    void Open() override;
    void Close() override;
    void OnBackBtnPressed() override { OnCloseBtnClicked(); }
    virtual void OnCloseBtnClicked();

    void ShowPlayer(const std::string& userId, std::optional<Server::LeaderboardEntry> fallbackEntry);
    void OnRetryBtnClicked();
    void OnAddFriendBtnClicked();
    void SetUiState(bool loading, const std::string& error);

    const std::optional<Server::PublicPlayerProfile>& LoadedProfile() const { return loadedProfile; }
    const std::string& PendingUserId() const { return pendingUserId; }

    static PublicProfileMenu& Build(Platform::SceneObject& root);
    void RemapRefs(const Platform::RefRemapper& r) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void ApplyProfile(const Server::PublicPlayerProfile& profile);
    void ApplyAddFriendButtonState(std::optional<ChatFriendState> state);
    void SetAddFriendButtonState(bool interactable, const std::string& label);
    void ShowAddFriendStatus(const std::string& message);
    // The id and the fallback entry are taken by value, so they live in the coroutine's frame;
    // references could dangle once the caller has returned and the load is still waiting.
    static Platform::Task<void> LoadProfileAsync(Platform::Ref<PublicProfileMenu> self, std::string userId,
                                                 std::optional<Server::LeaderboardEntry> fallback,
                                                 std::uint32_t g);
    static Platform::Task<void> RefreshAddFriendButtonAsync(Platform::Ref<PublicProfileMenu> self,
                                                            std::string userId, std::uint32_t g);
    // The service comes in as an argument, so binding another one to the window does not change a
    // request under way. The one passed in must stay alive until the request ends.
    static Platform::Task<void> AddFriendAsync(Platform::Ref<PublicProfileMenu> self,
                                               IChatApplicationService* chat, std::string userId);

    // Each window makes its own service. Because it is shared, a copy held by a running load keeps
    // it alive even if the window goes first.
    std::shared_ptr<Server::NakamaPlayerProfileService> profileService =
        std::make_shared<Server::NakamaPlayerProfileService>();
    IChatApplicationService* chatService = nullptr;
    std::optional<Server::PublicPlayerProfile> loadedProfile;
    std::uint32_t loadVersion = 0;
    // Counted apart from loadVersion, so a friend state can go out of date while the loaded
    // profile stays current.
    std::uint32_t friendStateVersion = 0;
    // OnRetryBtnClicked takes no arguments, so a retry depends on the id and the entry held here.
    std::string pendingUserId;
    std::optional<Server::LeaderboardEntry> pendingEntry;
    Platform::ConnectionBag _hooks;
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
