/*
 * Reads tutorial steps from JSON records, builds each one as scene objects and shows them one
 * after another. A name is checked, its record loaded and parsed into plain data, and Build turns
 * that data into a grid of arrow tiles, visible arrows and a dialog. The sequence needs its steps
 * and its board set before ShowNext. Each step's OnHide calls ShowNext again, which removes the
 * finished step and moves on until the names run out. A step that cannot be loaded is logged and
 * skipped, so one bad record does not stop the rest.
 */
#include "match3/puzzle/board_tutorial_steps.h"

#include <map>
#include <nlohmann/json.hpp>
#include <tuple>

#include "core/logging/game_log_calls.h"
#include "match3/level/board_data.h"
#include "platform/app/engine.h"
#include "platform/render/image_decoder.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/tilemap.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/scene_tree.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"

namespace Quillmoor::Match3 {

namespace {

using Tolme::Logging::LogCategory;
constexpr const char* Source = "BoardTutorialSequence";
// Limits on what a name or a record may ask for, checked before any object is built. The error
// texts in Parse spell out 2048 and 64, so they have to change along with the constants.
constexpr std::size_t MaxNameLength = 64;
constexpr std::int32_t MaxArrowCell = 256;
constexpr std::size_t MaxArrows = 64;
// Counted in bytes, not letters: a Persian letter takes two bytes in UTF-8, so about 1024 letters
// fit.
constexpr std::size_t MaxDialogBytes = 2048;
// "OK", on the step's button.
constexpr const char* OkLabel = "باشه";

// Rasterised once per size: steps come and go during a level.
const Platform::Image* Art(std::string_view path, int width, int height) {
    // A failed load is kept as an empty entry, so missing art is tried and logged once per path
    // and size. Entries are not erased and map nodes do not move, so the returned pointers stay
    // valid.
    static std::map<std::tuple<std::string, int, int>, std::optional<Platform::Image>> cache;
    auto key = std::make_tuple(std::string(path), width, height);
    auto it = cache.find(key);
    if (it == cache.end()) {
        std::string error;
        auto image = Platform::LoadImageResource(path, width, height, &error);
        if (!image) GAME_LOG_WARNING(LogCategory::Tutorial, Source, "art " + std::string(path) + " not loaded: " + error);
        it = cache.emplace(std::move(key), std::move(image)).first;
    }
    return it->second ? &*it->second : nullptr;
}

// Without the art the image component is still added and returned, so callers can go on setting it
// up. The border holds the parts that keep their size when the sliced sprite is stretched.
Platform::UI::Image& Picture(Platform::SceneObject& object, std::string_view path, int width, int height,
                             Platform::UI::RectOffset border) {
    auto& image = object.AddComponent<Platform::UI::Image>();
    if (const Platform::Image* art = Art(path, width, height)) {
        image.SetSprite(Platform::UI::UiSprite::FromImage(*art, border));
        image.SetType(Platform::UI::Image::Type::Sliced);
    }
    // Pictures are decoration and must not catch presses; the button turns this on again for
    // itself.
    image.raycastTarget = false;
    return image;
}

// The text fills its parent, so the caller sets margins by sizing the parent.
Platform::UI::TextLabel& Label(Platform::SceneObject& parent, const std::string& text, float size) {
    auto& rt = Platform::UI::EnsureRectTransform(parent.CreateChild("text"));
    rt.Stretch();
    auto& label = rt.sceneObject().AddComponent<Platform::UI::TextLabel>();
    label.SetText(text);
    label.SetFontSize(size);
    label.SetWrap(true);
    label.SetDirection(Platform::TextDirection::RightToLeft);
    label.SetAlignment(Platform::UI::HorizontalAlign::Auto, Platform::UI::VerticalAlign::Middle);
    label.SetColor(Platform::Color{0.227f, 0.247f, 0.345f, 1});  // ink
    label.raycastTarget = false;
    return label;
}

// Case matters, so "top" is refused. An unknown word gives nullopt and not Direction::None, which
// lets Parse report it as an error.
std::optional<Direction> ParseDirection(const std::string& text) {
    if (text == "Top") return Direction::Top;
    if (text == "Left") return Direction::Left;
    if (text == "Bottom") return Direction::Bottom;
    if (text == "Right") return Direction::Right;
    return std::nullopt;
}

// The arrow art points right; the others are turned from it.
float ArrowRotation(Direction d) {
    // Angles grow counterclockwise: the right-pointing art turned by 90 degrees points up.
    switch (d) {
        case Direction::Top:
            return 90;
        case Direction::Left:
            return 180;
        case Direction::Bottom:
            return 270;
        default:
            return 0;
    }
}

std::shared_ptr<Platform::Sprite> ArrowSprite() {
    Platform::Engine* engine = Platform::Engine::Current();
    const Platform::Image* art = Art(BoardTutorialSteps::ArrowArt, 96, 96);
    // A null sprite does not spoil the step. The allowed swaps come from the tile names, so only
    // the pictures of the arrows are missing.
    if (!engine || !art) return nullptr;
    auto texture = Platform::Texture::FromImage(engine->renderer(), *art);
    return texture ? Platform::Sprite::Create(texture, {}, {0.5f, 0.5f}, 96) : nullptr;
}

void BuildDialog(Platform::SceneObject& root, const TutorialStepRecord& record, BoardTutorial& step) {
    auto& canvasRt = Platform::UI::EnsureRectTransform(root.CreateChild("dialog"));
    auto& canvas = canvasRt.sceneObject().AddComponent<Platform::UI::Canvas>();
    canvas.SetSortingOrder(500);
    auto& scaler = canvasRt.sceneObject().AddComponent<Platform::UI::CanvasScaler>();
    scaler.uiScaleMode = Platform::UI::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = {720, 1280};
    scaler.matchWidthOrHeight = 0.5f;
    canvasRt.sceneObject().AddComponent<Platform::UI::GraphicRaycaster>();

    // BoardTutorial looks this object up by its name to animate it, so the name must stay the same
    // in both places.
    auto& frame = Platform::UI::EnsureRectTransform(canvasRt.sceneObject().CreateChild("dialog-frame"));
    frame.SetAnchors({0.5f, 0}, {0.5f, 0});
    frame.SetSizeDelta({640, record.hideByFall ? 200.0f : 280.0f});
    frame.SetAnchoredPosition({0, 200});
    Picture(frame.sceneObject(), "art/ui/panel.svg", 96, 96, {28, 28, 28, 28});
    auto& textArea = Platform::UI::EnsureRectTransform(frame.sceneObject().CreateChild("message"));
    // The anchors stretch the message over the frame and the negative size trims it. With a button
    // the text gets the upper 65 percent of 280, which is 182, less 32, so 150 high; without one
    // it gets 200 less 32, so 168. The width is 640 less 48, so 592.
    textArea.SetAnchors({0, record.hideByFall ? 0.0f : 0.35f}, {1, 1});
    textArea.SetSizeDelta({-48, -32});
    Label(textArea.sceneObject(), record.dialog, 32);

    if (record.hideByFall) return;  // it ends with the player's move, not with a button
    // The name is shared with EaseInCharacterDialog and PressOk, which both search for it.
    auto& okRt = Platform::UI::EnsureRectTransform(frame.sceneObject().CreateChild("ok-button"));
    okRt.SetAnchors({0.5f, 0}, {0.5f, 0});
    okRt.SetSizeDelta({200, 76});
    okRt.SetAnchoredPosition({0, 56});
    auto& image = Picture(okRt.sceneObject(), "art/ui/button.svg", 160, 72, {32, 28, 32, 28});
    image.raycastTarget = true;
    image.SetColor(Platform::Color{0.878f, 0.722f, 0.447f, 1});  // gold
    auto& button = okRt.sceneObject().AddComponent<Platform::UI::Button>();
    button.SetTargetGraphic(&image);
    Label(okRt.sceneObject(), OkLabel, 30);
    // The handler holds a Ref and tests it at each press instead of capturing the step by plain
    // reference, as the step can be destroyed independently of the handler. For a step without
    // hideByFall, Hide finishes at once.
    button.onClick.Subscribe([ref = Platform::Ref<BoardTutorial>(&step)] {
        if (BoardTutorial* s = ref.Get()) s->Hide();
    });
}

}  // namespace

// Accepts the folder, a slash and at least one more character. As dots and further slashes are
// refused, a name can only stand for a record directly in that folder. The length limit covers the
// whole name, folder included.
bool BoardTutorialSteps::IsStepName(std::string_view name) {
    const std::string prefix = std::string(Folder) + "/";
    if (name.size() <= prefix.size() || name.size() > MaxNameLength || name.substr(0, prefix.size()) != prefix)
        return false;
    for (char c : name.substr(prefix.size()))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            return false;
    return true;
}

// The name is checked before the resources are asked for anything. On failure the result is empty
// and error holds the reason, which ShowNext puts in its log line.
std::optional<TutorialStepRecord> BoardTutorialSteps::Load(const std::string& name, std::string& error) {
    if (!IsStepName(name)) {
        error = "not a tutorial step name";
        return std::nullopt;
    }
    auto record = Platform::Resources::TryLoadJson(name);
    if (!record) {
        error = "no readable record";
        return std::nullopt;
    }
    return Parse(*record, error);
}

// Members may be missing, in which case the record keeps its default, but a member of the wrong
// type fails the whole record. Unknown members are ignored.
std::optional<TutorialStepRecord> BoardTutorialSteps::Parse(const nlohmann::ordered_json& j, std::string& error) {
    if (!j.is_object()) {
        error = "the record is not an object";
        return std::nullopt;
    }
    TutorialStepRecord record;
    if (auto it = j.find("dialog"); it != j.end()) {
        if (!it->is_string() || it->get_ref<const std::string&>().size() > MaxDialogBytes) {
            error = "\"dialog\" must be a text of at most 2048 bytes";
            return std::nullopt;
        }
        record.dialog = it->get<std::string>();
    }
    if (auto it = j.find("hideByFall"); it != j.end()) {
        if (!it->is_boolean()) {
            error = "\"hideByFall\" must be true or false";
            return std::nullopt;
        }
        record.hideByFall = it->get<bool>();
    }
    // Here null counts as missing, unlike in the two members above, where it is an error.
    if (auto it = j.find("arrows"); it != j.end() && !it->is_null()) {
        if (!it->is_array() || it->size() > MaxArrows) {
            error = "\"arrows\" must be a list of at most 64 arrows";
            return std::nullopt;
        }
        for (const auto& a : *it) {
            // Gives nullptr both for an entry that is not an object and for a missing key, so one
            // test below covers every malformed arrow.
            auto member = [&a](const char* key) -> const nlohmann::ordered_json* {
                if (!a.is_object()) return nullptr;
                auto m = a.find(key);
                return m == a.end() ? nullptr : &*m;
            };
            const auto *x = member("x"), *y = member("y"), *d = member("direction");
            std::optional<Direction> direction;
            if (d && d->is_string()) direction = ParseDirection(d->get<std::string>());
            if (!x || !y || !x->is_number_integer() || !y->is_number_integer() || !direction) {
                error = "an arrow needs integer \"x\", \"y\" and a \"direction\" of Top, Left, Bottom or Right";
                return std::nullopt;
            }
            // Read as 64 bits so that the range test sees the real number: 4294967297 cut to 32
            // bits would pass as cell 1. Cells 0 to 255 are accepted. The board's own size is not
            // known here.
            const auto ax = x->get<std::int64_t>(), ay = y->get<std::int64_t>();
            if (ax < 0 || ay < 0 || ax >= MaxArrowCell || ay >= MaxArrowCell) {
                error = "an arrow lies outside any board";
                return std::nullopt;
            }
            record.arrows.push_back(
                {Cells::Point(static_cast<std::int32_t>(ax), static_cast<std::int32_t>(ay)), *direction});
        }
    }
    // Without an arrow such a step would refuse every swap and never end.
    if (record.hideByFall && record.arrows.empty()) {
        error = "a step that ends by the fall needs at least one arrow";
        return std::nullopt;
    }
    return record;
}

// SetData recognises an arrow by the words up, left, down and right in the tile name, so these
// names and that search must change together. The default name holds none of them and would stay
// on the map as an ordinary tile.
std::string BoardTutorialSteps::ArrowTileName(Direction direction) {
    switch (direction) {
        case Direction::Top:
            return "tutorial-arrow-up";
        case Direction::Left:
            return "tutorial-arrow-left";
        case Direction::Bottom:
            return "tutorial-arrow-down";
        case Direction::Right:
            return "tutorial-arrow-right";
        default:
            return "tutorial-arrow";
    }
}

BoardTutorial& BoardTutorialSteps::Build(const std::string& name, const TutorialStepRecord& record,
                                         Cells::Point boardOffset, Platform::SceneObject* parent) {
    // The root is named after the last part of the path, and that name is what the step reports to
    // telemetry.
    const auto slash = name.rfind('/');
    Platform::SceneObject& root =
        Platform::SceneObject::Create(slash == std::string::npos ? name : name.substr(slash + 1), parent);
    // Built inactive, so the step wakes once it is complete and its settings are in.
    root.SetActive(false);

    auto& grid = root.CreateChild("grid");
    grid.AddComponent<Platform::Grid>();
    auto& map = grid.CreateChild("arrows").AddComponent<Platform::Tilemap>();
    map.sortingOrder = 50;
    // Arrows of one direction share a tile, as they differ only in their cell.
    std::map<Direction, std::shared_ptr<Platform::Tile>> tiles;
    std::shared_ptr<Platform::Sprite> sprite = record.arrows.empty() ? nullptr : ArrowSprite();
    for (const auto& arrow : record.arrows) {
        auto& tile = tiles[arrow.direction];
        // The lookup above inserts an empty pointer for a new direction, which is filled in here.
        if (!tile) {
            tile = std::make_shared<Platform::Tile>();
            tile->name = ArrowTileName(arrow.direction);
            tile->sprite = sprite;
        }
        // The map works in offset coordinates and the record in board cells. SetData walks the
        // same offset, so it gets the record's cells back.
        const Platform::Vector3Int at{arrow.cell.x + boardOffset.x, arrow.cell.y + boardOffset.y, 0};
        map.SetTile(at, tile);
        Platform::TileTransform turn;
        turn.rotation = ArrowRotation(arrow.direction);
        map.SetTransformMatrix(at, turn);
        // The step reads its swaps off the tilemap and empties it; the player sees these.
        auto& shown = map.sceneObject().CreateChild("arrow " + arrow.cell.ToString());
        const Platform::Grid* layout = grid.GetComponent<Platform::Grid>();
        // Placed by the grid's own layout, so each picture sits at the centre of the tile it
        // stands for.
        shown.SetLocalPosition(layout->GetCellCenterLocal(at));
        shown.SetLocalEulerAngles({0, 0, turn.rotation});
        auto& picture = shown.AddComponent<Platform::SpriteRenderer>();
        picture.sprite = sprite;
        picture.sortingOrder = map.sortingOrder;
    }

    auto& step = root.AddComponent<BoardTutorial>();
    // Must be set before the root becomes active, because OnEnable reads it once to decide whether
    // to subscribe to the board's events.
    step.HideByFall = record.hideByFall;
    BuildDialog(root, record, step);
    // Activation comes last, when the tilemap exists for Awake to find and the dialog is in place.
    root.SetActive(true);
    return step;
}

// ---- sequence ----

BoardTutorialSequence::Loader& BoardTutorialSequence::DefaultLoader() {
    // Returned by reference, so assigning to it sets the loader that sequences created later start
    // with.
    static Loader loader = &BoardTutorialSteps::Load;
    return loader;
}

BoardTutorialSequence::BoardTutorialSequence() : loader(DefaultLoader()) {}

// The current step's OnHide holds a pointer to this sequence, so the step must be detached before
// the sequence goes.
BoardTutorialSequence::~BoardTutorialSequence() { RemoveCurrent(); }

// Shows nothing by itself; the first step appears on the next ShowNext. Resetting _started lets
// stateChanged announce the new list as a new start.
void BoardTutorialSequence::SetSteps(std::vector<std::string> names) {
    RemoveCurrent();
    _names = std::move(names);
    _next = 0;
    _started = false;
}

// Only remembers the values: a step already on screen keeps its old position, and the next one
// uses the new board.
void BoardTutorialSequence::SetBoard(Cells::Point boardOffset, std::int32_t width, std::int32_t height,
                                     Platform::SceneObject* parent) {
    _offset = boardOffset;
    _width = width;
    _height = height;
    _parent = parent;
}

void BoardTutorialSequence::RemoveCurrent() {
    if (BoardTutorial* step = _current.Get()) {
        // Cleared first, so that nothing the removal sets off can call back into ShowNext.
        step->OnHide = nullptr;
        Platform::SceneObject& object = step->sceneObject();
        object.SetActive(false);  // stops listening to the board at once
        Platform::Destroy(object);
    }
    // Also reached when the step has already been destroyed elsewhere, which leaves nothing to
    // remove.
    _current.Reset();
}

// Leaves the loop with one step on screen, or runs through all remaining names when none of them
// can be shown.
void BoardTutorialSequence::ShowNext() {
    RemoveCurrent();
    while (_next < _names.size()) {
        // The index moves on before the load, so a failing step is passed over and not tried
        // again.
        const std::string name = _names[_next++];
        std::string error;
        // With no loader set, every name is skipped in the same way as an unreadable record.
        auto record = loader ? loader(name, error) : std::nullopt;
        if (!record) {
            GAME_LOG_WARNING(LogCategory::Tutorial, Source, "tutorial step \"" + name + "\" skipped: " + error);
            continue;
        }
        if (!Platform::SceneTree::Current()) {
            GAME_LOG_WARNING(LogCategory::Tutorial, Source, "tutorial step \"" + name + "\" skipped: no scene");
            continue;
        }
        BoardTutorial& step = BoardTutorialSteps::Build(name, *record, _offset, _parent.Get());
        _current = &step;
        // Set after Build and before SetData, so the step can report its end as soon as it is
        // running.
        step.OnHide = [this] { ShowNext(); };
        // Has to follow Build, which activates the step and so lets Awake find the tilemap that
        // SetData reads.
        step.SetData(_offset, _width, _height);
        if (stepMade) stepMade(step);
        // Announced with the first step that is really shown: if the first of three names is
        // skipped, the second one triggers it.
        if (!_started) {
            _started = true;
            if (stateChanged) stateChanged(true, 0);
        }
        return;
    }
    // Reports the length of the list, skipped steps included: three names end with (false, 3). If
    // all were skipped, this comes without a start before it. An empty list reports nothing.
    if (!_names.empty() && stateChanged) stateChanged(false, static_cast<std::int32_t>(_names.size()));
}

// Ends quietly, without a call to stateChanged. A ShowNext afterwards finds no names and does
// nothing more.
void BoardTutorialSequence::Dispose() {
    RemoveCurrent();
    _names.clear();
    _next = 0;
    _started = false;
}

// Without a step each swap is allowed; with a step that has no arrows each swap is refused until
// it ends.
bool BoardTutorialSequence::IsValidSwap(Cells::Point position, Direction direction) const {
    const BoardTutorial* step = Current();
    return !step || step->IsValidSwap(position, direction);
}

// Raises the button's own event, so it takes the same path as a real press. Steps with hideByFall
// have no button and give false. The press normally ends the step and shows the next, so the old
// step must not be used after the Raise.
bool BoardTutorialSequence::PressOk() {
    BoardTutorial* step = Current();
    if (!step) return false;
    Platform::SceneObject* ok = BoardTutorial::FindDeepChild(step->sceneObject(), "ok-button");
    auto* button = ok ? ok->GetComponent<Platform::UI::Button>() : nullptr;
    if (!button) return false;
    button->onClick.Raise();
    return true;
}

// Steps and board are only handed over here; a ShowNext call is still needed to begin.
void HeadlessTutorialBoardView::SetBoardData(const BoardData& level) {
    sequence.SetSteps(level.boardTutorialPrefabs);
    sequence.SetBoard(level.boardOffset, level.width, level.height);
}

}  // namespace Quillmoor::Match3
