#pragma once
// Board tutorial steps as the game ships them: a small record per step under
// "BoardTutorials/<name>" (dialog text, whether it ends by the fall, arrows in board cells),
// the scene object built from it (a BoardTutorial root with its dialog, OK button and arrow
// tilemap), the sequence the board view runs through, and a headless board view that shows
// them without drawing anything.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "match3/cells/enums.h"
#include "match3/cells/point.h"
#include "match3/puzzle/board_tutorial.h"
#include "match3/views/null_board_view.h"
#include "platform/scene/ref.h"

namespace Quillmoor::Platform {
class SceneObject;
}

namespace Quillmoor::Match3 {

struct TutorialArrow {
    Cells::Point cell;  // a board cell
    Direction direction = Direction::None;
};

struct TutorialStepRecord {
    std::string dialog;
    bool hideByFall = false;
    std::vector<TutorialArrow> arrows;
};

class BoardTutorialSteps {
public:
    static constexpr std::string_view Folder = "BoardTutorials";
    static constexpr std::string_view ArrowArt = "art/ui/tutorial_arrow.svg";

    // "BoardTutorials/<letters, digits, '-' or '_'>": anything else never reaches the records.
    static bool IsStepName(std::string_view name);
    // Nothing, with the reason in `error`, for a bad name, a missing record or a malformed one.
    static std::optional<TutorialStepRecord> Load(const std::string& name, std::string& error);
    static std::optional<TutorialStepRecord> Parse(const nlohmann::ordered_json& record, std::string& error);
    // "tutorial-arrow-up" and so on: the names BoardTutorial reads directions from.
    static std::string ArrowTileName(Direction direction);
    // The step's object, named after the step's last path part, under `parent` (a root when
    // null). Arrows go on the tilemap at board cell + offset. The OK button (only on a step
    // that does not end by the fall) calls Hide. Awake and OnEnable have run when it returns.
    static BoardTutorial& Build(const std::string& name, const TutorialStepRecord& record,
                                Cells::Point boardOffset, Platform::SceneObject* parent = nullptr);
};

// The level's steps, one at a time: each is made when the previous one hides (the first on
// ShowNext, after the board has appeared), and a step that cannot be made is logged and skipped.
class BoardTutorialSequence {
public:
    using Loader = std::function<std::optional<TutorialStepRecord>(const std::string& name, std::string& error)>;

    BoardTutorialSequence();
    ~BoardTutorialSequence();
    BoardTutorialSequence(const BoardTutorialSequence&) = delete;
    BoardTutorialSequence& operator=(const BoardTutorialSequence&) = delete;

    // Where records come from (the built-in ones unless replaced).
    Loader loader;
    // (true, 0) when the first step of the list shows; (false, list length) when a ShowNext
    // finds no step left in a list that is not empty.
    std::function<void(bool started, std::int32_t step)> stateChanged;
    // Each step once made (the drawn board puts it on its render layer).
    std::function<void(BoardTutorial& step)> stepMade;
    // What new sequences start with: the level generator tries steps before writing them.
    static Loader& DefaultLoader();

    void SetSteps(std::vector<std::string> names);
    void SetBoard(Cells::Point boardOffset, std::int32_t width, std::int32_t height,
                  Platform::SceneObject* parent = nullptr);
    // Removes the current step and shows the next one that can be made.
    void ShowNext();
    // Removes the current step and forgets the rest.
    void Dispose();

    bool HasTutorial() const { return Current() != nullptr; }
    bool IsValidSwap(Cells::Point position, Direction direction) const;
    BoardTutorial* Current() const { return _current.Get(); }
    // Presses the current step's OK button; false when there is no step or it has none.
    bool PressOk();

private:
    void RemoveCurrent();

    std::vector<std::string> _names;
    std::size_t _next = 0;
    bool _started = false;
    Cells::Point _offset;
    std::int32_t _width = 0, _height = 0;
    Platform::Ref<Platform::SceneObject> _parent;
    Platform::Ref<BoardTutorial> _current;
};

// A board view that draws nothing but runs the level's tutorial steps, so headless play meets
// them as a player does.
class HeadlessTutorialBoardView : public View::NullBoardView {
public:
    bool HasTutorial() const override { return sequence.HasTutorial(); }
    void SetBoardData(const BoardData& level) override;
    void Dispose() override { sequence.Dispose(); }
    void ShowNextTutorial() override { sequence.ShowNext(); }
    bool IsValidSwap(Cells::Point position, Direction direction) override {
        return sequence.IsValidSwap(position, direction);
    }

    BoardTutorialSequence sequence;
};

}  // namespace Quillmoor::Match3
