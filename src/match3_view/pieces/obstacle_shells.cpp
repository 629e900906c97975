/*
 * Builds the shells of collectors, candles, cannons and lock quests from an object template, and
 * switches their pictures at play time. Each builder creates the renderers and child nodes first
 * and then stores references to them in the component, whose methods later work through those
 * references. A collector differs: its builder just lists the possible pictures, and Show
 * instantiates the one it needs. Art that is not listed falls back to another sprite or leaves the
 * current one.
 */
#include "match3_view/pieces/obstacle_shells.h"
#include "core/util/text.h"

#include "core/logging/game_log_calls.h"
#include "match3_view/look/look_sprites.h"
#include "platform/scene/prototypes.h"
#include "platform/scene/scene_object.h"

#include <cctype>
#include <set>

namespace Quillmoor::Match3::View::Drawn {

namespace {
using Platform::SceneObject;

// Colour and health pairs already reported by Show, shared by the collector shells until
// ResetObstacleShellStatics.
std::set<std::string>& Logged() {
    static std::set<std::string> logged;
    return logged;
}

std::string Lower(std::string_view s) { return Quillmoor::Core::Util::ToLowerAscii(s); }

// An empty name adds a renderer without a sprite.
Platform::SpriteRenderer& AddSprite(SceneObject& o, const std::string& name, int order = 0) {
    auto& r = o.AddComponent<Platform::SpriteRenderer>();
    if (!name.empty()) r.sprite = LookSprites::Get(name);
    r.sortingOrder = order;
    return r;
}

bool Has(const std::vector<std::string>& names, const std::string& name) {
    for (const auto& n : names)
        if (n == name) return true;
    return false;
}
}  // namespace

void ResetObstacleShellStatics() { Logged().clear(); }

// Reads the name from its end. In "bucket-red-2" the last dash is at 10 and the one before at 6,
// so the colour is the 3 characters from 7, "red", and the health is 2. The outputs are written on
// success alone.
bool ParseCollectorSprite(const std::string& name, BlockColor& color, std::int32_t& health) {
    const auto last = name.rfind('-');
    if (last == std::string::npos || last + 1 >= name.size()) return false;
    for (std::size_t i = last + 1; i < name.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
    const auto before = name.rfind('-', last - 1);
    // For "-2" the last dash is at 0, so last - 1 wraps to the largest index and rfind finds the
    // same dash again. The test for 0 rejects that case before substr uses it.
    if (before == std::string::npos || last == 0) return false;
    const std::string colour = name.substr(before + 1, last - before - 1);
    for (std::int32_t c = 1; c <= kMaxBlockColor; ++c) {
        // The colour in the name must be lower case, as just the enum's name is lowered here.
        if (Lower(ToString(static_cast<BlockColor>(c))) != colour) continue;
        color = static_cast<BlockColor>(c);
        health = std::stoi(name.substr(last + 1));
        return true;
    }
    return false;
}

void CollectorShellView::Show(BlockColor color, std::int32_t health) {
    if (SceneObject* old = currentBucket.Get()) Platform::Destroy(*old);
    currentBucket.Reset();
    for (const auto& t : allBuckets) {
        if (t.color != color || t.health != health) continue;
        // A listed picture without a prototype ends the search and is logged like an unlisted
        // pair. Later entries for the same pair are not tried.
        if (!Platform::Prototypes::Has(t.prototype)) break;
        SceneObject& copy = Platform::Instantiate(t.prototype, &sceneObject());
        copy.SetLocalPosition({0, 0, 0});
        currentBucket = &copy;
        return;
    }
    const std::string pair = ToString(color) + " " + std::to_string(health);
    if (Logged().insert(pair).second)
        GAME_LOG_ERROR(Tolme::Logging::LogCategory::Match3, "BoardView", "No picture for " + pair);
}

// The copy constructor takes over references to the source's child and renderer, which have to be
// remapped to the copy's own. The unlit sprite is shared and needs no remapping.
void CandleView::RemapRefs(const Platform::RefRemapper& r) {
    r.Remap(candleOn);
    r.Remap(spriteRenderer);
}

void CandleView::SetState(bool on) {
    if (!spriteRenderer) spriteRenderer = GetComponent<Platform::SpriteRenderer>();
    if (SceneObject* lit = candleOn.Get()) lit->SetActive(on);
    if (auto* r = spriteRenderer.Get()) {
        if (candleOff) r->sprite = candleOff;
        // The renderer is disabled, not its object: the lit picture is a child of that object and
        // would vanish with it.
        r->SetEnabled(!on);
    }
}

// The angles suit a barrel drawn pointing left. Positive z turns anticlockwise, so 90 brings it to
// the bottom, 180 to the right and -90 to the top.
void CannonView::Face(Direction direction) {
    float z;
    switch (direction) {
        case Direction::Top: z = -90; break;
        case Direction::Left: z = 0; break;
        case Direction::Bottom: z = 90; break;
        case Direction::Right: z = 180; break;
        default: return;
    }
    sceneObject().SetLocalEulerAngles({0, 0, z});
}

// As for the candle, a copied lock must write to its own text and renderer. The sprites are
// shared.
void LockQuestView::RemapRefs(const Platform::RefRemapper& r) {
    r.Remap(textMeshComponent);
    r.Remap(spriteRenderer);
}

void LockQuestView::ResetLook() {
    if (auto* r = spriteRenderer.Get(); r && defaultLock) r->sprite = defaultLock;
    if (auto* t = textMeshComponent.Get()) {
        t->SetText("");
        // Undoes any scaling of the count by returning to the scale recorded when the shell was
        // built.
        t->sceneObject().SetLocalScale(startScale);
    }
}

void LockQuestView::SetCount(std::int32_t count) {
    if (auto* t = textMeshComponent.Get()) t->SetText(std::to_string(count));
}

void LockQuestView::SetColor(BlockColor color) {
    std::shared_ptr<Platform::Sprite> sprite;
    switch (color) {
        case BlockColor::Red: sprite = redLock; break;
        case BlockColor::Green: sprite = greenLock; break;
        case BlockColor::Cyan: sprite = cyanLock; break;
        case BlockColor::Purple: sprite = purpleLock; break;
        case BlockColor::Yellow: sprite = yellowLock; break;
        case BlockColor::Orange: sprite = orangeLock; break;
        default: return;
    }
    // A colour whose sprite is null, because the template did not list it, keeps the present lock.
    if (auto* r = spriteRenderer.Get(); r && sprite) r->sprite = sprite;
}

// The flag picks the component's type; both kinds share Show. Sprites whose names do not parse are
// skipped, and the list order matters because Show takes the first match.
void BuildCollectorShell(SceneObject& root, const ObjectTemplate& look, const std::string& prototypePrefix, bool flower) {
    CollectorShellView& view = flower ? static_cast<CollectorShellView&>(root.AddComponent<FlowerView>())
                                      : static_cast<CollectorShellView&>(root.AddComponent<BucketView>());
    for (const auto& name : look.sprites) {
        CollectorTemplate t;
        if (!ParseCollectorSprite(name, t.color, t.health)) continue;
        t.prototype = prototypePrefix + name;
        view.allBuckets.push_back(t);
    }
}

void BuildCandleShell(SceneObject& root, const ObjectTemplate& look) {
    const std::string off = Has(look.sprites, "candle_off") ? "candle_off" : look.sprite;
    auto& unlit = AddSprite(root, off);
    SceneObject& lit = root.CreateChild("On");
    // Without lit art the child gets the unlit sprite, so the candle still shows something when
    // SetState disables the root's renderer.
    AddSprite(lit, Has(look.sprites, "candle_on") ? "candle_on" : off);
    lit.SetActive(false);
    auto& view = root.AddComponent<CandleView>();
    view.candleOn = &lit;
    view.candleOff = unlit.sprite;
    view.spriteRenderer = &unlit;
}

// The component sits on the child, so Face turns the barrel and leaves the root as it is.
void BuildCannonShell(SceneObject& root, const ObjectTemplate& look) {
    SceneObject& barrel = root.CreateChild("Cannon");
    AddSprite(barrel, look.sprite);
    barrel.AddComponent<CannonView>();
}

void BuildLockQuestShell(SceneObject& root, const ObjectTemplate& look) {
    auto& lock = AddSprite(root, look.sprite);
    SceneObject& count = root.CreateChild("Count");
    count.SetLocalPosition({0, -0.05f, 0});
    auto& text = count.AddComponent<Platform::WorldText>();
    text.fontSize = 0.4f;
    // Above the lock's sprite, which AddSprite gave order 0.
    text.sortingOrder = 2;
    auto& view = root.AddComponent<LockQuestView>();
    view.textMeshComponent = &text;
    view.spriteRenderer = &lock;
    view.defaultLock = lock.sprite;
    view.startScale = count.localScale();
    // With the look's sprite "lock" and "red" the name is "lock-red". A name the template does not
    // list gives null, which SetColor takes as no change.
    auto sprite = [&](const char* colour) -> std::shared_ptr<Platform::Sprite> {
        const std::string name = look.sprite + "-" + colour;
        return Has(look.sprites, name) ? LookSprites::Get(name) : nullptr;
    };
    view.redLock = sprite("red");
    view.greenLock = sprite("green");
    view.cyanLock = sprite("cyan");
    view.purpleLock = sprite("purple");
    view.yellowLock = sprite("yellow");
    view.orangeLock = sprite("orange");
}

}  // namespace Quillmoor::Match3::View::Drawn
