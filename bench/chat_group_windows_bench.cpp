// The group windows, headless, with a scripted chat service. Targets:
//   BM_RenderGroupDetails100   - an owner's details of a 100-member group: the load's answers,
//                                rows cloned, bound and their moderation buttons placed, the
//                                member list rebuilt: at most 40 ms
//   BM_ApplyLiveThemeOver200   - ChatUiLiveTheme::ApplyToOpenUi over 200 open chat views: at
//                                most 5 ms (/0: repeated calls on a tree that stands still;
//                                /1: the tree changed before each call, so each call walks it)
//   BM_IdleFrameDetailsOpen    - one frame with the details open, 720 x 1280, software renderer
//                                (the frame read back included): at most 4 ms (/0: the hub
//                                alone, a baseline)
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "chat_ui/groups/group_details_window.h"
#include "chat_ui/rows/friend_item_view.h"
#include "chat_ui/rows/group_item_view.h"
#include "chat_ui/theme/chat_ui_live_theme.h"
#include "chat_ui/windows/chat_hub_window.h"
#include "platform/app/headless_host.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/canvas.h"
#include "support/chat/scripted_chat_service.h"
#include "support/reset_statics.h"

namespace {

using namespace Quillmoor;
using Chat::Domain::ChatGroupMemberModel;
using Chat::Domain::ChatGroupMembershipState;
using Chat::Domain::ChatGroupModel;
using Chat::Domain::ChatGroupRole;
using Chat::Domain::ChatUserModel;
using Chat::Presentation::GroupDetailsWindow;
using Platform::SceneObject;

class GroupsBenchService : public Testing::ScriptedChatService {
public:
    using Member = std::shared_ptr<ChatGroupMemberModel>;
    std::shared_ptr<ChatGroupModel> group;
    std::vector<Member> members;
    Testing::ScriptedCalls<Group> groupReads;
    Testing::ScriptedCalls<std::vector<Member>> memberLoads;

    Task<Group> LoadGroupAsync(std::string id, Token) override { return groupReads.Add(id); }
    Task<std::vector<Member>> LoadGroupMembersAsync(std::string id, Token) override { return memberLoads.Add(id); }
};

std::vector<GroupsBenchService::Member> GroupsBenchMembers(int count) {
    std::vector<GroupsBenchService::Member> list;
    for (int i = 0; i < count; ++i) {
        auto m = std::make_shared<ChatGroupMemberModel>();
        m->User = std::make_shared<ChatUserModel>();
        m->User->UserId = "user-" + std::to_string(i);
        m->User->Username = m->User->UserId;
        m->User->DisplayName = "بازیکن " + std::to_string(i);
        m->Role = i == 0 ? ChatGroupRole::Owner : i < 5 ? ChatGroupRole::Admin : ChatGroupRole::Member;
        m->CanKick = m->CanBan = i > 0;
        m->CanPromote = i >= 5;
        m->CanDemote = i > 0 && i < 5;
        list.push_back(m);
    }
    return list;
}

struct GroupsBenchScene {
    GroupsBenchService service;
    Chat::Presentation::ChatHubWindow* hub = nullptr;
    GroupDetailsWindow* details = nullptr;

    GroupsBenchScene() {
        SceneObject& root = SceneObject::Create("Root");
        Platform::UI::EnsureRectTransform(root).SetSizeDelta({720, 1280});
        root.AddComponent<Platform::UI::Canvas>();
        hub = &Chat::Presentation::ChatHubWindow::Build(root);
        details = &GroupDetailsWindow::Build(hub->sceneObject());
        hub->modalWindows.emplace_back(details);
        hub->BindService(&service);
        hub->Init();
        hub->Open();
        service.group = std::make_shared<ChatGroupModel>();
        service.group->GroupId = "g1";
        service.group->Name = "چایخانه";
        service.group->Description = "گروه بازیکنان شهر";
        service.group->Membership = ChatGroupMembershipState::Owner;
    }
    // One opening of the details answered in full.
    void OpenDetails() {
        hub->OpenGroupDetails("g1");
        service.groupReads.CompleteLast(service.group);
        service.memberLoads.CompleteLast(service.members);
    }
};

void BM_RenderGroupDetails100(benchmark::State& state) {
    Testing::ResetAllStatics();
    Platform::HeadlessHost host{Platform::HeadlessOptions{720, 1280, 1.0 / 60}};
    GroupsBenchScene scene;
    host.Step();
    scene.service.members = GroupsBenchMembers(100);
    for (auto _ : state) {
        scene.OpenDetails();
        benchmark::DoNotOptimize(scene.details->members().size());
        state.PauseTiming();
        if (scene.details->members().size() != 100) state.SkipWithError("the rows were not made");
        host.Step();  // the replaced rows go at the end of the frame
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RenderGroupDetails100)->Unit(benchmark::kMillisecond);

void BM_ApplyLiveThemeOver200(benchmark::State& state) {
    Testing::ResetAllStatics();
    Platform::HeadlessHost host{Platform::HeadlessOptions{720, 1280, 1.0 / 60}};
    GroupsBenchScene scene;
    SceneObject& list = scene.hub->sceneObject().CreateChild("Views");
    Platform::UI::EnsureRectTransform(list);
    for (int i = 0; i < 200; ++i) {
        SceneObject& row = list.CreateChild("Row" + std::to_string(i));
        Platform::UI::EnsureRectTransform(row).SetSizeDelta({680, 104});
        row.AddComponent<Platform::UI::Image>();
        row.AddComponent<Platform::UI::Button>();
        if (i % 2 == 0) {
            auto group = std::make_shared<ChatGroupModel>();
            group->GroupId = "g" + std::to_string(i);
            group->Name = "گروه " + std::to_string(i);
            row.AddComponent<Chat::Presentation::GroupItemView>().Bind(group);
        } else {
            auto f = std::make_shared<Chat::Domain::ChatFriendModel>();
            f->User = std::make_shared<ChatUserModel>();
            f->User->UserId = "u" + std::to_string(i);
            f->User->Username = f->User->UserId;
            row.AddComponent<Chat::Presentation::FriendItemView>().Bind(f);
        }
        if (i % 4 == 3) row.SetActive(false);  // inactive views are restyled too
    }
    host.Step();
    // Argument 1: the tree changed before every call, so every call walks the scene again.
    const bool walk = state.range(0) != 0;
    for (auto _ : state) {
        if (walk) SceneObject::TreeChanged();
        Chat::Presentation::ChatUiLiveTheme::ApplyToOpenUi();
    }
}
BENCHMARK(BM_ApplyLiveThemeOver200)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_IdleFrameDetailsOpen(benchmark::State& state) {
    Testing::ResetAllStatics();
    Platform::HeadlessHost host{Platform::HeadlessOptions{720, 1280, 1.0 / 60}};
    GroupsBenchScene scene;
    host.Step();
    scene.service.members = GroupsBenchMembers(12);
    // Argument 0: the hub alone, as a baseline of the same run.
    if (state.range(0) != 0) scene.OpenDetails();
    host.RunFrames(3);
    // The headless display draws when its frame is read: read it, so each frame is drawn.
    Platform::Image frame;  // kept, as a display keeps its surface
    for (auto _ : state) {
        host.Step();
        host.CaptureFrame(frame);
        benchmark::DoNotOptimize(frame.width());
    }
}
BENCHMARK(BM_IdleFrameDetailsOpen)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
