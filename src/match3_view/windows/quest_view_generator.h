#pragma once
// Goal icons and character art of the level windows.
//   QuestViewGenerator::InitQuestView  - one icon per goal, copied from a template under a parent,
//                                        named after the goal, keyed by its name: the full goal
//                                        list of a level, or the goals still missing after a loss
//                                        (each with the sprite of the level's goal of that name)
//   CharacterImageSet                  - the two characters' art of one home stage ("default": the
//                                        fallback set)
//   ChooseCharacterArt                 - the set of a stage, else the remembered defaults

#include "match3/level/board_data.h"
#include "match3/views/view_data.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/graphic.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Quillmoor::Match3::View::Drawn {

using QuestIconMap = std::map<std::string, Platform::Ref<Platform::SceneObject>>;

class QuestViewGenerator {
public:
    QuestIconMap InitQuestView(Platform::SceneObject& iconTemplate, Platform::SceneObject& parent,
                               const std::vector<std::shared_ptr<QuestViewData>>& questViewDatas);
    QuestIconMap InitQuestView(Platform::SceneObject& iconTemplate, Platform::SceneObject& parent,
                               const std::vector<QuestData>& missing,
                               const std::vector<std::shared_ptr<QuestViewData>>& questViewDatas);
    // Destroys every icon of the map but the one under `keep`, and empties it.
    static void DestroyIcons(QuestIconMap& icons, const std::string& keep = {});
};

struct CharacterImageSet {
    std::string levelName;
    std::shared_ptr<Platform::UI::UiSprite> Kelvra;
    std::shared_ptr<Platform::UI::UiSprite> Olvex;
};

struct CharacterArt {
    std::shared_ptr<Platform::UI::UiSprite> kelvra;
    std::shared_ptr<Platform::UI::UiSprite> olvex;
};

// The walk stops at the set named `stageName`; a "default" met before it replaces `remembered`,
// which answers when none matches.
CharacterArt ChooseCharacterArt(const std::vector<CharacterImageSet>& sets, const std::string& stageName,
                                CharacterArt& remembered);
// The built-in sets: the two characters per home stage and the "default" set.
std::vector<CharacterImageSet> BuiltInCharacterSets();

// The goal icon copied by the generator: an image with its counter and check mark, inactive.
Platform::SceneObject& BuildQuestIconTemplate(Platform::SceneObject& parent, bool onLightPanel = false);

// The board look's goal sprite of a goal look ("" when the look or the goal has none).
std::string GoalSpriteName(const QuestViewData& goal);

}  // namespace Quillmoor::Match3::View::Drawn
