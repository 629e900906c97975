#pragma once
// OnlineVisualBoardBackground: the full-screen arena picture behind an online board, on a canvas
// drawn through the match camera behind everything else, with a status line at the bottom. The
// arena's "background" is a content key: it is looked up in the content catalogue only, never
// used as a file path or an address. A load that ends after a newer key was asked for is
// dropped; one that ends after the background is gone gives its pictures back.
//
// The status line's font and style come from OnlineBackgroundStatusStyle, a slot the chat
// screens' theme fills at boot; until then the bundled Persian face at size 22.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "online/online_json.h"
#include "platform/render/sprite.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/tasks/task.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"

namespace Quillmoor::Platform {
class Camera;
}

namespace Quillmoor::Online {

struct OnlineBackgroundStatusStyle {
    static constexpr float Size = 22;
    // Gives a status label its font and body style; empty: the bundled face at Size.
    static std::function<void(Platform::UI::TextLabel&)>& Apply();
    static void ResetStatics() { Apply() = nullptr; }
};

class OnlineVisualBoardBackground : public Platform::Component {
public:
    static constexpr std::string_view NoEnvironmentText = "اطلاعات محیط مسابقه در دسترس نیست.";
    static constexpr std::string_view LoadingText = "در حال دریافت تصویر زمین…";
    static constexpr std::string_view FailedText = "تصویر زمین دریافت نشد؛ مسابقه قابل ادامه است.";
    static constexpr int SortingOrder = -32000;

    // The background's own content loader: one picture by key (none when it has none) and the
    // release of everything it holds.
    class IPictureLoader {
    public:
        virtual ~IPictureLoader() = default;
        virtual Platform::Task<std::shared_ptr<Platform::Sprite>> LoadPicture(std::string key) = 0;
        virtual void ReleaseAll() = 0;
    };
    // Makes each new background's loader; empty: the game's asset loader on the content system.
    static std::function<std::shared_ptr<IPictureLoader>()>& LoaderFactory();
    static void ResetStatics() { LoaderFactory() = nullptr; }

    // "OnlineEnvironment" on the layer "UI", drawn through `camera` just before its far plane.
    static OnlineVisualBoardBackground& Create(Platform::Camera* camera);
    // Shows the arena record's "background" (started, not awaited).
    void Show(const Json* board);
    static void Stretch(Platform::UI::RectTransform& rect);

    const std::string& Key() const { return key; }
    Platform::UI::Image* Picture() const { return image.Get(); }
    Platform::UI::TextLabel* Status() const { return status.Get(); }
    IPictureLoader* Assets() const { return assets.get(); }

protected:
    void OnDestroy() override;

private:
    static Platform::Task<void> LoadCore(Platform::Ref<OnlineVisualBoardBackground> self,
                                         std::shared_ptr<IPictureLoader> loader, std::string key);
    void SetStatus(std::string_view text);

    std::shared_ptr<IPictureLoader> assets;
    Platform::Ref<Platform::UI::Image> image;
    Platform::Ref<Platform::UI::TextLabel> status;
    std::string key;
    bool disposed = false;
};

}  // namespace Quillmoor::Online
