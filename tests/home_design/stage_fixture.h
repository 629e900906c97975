/*
 * Lets a test play a whole stage without the home screen. SetUp builds the profile, wallet, energy
 * module and windows and installs the hub; Room then lays out the spots and collects a matching
 * list of actions, and Enter hands all of it to the stage. From there Decorate and Finish act in
 * the player's place, while counters, recorded clips and small queries show what the stage did.
 * The order matters: prizes and changes to a spot's data belong before Enter, because the stage
 * data is put together at that call.
 */
#pragma once
// A room with a Stage over spots built as room files lay them out, entered with a real wallet
// and energy module of a profile on a temporary folder, a stand-in home UI hub that holds the
// real decoration editor, blueprint, prize and stage-won windows, and the clips the stage plays.

#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/di/context.h"
#include "core/di/module_factory.h"
#include "core/ui/window.h"
#include "economy/energy/energy_module.h"
#include "economy/feedback/insufficient_coins_feedback.h"
#include "economy/shop/purchase_success_screen.h"
#include "economy/wallet.h"
#include "home_design/editor/home_editor_canvas.h"
#include "home_design/photo/final_photo_sequence.h"
#include "home_design/stage/stage.h"
#include "home_design/ui/home_ui_hub.h"
#include "home_fixture.h"
#include "platform/prefs/preferences.h"
#include "platform/time/clock.h"
#include "platform/ui/canvas.h"
#include "profile/player_profile.h"
#include "profile/profile_module.h"

namespace Quillmoor::Testing {

using Core::Modules::GUI::Window;

// Answers lookups from the `editor` and `windows` the fixture fills in, and records the few calls
// that tests ask about. The remaining setters do nothing, so a stage can call them freely without
// any effect on the test.
class StageHub : public HomeDesign::HomeUiHub {
public:
    Platform::Ref<HomeDesign::HomeEditorCanvas> editor;
    // The transparent comparison lets FindWindow search with a string_view without building a
    // string first.
    std::map<std::string, Platform::Ref<Window>, std::less<>> windows;
    int sceneUiOpened = 0, suppressed = 0;
    // Every index is kept in call order, so a test can check the sequence as well as the number of
    // calls.
    std::vector<int> darkOpened, darkClosed;

    HomeDesign::Controllers::AlertBox* GetAlertBox() const override { return nullptr; }
    HomeDesign::DlgUiController* GetDlgUiController() const override { return nullptr; }
    HomeDesign::LevelSelectionCanvas* GetLevelSelection() const override { return nullptr; }
    HomeDesign::HomeEditorCanvas* GetHomeEditorCanvas() const override { return editor.Get(); }
    Window* FindWindow(std::string_view name) const override {
        auto it = windows.find(name);
        // An unregistered name gives null, which the fixture's Open() reads as not open.
        return it == windows.end() ? nullptr : it->second.Get();
    }
    void SetData(const Profile::GameData*, const std::vector<Profile::StageData>&,
                 Core::Modules::Audio::AudioPlayer*, Core::AssetStreaming::AssetLoader*) override {}
    void SetProfile(Profile::PlayerProfileV3*) override {}
    void SetState(Profile::PlayerProfileV3*, HomeDesign::ChallengeModule*, Economy::EnergyModule*,
                  HomeDesign::TutorialSegment*, const std::vector<HomeDesign::SocialActionData>*,
                  bool) override {}
    void SetBlueprintImage(std::shared_ptr<Platform::UI::UiSprite>) override {}
    void BindGameplayCamera(Platform::Camera*) override {}
    void OpenSceneUiController() override { ++sceneUiOpened; }
    void OpenDarkBg(std::int32_t i) override { darkOpened.push_back(i); }
    void CloseDarkBg(std::int32_t i) override { darkClosed.push_back(i); }
    void OpenAlertBox(std::int32_t) override {}
    void SuppressSceneUiIconReplay() override { ++suppressed; }
};

// The defaults describe an ordinary spot with three variants, so a test names only what matters to
// it. `variants` is ignored for a SceneCleaner, which Room gives the single variant 1.
struct SpotSpec {
    std::string name;
    int group = 0;
    int price = 100;
    HomeDesign::DecorType kind = HomeDesign::DecorType::GameObjChanger;
    int x = 50, y = 50;
    std::vector<int> variants{1, 2, 3};
};

class StageFixture : public HomeFixture {
protected:
    void SetUp() override {
        HomeFixture::SetUp();
        // Installed before the profile and energy modules are created, so they start out on the
        // fixed time.
        clock = Platform::Clock::InstallFake(
            Platform::DateTime(2027, 3, 1, 12, 0, 0, Platform::DateTimeKind::Utc));
        // Process id and test name together keep tests that run side by side in separate processes
        // out of each other's folders.
        dataDir = std::filesystem::temp_directory_path() /
                  ("quill-stage-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids come round again, so a folder left by an interrupted run is cleared before
        // use.
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        Profile::ProfileEnvironment env;
        env.dataDir = dataDir;
        env.preferences = std::shared_ptr<Platform::Preferences>(Platform::Preferences::CreateInMemory());
        env.deviceUid = [] { return std::string("test-device"); };
        profiles = std::make_shared<Profile::ProfileModule>(env);
        profile = profiles->Create();
        profile->BindWallet();
        // Read only after BindWallet, so that the fixture and the profile work with the same
        // wallet.
        wallet = profile->Wallet;
        context = std::make_shared<Core::DI::Context>(std::make_shared<Core::DI::ModuleFactory>());
        // The profile module has to be in the context before the energy module registers against
        // it below.
        context->AddInstance(profiles);
        energy = &MakeObject("Modules").AddComponent<Economy::EnergyModule>();
        energy->OnRegister(*context);
        energy->Init(Profile::GameData{});

        canvas = &MakeObject("Canvas");
        Platform::UI::EnsureRectTransform(*canvas).SetSizeDelta({720, 1280});
        canvas->AddComponent<Platform::UI::Canvas>();
        auto& editorObj = canvas->CreateChild("HomeEditorCanvas");
        Platform::UI::EnsureRectTransform(editorObj).Stretch();
        editor = &editorObj.AddComponent<HomeDesign::HomeEditorCanvas>();
        editor->Init();
        hub.editor = editor;
        // Plain windows under the names the stage looks up. They start inactive, so Open() turns
        // true only once something has shown them.
        for (const char* name : {"BlueprintController", "HomeLevelWinning", "SceneUiController"}) {
            auto& o = canvas->CreateChild(name);
            Platform::UI::EnsureRectTransform(o);
            auto& w = o.AddComponent<Window>();
            w.Init();
            o.SetActive(false);
            hub.windows[name] = &w;
        }
        prizeWindow = &HomeDesign::Ui_Menus::PurchaseSuccessScreen::Build(*canvas);
        prizeWindow->Init();
        hub.windows["PurchaseSuccessScreen"] = prizeWindow;
        // The hub re-raises the editor's touch catching, as the home screen does.
        hubRaycast = editor->RayCastChanged.Subscribe([this](bool on) { hub.RayCastChanged.Raise(on); });
        // The hub is a member installed by raw address, so TearDown has to uninstall it before the
        // fixture goes.
        HomeDesign::HomeUiHub::Install(&hub);
        HomeDesign::HomeEditorCanvas::FurniturePlacedSink = [this] { ++furniturePlaced; };
    }
    void TearDown() override {
        // Cut first, so that nothing the editor raises during teardown is passed on to the hub.
        hubRaycast.Disconnect();
        HomeDesign::HomeUiHub::Install(nullptr);
        Economy::InsufficientCoinsFeedback::ResetForTests();
        // The base teardown comes before the context and profiles are released, so scene
        // components such as the energy module still have them while the scene is taken down.
        HomeFixture::TearDown();
        energy = nullptr;
        context.reset();
        profiles.reset();
        Platform::Clock::ResetForTests();
        std::error_code ec;
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not fail the test.
        std::filesystem::remove_all(dataDir, ec);
    }

    // The spots below one room object, with blocks of the given names in the stage's dialogue.
    HomeDesign::Stage& Room(const std::vector<SpotSpec>& spots, const std::vector<std::string>& blocks = {}) {
        room = &MakeObject("Room");
        for (const auto& s : spots) {
            auto& o = Spot(s.name, s.kind,
                           s.kind == HomeDesign::DecorType::SceneCleaner ? std::vector<int>{1} : s.variants);
            o.SetParent(room);
            auto* d = o.GetComponent<HomeDesign::ActionSetData>();
            // Price and name go both into the spot's component and into the action entry below,
            // which keeps the scene and the stage data in agreement.
            d->GroupNo = s.group;
            d->Price = s.price;
            d->XScreenPosition = s.x;
            d->YScreenPosition = s.y;
            Profile::ActionChangeableData entry;
            entry.Info = s.name;
            entry.Price = s.price;
            entry.ShowTitle = s.name + " title";
            // Entries are appended, so the list grows with each call of Room and Data() passes on
            // all of it.
            actions.push_back(entry);
        }
        auto& stage = room->AddComponent<HomeDesign::Stage>();
        std::vector<DialogueSystem::DlgBlockData> list;
        // The blocks carry nothing but a name, which is enough for a test to follow which one
        // plays and end it through Finish.
        for (const auto& b : blocks) {
            DialogueSystem::DlgBlockData block;
            block.BlockName = b;
            list.push_back(block);
        }
        stage._dialogueData.Init(std::move(list));
        stage.clipObserver = [this](const std::string& clip, float delay) {
            clips.push_back(delay > 0 ? clip + "@" + std::to_string(delay).substr(0, 3) : clip);
        };
        return stage;
    }
    Profile::StageData Data(Profile::StageType type = Profile::StageType::Normal) const {
        Profile::StageData d;
        d.StageType = type;
        d.Title = "Stage_T";
        d.StageIndex = 7;
        d.ChapterIndex = 2;
        // Actions and prizes are copied at this moment; later changes to the fixture's lists do
        // not reach a stage already entered.
        d.ActionsDataList = actions;
        d.StageProgressPrizeDatas = prizes;
        return d;
    }
    void Enter(HomeDesign::Stage& stage, Profile::StageType type = Profile::StageType::Normal) {
        stage.Enter(wallet, &hub, Data(type), nullptr, energy, false);
        // Reset and subscribed after Enter, so `updates` counts only the changes that follow
        // entry.
        updates = 0;
        updated = stage.StageStateUpdated.Subscribe([this] { ++updates; });
    }
    // Ends the block the stage's dialogue manager is playing, as the dialogue window would.
    void Finish(HomeDesign::Stage& stage, const std::string& block) {
        stage.DlgManager()->DeActivateBlock(block);
    }
    // A spot's data before the stage is entered.
    HomeDesign::ActionSetData* Authored(const std::string& name) {
        // Looks in the room's object tree, so it works before the stage knows its sets, whereas
        // DataOf asks the stage. It gives null before Room is called or for an unknown name. A
        // price changed through it does not change the entry already in `actions`.
        auto* o = room ? room->FindChild(name) : nullptr;
        return o ? o->GetComponent<HomeDesign::ActionSetData>() : nullptr;
    }
    HomeDesign::ActionSetData* DataOf(HomeDesign::Stage& stage, const std::string& name) {
        auto* set = stage.FindSet(name);
        return set ? set->Data() : nullptr;
    }
    std::vector<std::string> Offered(HomeDesign::Stage& stage) {
        std::vector<std::string> names;
        for (auto* d : stage.GetActiveActions()) names.push_back(d->Info);
        return names;
    }
    std::vector<std::string> Markers() const {
        std::vector<std::string> names;
        for (auto& m : editor->UiElements())
            if (m && m->Data()) names.push_back(m->Data()->Info);
        return names;
    }
    bool Has(const std::string& clip) const {
        return std::find(clips.begin(), clips.end(), clip) != clips.end();
    }
    bool Open(const char* window) const {
        auto* w = hub.FindWindow(window);
        // Active in the hierarchy means that the parents must be active too; a window switched on
        // under a hidden canvas does not count as open.
        return w && w->sceneObject().activeInHierarchy();
    }
    // Picks the spot and confirms variant `index` through the editor, then lets the bar fill.
    void Decorate(HomeDesign::Stage& stage, const std::string& name, int index) {
        auto* d = DataOf(stage, name);
        ASSERT_NE(d, nullptr);
        editor->LoadSetPreview(d);
        // The preview must have produced a set view before a variant can be confirmed in it.
        ASSERT_NE(editor->ActiveSetView(), nullptr) << name;
        editor->ConfirmSetChange(d, index);
        // The limit of 200 steps keeps a bar that never fills from hanging the run. The active bar
        // is asked for anew on each turn because it may be gone after a step, which also ends the
        // wait.
        for (int i = 0; i < 200 && editor->ActiveProgressUi() && editor->ActiveProgressUi()->Filling(); ++i)
            Step();
    }

    std::shared_ptr<Platform::FakeClock> clock;
    std::filesystem::path dataDir;
    std::shared_ptr<Profile::ProfileModule> profiles;
    std::shared_ptr<Profile::PlayerProfileV3> profile;
    std::shared_ptr<Economy::Wallet> wallet;
    std::shared_ptr<Core::DI::Context> context;
    Economy::EnergyModule* energy = nullptr;
    Platform::SceneObject* canvas = nullptr;
    Platform::SceneObject* room = nullptr;
    HomeDesign::HomeEditorCanvas* editor = nullptr;
    HomeDesign::Ui_Menus::PurchaseSuccessScreen* prizeWindow = nullptr;
    StageHub hub;
    std::vector<Profile::ActionChangeableData> actions;
    std::vector<Profile::StageProgressPrizeData> prizes;
    std::vector<std::string> clips;
    int updates = 0;
    int furniturePlaced = 0;
    // Members are destroyed in reverse order, so these connections, declared last, end before the
    // hub and counters their handlers use.
    Platform::ScopedConnection updated, hubRaycast;
};

}  // namespace Quillmoor::Testing
