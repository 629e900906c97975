#pragma once
// The components on the shells of the board's shell obstacles: the bucket and flower pictures
// by colour and health, the candle's lit and unlit looks, the cannon's turning barrel and the
// lock quest's count and colour. Each shell builder makes its component from the look's
// template.

#include "match3/cells/enums.h"
#include "match3/views/view_data.h"
#include "platform/render/sprite.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/text/world_text.h"

#include <memory>
#include <string>
#include <vector>

namespace Quillmoor::Match3::View::Drawn {

// A picture template of a bucket or flower: the prototype it is copied from.
struct CollectorTemplate {
    BlockColor color = BlockColor::None;
    std::int32_t health = 0;
    std::string prototype;
};

// Shows the copy of the first template of a colour and health. With none, shows nothing (the
// old copy is gone already) and logs the pair once.
class CollectorShellView : public Platform::Component {
public:
    CollectorShellView() = default;
    CollectorShellView(const CollectorShellView& o) : Platform::Component(o), allBuckets(o.allBuckets) {}

    std::vector<CollectorTemplate> allBuckets;
    Platform::Ref<Platform::SceneObject> currentBucket;

    void Show(BlockColor color, std::int32_t health);
};
class BucketView : public CollectorShellView {};
class FlowerView : public CollectorShellView {};

class CandleView : public Platform::Component {
public:
    CandleView() = default;
    CandleView(const CandleView& o)
        : Platform::Component(o), candleOn(o.candleOn), candleOff(o.candleOff), spriteRenderer(o.spriteRenderer) {}
    void RemapRefs(const Platform::RefRemapper& r) override;

    Platform::Ref<Platform::SceneObject> candleOn;
    std::shared_ptr<Platform::Sprite> candleOff;
    Platform::Ref<Platform::SpriteRenderer> spriteRenderer;

    void SetState(bool on);
};

// The node that turns towards the cannon's firing side.
class CannonView : public Platform::Component {
public:
    // Top -90, Left 0, Bottom +90, Right 180 degrees; any other direction leaves it.
    void Face(Direction direction);
};

class LockQuestView : public Platform::Component {
public:
    LockQuestView() = default;
    LockQuestView(const LockQuestView& o)
        : Platform::Component(o), textMeshComponent(o.textMeshComponent), spriteRenderer(o.spriteRenderer),
          redLock(o.redLock), greenLock(o.greenLock), cyanLock(o.cyanLock), purpleLock(o.purpleLock),
          yellowLock(o.yellowLock), orangeLock(o.orangeLock), defaultLock(o.defaultLock), startScale(o.startScale) {}
    void RemapRefs(const Platform::RefRemapper& r) override;

    Platform::Ref<Platform::WorldText> textMeshComponent;
    Platform::Ref<Platform::SpriteRenderer> spriteRenderer;
    std::shared_ptr<Platform::Sprite> redLock, greenLock, cyanLock, purpleLock, yellowLock, orangeLock;
    std::shared_ptr<Platform::Sprite> defaultLock;  // the template's own, for a reused shell
    Platform::Vector3 startScale{1, 1, 1};

    // A shell back from the pool shows the template's lock and no count.
    void ResetLook();
    void SetCount(std::int32_t count);
    // Colours without a lock sprite keep the sprite.
    void SetColor(BlockColor color);
};

// "bucket-red-2" gives Red and 2; false for a name that does not end in a colour and a health.
bool ParseCollectorSprite(const std::string& name, BlockColor& color, std::int32_t& health);

void BuildCollectorShell(Platform::SceneObject& root, const ObjectTemplate& look, const std::string& prototypePrefix,
                         bool flower);
void BuildCandleShell(Platform::SceneObject& root, const ObjectTemplate& look);
void BuildCannonShell(Platform::SceneObject& root, const ObjectTemplate& look);
void BuildLockQuestShell(Platform::SceneObject& root, const ObjectTemplate& look);

// The reset point's part: the pairs already logged.
void ResetObstacleShellStatics();

}  // namespace Quillmoor::Match3::View::Drawn
