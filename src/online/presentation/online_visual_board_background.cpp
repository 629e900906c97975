/*
 * Puts a full-screen picture and a status line on a canvas drawn through a camera, and loads the
 * picture an arena record names. Create builds the objects and picks the loader; Show compares the
 * wanted key with the current one and starts LoadCore, which finishes later. The component's key
 * ties the two together: Show sets it before the load starts, and LoadCore checks its own copy
 * against it before touching the image.
 */
#include "online/presentation/online_visual_board_background.h"

#include <exception>

#include "core/content/asset_loader.h"
#include "online/online_log.h"
#include "platform/physics/layers.h"
#include "platform/render/camera.h"
#include "platform/render/sorting_layer.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"

namespace Quillmoor::Online {

using namespace Platform;
using namespace Platform::UI;

namespace {
constexpr Color kDark{0.10f, 0.08f, 0.18f, 1};

// Pictures through the game's asset loader: keys of the content catalogue only.
class AssetPictureLoader : public OnlineVisualBoardBackground::IPictureLoader {
public:
    Task<std::shared_ptr<Sprite>> LoadPicture(std::string key) override {
        return _loader.LoadAsset<Sprite>(std::move(key));
    }
    void ReleaseAll() override { _loader.ReleaseAll(); }

private:
    Core::AssetStreaming::AssetLoader _loader;
};
}  // namespace

std::function<void(TextLabel&)>& OnlineBackgroundStatusStyle::Apply() {
    static std::function<void(TextLabel&)> apply;
    return apply;
}

std::function<std::shared_ptr<OnlineVisualBoardBackground::IPictureLoader>()>&
OnlineVisualBoardBackground::LoaderFactory() {
    static std::function<std::shared_ptr<IPictureLoader>()> factory;
    return factory;
}

void OnlineVisualBoardBackground::Stretch(RectTransform& rect) {
    rect.SetAnchors({0, 0}, {1, 1});
    rect.SetOffsetMin({0, 0});
    rect.SetOffsetMax({0, 0});
}

OnlineVisualBoardBackground& OnlineVisualBoardBackground::Create(Camera* camera) {
    SceneObject& root = SceneObject::Create("OnlineEnvironment");
    const int uiLayer = LayerMask::NameToLayer("UI");
    if (uiLayer >= 0) root.SetLayer(uiLayer);
    EnsureRectTransform(root);
    auto& canvas = root.AddComponent<Canvas>();
    canvas.SetRenderMode(RenderMode::ScreenSpaceCamera);
    canvas.SetWorldCamera(camera);
    // Half a unit in front of the far plane, so the canvas stays inside the camera's range: a far
    // plane at 100 gives 99.5.
    if (camera) canvas.SetPlaneDistance(camera->farClipPlane - 0.5f);
    canvas.SetSortingLayerName(SortingLayer::DefaultName);
    canvas.SetSortingOrder(SortingOrder);
    auto& self = root.AddComponent<OnlineVisualBoardBackground>();
    // An empty factory and a factory that returns null both fall through to the asset loader.
    self.assets = LoaderFactory() ? LoaderFactory()() : nullptr;
    if (!self.assets) self.assets = std::make_shared<AssetPictureLoader>();

    SceneObject& background = SceneObject::Create("Background");
    background.SetParent(&root, false);
    background.SetLayer(root.layer());
    Stretch(EnsureRectTransform(background));
    auto& image = background.AddComponent<UI::Image>();
    image.SetColor(kDark);
    image.raycastTarget = false;
    self.image = &image;

    SceneObject& statusObject = SceneObject::Create("Status");
    statusObject.SetParent(&root, false);
    statusObject.SetLayer(root.layer());
    RectTransform& statusRect = EnsureRectTransform(statusObject);
    // The middle half of the width and the lowest 8 percent of the height: on a 1920 x 1080
    // canvas, x from 480 to 1440 and y from 0 to 86.4.
    statusRect.SetAnchors({0.25f, 0}, {0.75f, 0.08f});
    statusRect.SetOffsetMin({0, 0});
    statusRect.SetOffsetMax({0, 0});
    auto& label = statusObject.AddComponent<TextLabel>();
    label.SetFontSize(OnlineBackgroundStatusStyle::Size);
    // The style runs after the default size, which it may replace, and before direction, alignment
    // and raycasts, which are set here whatever it did.
    if (auto& style = OnlineBackgroundStatusStyle::Apply()) style(label);
    label.SetDirection(TextDirection::RightToLeft);
    label.SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
    label.raycastTarget = false;
    self.status = &label;
    return self;
}

void OnlineVisualBoardBackground::SetStatus(std::string_view text) {
    if (TextLabel* label = status.Get()) label->SetText(std::string(text));
}

void OnlineVisualBoardBackground::Show(const Json* board) {
    const std::string next = board ? JsonRead::String(*board, "background").value_or("") : std::string();
    if (next.find_first_not_of(" \t\r\n") == std::string::npos) {
        SetStatus(NoEnvironmentText);
        return;
    }
    // A repeated key starts no second load and leaves picture and status as they are.
    if (next == key) return;
    key = next;
    if (UI::Image* picture = image.Get()) {
        picture->SetSprite(nullptr);
        picture->SetColor(kDark);
    }
    SetStatus(LoadingText);
    // The coroutine gets its own reference, loader and key, so the loader outlives a background
    // destroyed while the picture is loading.
    LoadCore(Ref<OnlineVisualBoardBackground>(this), assets, key);
}

Task<void> OnlineVisualBoardBackground::LoadCore(Ref<OnlineVisualBoardBackground> self,
                                                 std::shared_ptr<IPictureLoader> loader, std::string key) {
    std::shared_ptr<Sprite> picture;
    try {
        auto load = loader->LoadPicture(key);
        picture = co_await load;
    } catch (const std::exception& e) {
        // A load that throws leaves picture null and so ends in the same branch as one that finds
        // nothing.
        OnlineLog::Warn("Arena picture " + key + " not loaded: " + e.what());
    }
    OnlineVisualBoardBackground* live = self.Get();
    if (!live || live->disposed) {
        // OnDestroy released what the loader held at that moment; a picture that arrived later has
        // to be released here.
        loader->ReleaseAll();
        co_return;
    }
    // With A asked for and then B, the end of A finds key B and leaves. Nothing is released here,
    // because both loads share one loader and ReleaseAll would take B's picture too.
    if (key != live->key) co_return;
    if (!picture) {
        live->SetStatus(FailedText);
        co_return;
    }
    if (UI::Image* image = live->image.Get()) {
        image->SetSprite(UiSprite::FromSprite(*picture));
        image->SetColor(Color::White());
    }
    live->SetStatus("");
}

void OnlineVisualBoardBackground::OnDestroy() {
    disposed = true;
    if (assets) assets->ReleaseAll();
}

}  // namespace Quillmoor::Online
