#pragma once
// GroupListWindow: the groups a player can discover, with join (or a join request for a closed
// group), open chat for a member, the details on a row tap, and the way on to group creation.
// Every opening runs a fresh load; only the load whose number is still current fills the list.

#include <string>
#include <vector>

#include "chat_ui/rows/group_item_view.h"
#include "chat_ui/windows/chat_window_base.h"
#include "platform/scene/ref.h"
#include "platform/tasks/task.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/util/event.h"

namespace Quillmoor::Chat::Presentation {

class GroupListWindow : public ChatWindowBase {
public:
    using Group = GroupItemView::Group;

    Platform::Ref<Platform::UI::Button> backButton, createGroupButton;
    Platform::Ref<Platform::UI::RectTransform> listRoot;
    Platform::Ref<GroupItemView> itemTemplate;

    Platform::Event<std::string> GroupSelected;
    Platform::Event<> CreateGroupRequested;

    GroupListWindow() = default;
    GroupListWindow(const GroupListWindow& o)
        : ChatWindowBase(o), backButton(o.backButton), createGroupButton(o.createGroupButton), listRoot(o.listRoot), itemTemplate(o.itemTemplate) {}

    // The template in code, inactive under parent.
    static GroupListWindow& Build(Platform::SceneObject& parent);

    void OpenList();
    void Open() override;
    void Close() override;
    using ChatWindowBase::Close;
    void OnBackBtnPressed() override { Close(); }
    void OnCreateClicked();

    int loadVersion() const { return _loadVersion; }
    const std::vector<Platform::Ref<GroupItemView>>& items() const { return _items; }
    // The newest load or action started, for callers that wait on it.
    const Platform::Task<void>& LastWork() const { return _lastWork; }

    void RemapRefs(const Platform::RefRemapper& r) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend struct GroupListFlow;
    void ApplyPanelLayout();
    void Render(const std::vector<Group>& groups);
    void ClearItems();
    void OnGroupsChanged();
    void OnGroupClicked(const Group& group);
    void OnGroupAction(const Group& group);

    struct Row {
        Platform::Ref<GroupItemView> view;
        Platform::ScopedConnection clicked, action;
    };
    std::vector<Platform::Ref<GroupItemView>> _items;
    std::vector<Row> _rowHandlers;
    int _loadVersion = 0;
    Platform::ScopedConnection _groupsChanged, _backClick, _createClick;
    Platform::Task<void> _lastWork;
};

}  // namespace Quillmoor::Chat::Presentation
