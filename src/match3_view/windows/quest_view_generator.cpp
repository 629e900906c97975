/*
 * Turns the goals of a level into icon objects in the scene and picks the character art shown
 * beside them. Both forms of InitQuestView copy one inactive template per goal, name the copy
 * after the goal, give it a sprite from the board look and return a map from goal name to icon.
 * The caller keeps that map and hands it to DestroyIcons when the icons should go. The board look
 * is loaded on first use and shared by later calls through function statics.
 */
#include "match3_view/windows/quest_view_generator.h"

#include "core/logging/log.h"
#include "match3/views/board_view_data_loader.h"
#include "match3_view/effects/ui_quest_element.h"
#include "match3_view/windows/layout_kit.h"
#include "platform/ui/text_label.h"

#include <optional>
#include <set>

namespace Quillmoor::Match3::View::Drawn {

using Platform::SceneObject;

namespace {

// Returns a pointer into a function static, so it stays valid for later calls. The result is null
// when the look could not be loaded, and callers must handle that.
const LayerViewData* Look() {
    static std::optional<BoardViewData> look;
    static bool tried = false;
    // The flag is set before the load is tried, so a failed load is logged once and not repeated
    // for each goal icon.
    if (!tried) {
        tried = true;
        try {
            look = LoadBoardViewData();
        } catch (const std::exception& e) {
            Logger::Log::Error("Match3", std::string("Goal icons without the board look: ") + e.what());
        }
    }
    return look ? &look->layerViewData : nullptr;
}

void SetIconSprite(SceneObject& icon, const std::string& spriteName, const std::string& goalName) {
    auto* image = icon.GetComponent<Platform::UI::Image>();
    if (!image) return;
    auto sprite = Layout::LookSprite(spriteName);
    // A goal without a sprite keeps its object and its counter; the image alone is made invisible
    // through zero alpha. The warning appears once per goal name for the whole process, however
    // many windows show that goal.
    if (!sprite) {
        static std::set<std::string> reported;
        if (reported.insert(goalName).second) Logger::Log::Warn("Match3", "Goal '" + goalName + "' has no sprite; its icon is empty");
        image->SetSprite(nullptr);
        image->SetColor({1, 1, 1, 0});
        return;
    }
    image->SetSprite(sprite);
    image->SetColor(Platform::Color::White());
}

SceneObject& CopyOf(SceneObject& iconTemplate, SceneObject& parent, const std::string& name) {
    SceneObject& copy = Platform::Instantiate(iconTemplate, &parent);
    copy.SetName(name);
    // The template is kept inactive, so a copy has to be switched on here to be seen.
    copy.SetActive(true);
    return copy;
}

}  // namespace

SceneObject& BuildQuestIconTemplate(SceneObject& parent, bool onLightPanel) {
    Platform::UI::Image& icon = Layout::Art(parent, "QuestIcon", "", {110, 110}, {0, 0});
    icon.raycastTarget = false;
    SceneObject& o = icon.sceneObject();
    Platform::UI::TextLabel& count = Layout::Label(o, "Count", {90, 44}, {30, -40}, 30);
    count.SetColor(onLightPanel ? Layout::Ink() : Platform::Color::White());
    Platform::UI::Image& check = Layout::Art(o, "Done", "art/ui/check.svg", {56, 56}, {30, -36});
    check.raycastTarget = false;
    auto& element = o.AddComponent<UiQuestElement>();
    element.questCount = &count;
    element.doneCheck = &check.sceneObject();
    // The check mark starts hidden, and the template itself is switched off last. It serves as a
    // source for CopyOf, not as an icon on screen.
    check.sceneObject().SetActive(false);
    o.SetActive(false);
    return o;
}

std::string GoalSpriteName(const QuestViewData& goal) {
    // Without a board look the goal is asked against an empty one, so the caller still gets an
    // answer and no null is dereferenced.
    const LayerViewData* look = Look();
    static const LayerViewData empty;
    return goal.QuestSprite(look ? *look : empty);
}

QuestIconMap QuestViewGenerator::InitQuestView(SceneObject& iconTemplate, SceneObject& parent,
                                               const std::vector<std::shared_ptr<QuestViewData>>& questViewDatas) {
    QuestIconMap icons;
    for (const auto& goal : questViewDatas) {
        if (!goal) continue;
        const std::string name = goal->QuestName();
        SceneObject& copy = CopyOf(iconTemplate, parent, name);
        SetIconSprite(copy, GoalSpriteName(*goal), name);
        if (auto* element = copy.GetComponent<UiQuestElement>()) element->Init(goal->count);
        icons[name] = &copy;
    }
    return icons;
}

QuestIconMap QuestViewGenerator::InitQuestView(SceneObject& iconTemplate, SceneObject& parent,
                                               const std::vector<QuestData>& missing,
                                               const std::vector<std::shared_ptr<QuestViewData>>& questViewDatas) {
    QuestIconMap icons;
    for (const auto& goal : missing) {
        SceneObject& copy = CopyOf(iconTemplate, parent, goal.QuestName);
        // The missing amount is written straight into the first label found under the copy, where
        // the other overload passes the goal's count to UiQuestElement::Init.
        if (auto texts = copy.GetComponentsInChildren<Platform::UI::TextLabel>(true); !texts.empty())
            texts.front()->SetText(std::to_string(goal.count));
        // Stays empty when no entry of the level's goals has this name; null entries are skipped.
        std::string sprite;
        for (const auto& look : questViewDatas)
            if (look && look->QuestName() == goal.QuestName) sprite = GoalSpriteName(*look);  // the last one wins
        SetIconSprite(copy, sprite, goal.QuestName);
        icons[goal.QuestName] = &copy;
    }
    return icons;
}

void QuestViewGenerator::DestroyIcons(QuestIconMap& icons, const std::string& keep) {
    for (auto& [name, icon] : icons) {
        if (!keep.empty() && name == keep) continue;
        // The map holds references, so an icon that is already gone yields null and is passed
        // over.
        if (auto* o = icon.Get()) {
            o->SetActive(false);
            Platform::Destroy(*o);
        }
    }
    // Looking up `keep` with count first matters: the index operator below would otherwise add an
    // empty entry for an unknown name. With icons a, b and c and keep "b", a and c are destroyed
    // and the map ends with b alone.
    if (keep.empty() || !icons.count(keep)) {
        icons.clear();
        return;
    }
    auto kept = icons[keep];
    icons.clear();
    icons[keep] = kept;
}

CharacterArt ChooseCharacterArt(const std::vector<CharacterImageSet>& sets, const std::string& stageName,
                                CharacterArt& remembered) {
    // The order of the sets counts. With "default", "Stage_1", "Stage_2" and the stage "Stage_2",
    // the first set refreshes `remembered` and the third is returned. For "Stage_9" the walk runs
    // to the end and returns the default just remembered.
    for (const auto& set : sets) {
        if (set.levelName == stageName) return {set.Kelvra, set.Olvex};
        if (set.levelName == "default") remembered = {set.Kelvra, set.Olvex};
    }
    return remembered;
}

std::vector<CharacterImageSet> BuiltInCharacterSets() {
    const Platform::Vector2 size{220, 300};
    auto art = [&](const char* file) { return Layout::ArtSprite(std::string("content/characters/") + file, size); };
    // "default" stands first so that ChooseCharacterArt has stored it before any stage can end the
    // walk.
    return {
        {"default", art("Kelvra_Happy.svg"), art("Roshan_Happy.svg")},
        {"Stage_1", art("Kelvra_Excited.svg"), art("Roshan_Excited.svg")},
        {"Stage_2", art("Kelvra_Happy.svg"), art("Tavin_Happy.svg")},
    };
}

}  // namespace Quillmoor::Match3::View::Drawn
