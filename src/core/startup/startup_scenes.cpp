/*
 * Builds the start-up scenes in code, object by object, and registers their builders with the
 * scene tree. Register is the entry point: it adds the prototypes and stores one builder per scene
 * name, so the objects come into being when a builder runs on a Scene. The splash, preload and
 * loading builders share the small canvas and picture helpers, then create a controller component
 * and hand it references to what they made. Video scenes have one common builder, which derives
 * its object names and its clip record from the scene name.
 */
#include "core/startup/startup_scenes.h"

#include "core/startup/characters_download_required.h"
#include "core/startup/go_to_next_scene_after_video.h"
#include "core/startup/intro_video_screen_analytic.h"
#include "core/startup/loading_controller.h"
#include "core/startup/loading_window.h"
#include "core/startup/preload_controller.h"
#include "core/startup/startup_art.h"
#include "core/ui/ui_prototypes.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/selectable.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"
#include "platform/video/video_surface.h"

namespace Quillmoor::HomeDesign::Controllers {

using namespace Platform;
using namespace Platform::UI;
using UI::Image;

namespace {

// Makes a root object that carries a screen canvas. The sorting orders used here form a stack: -10
// for the loading pictures, 0 for splash and preload, 20000 for a video scene and 30000 for the
// debug text. A new canvas must pick its order with these in mind.
SceneObject& MakeCanvas(Scene& scene, const char* name, int sortingOrder) {
    SceneObject& root = scene.CreateObject(name);
    EnsureRectTransform(root);
    AddScreenCanvas(root, sortingOrder);
    return root;
}

// Adds a picture that stretches with its parent; 720 by 1280 is only the size asked of the sprite.
// Raycasts are off so that the picture does not take presses meant for controls.
Image& FullScreen(SceneObject& parent, const char* name, const char* art) {
    RectTransform& rt = EnsureRectTransform(parent.CreateChild(name));
    rt.Stretch();
    auto& img = rt.sceneObject().AddComponent<Image>();
    img.SetSprite(StartupArt::Sprite(art, 720, 1280));
    img.raycastTarget = false;
    return img;
}

// Both anchors get the same point, so the size delta is the picture's real size and pos is an
// offset from that point. Despite the name, the anchor need not be the centre: {0.5, 1} with {0,
// -230} places the picture 230 units below the middle of the top edge, and {0.5, 0} with {0, 170}
// places it 170 above the bottom edge.
Image& Centered(SceneObject& parent, const char* name, const char* art, Vector2 size, Vector2 pos, Vector2 anchor = {0.5f, 0.5f}) {
    RectTransform& rt = EnsureRectTransform(parent.CreateChild(name));
    rt.SetAnchors(anchor, anchor);
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(pos);
    auto& img = rt.sceneObject().AddComponent<Image>();
    img.SetSprite(StartupArt::Sprite(art, static_cast<int>(size.x), static_cast<int>(size.y)));
    img.raycastTarget = false;
    return img;
}

void BuildSplash(Scene& scene, const StartupSceneOptions& options) {
    SceneObject& canvas = MakeCanvas(scene, "SplashCanvas", 0);
    FullScreen(canvas, "Backdrop", "art/startup/loading_background.svg").SetColor({0.55f, 0.5f, 0.6f, 1});
    RectTransform& surface = EnsureRectTransform(canvas.CreateChild("VideoSurface"));
    surface.Stretch();
    // The group sits on the parent of the video picture and not on the canvas, so a change to its
    // alpha affects the video alone and leaves the backdrop as it is.
    auto& group = surface.sceneObject().AddComponent<CanvasGroup>();
    VideoClip clip = StartupScenes::LoadClip("Video/SplashVideo");
    RectTransform& pictureRt = EnsureRectTransform(surface.sceneObject().CreateChild("Picture"));
    pictureRt.Stretch();
    auto& picture = pictureRt.sceneObject().AddComponent<VideoSurface>();

    // This hook runs before the player and the hand-off exist, so it can find the canvas and the
    // video surface but not the "SplashVideo" object.
    if (options.decorateSplash) options.decorateSplash(scene);
    scene.CreateObject("CharactersDownloadRequired").AddComponent<CharactersDownload::CharactersDownloadRequired>();
    scene.CreateObject("SplashScreenAnalytic").AddComponent<SplashScreenAnalytic>();

    SceneObject& video = scene.CreateObject("SplashVideo");
    auto& player = video.AddComponent<VideoPlayer>();
    player.clip = clip;
    // The surface was created earlier, with the canvas, so it can be given its player only now.
    picture.player = &player;
    auto& handOff = video.AddComponent<Utilities::GoToNextSceneAfterVideo>();
    handOff._videoPlayer = &player;
    handOff._videoSurface = &group;
}

// Fills the parent control with a centred caption. Raycasts are off so that a press on the text
// reaches the dropdown or button beneath it.
TextLabel& ChooserLabel(SceneObject& parent, const char* text) {
    RectTransform& rt = EnsureRectTransform(parent.CreateChild("Label"));
    rt.Stretch();
    auto& label = rt.sceneObject().AddComponent<TextLabel>();
    label.SetText(text);
    label.SetFontSize(30);
    label.SetColor({0.12f, 0.08f, 0.16f, 1});
    label.SetDirection(TextDirection::LeftToRight);
    label.SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
    label.raycastTarget = false;
    return label;
}

// The developer's launch-mode chooser; the controller shows it only for the mode None.
void BuildLaunchModeChooser(SceneObject& canvas, PreloadController& controller) {
    RectTransform& ddRt = EnsureRectTransform(canvas.CreateChild("LaunchModeDropdown"));
    ddRt.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    ddRt.SetSizeDelta({420, 80});
    ddRt.SetAnchoredPosition({0, 60});
    ddRt.sceneObject().AddComponent<Image>().SetColor({0.95f, 0.92f, 0.97f, 1});
    auto& dropdown = ddRt.sceneObject().AddComponent<Dropdown>();
    dropdown.SetCaptionText(&ChooserLabel(ddRt.sceneObject(), ""));

    // The two controls are 80 high and their positions lie 120 apart (60 and -60), which leaves a
    // gap of 40 between them.
    RectTransform& btRt = EnsureRectTransform(canvas.CreateChild("LaunchModeSelectButton"));
    btRt.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    btRt.SetSizeDelta({300, 80});
    btRt.SetAnchoredPosition({0, -60});
    btRt.sceneObject().AddComponent<Image>().SetColor({0.55f, 0.85f, 0.6f, 1});
    auto& button = btRt.sceneObject().AddComponent<Button>();
    ChooserLabel(btRt.sceneObject(), "Select");

    // Both start inactive, so a launch with a set mode does not show them. The controller gets its
    // references below and needs them to turn the controls on.
    ddRt.sceneObject().SetActive(false);
    btRt.sceneObject().SetActive(false);
    controller.dropdown = &dropdown;
    controller.selectButton = &button;
}

void BuildPreload(Scene& scene, const StartupSceneOptions& options) {
    SceneObject& canvas = MakeCanvas(scene, "PreloadCanvas", 0);
    Image& bg = FullScreen(canvas, "Background", "art/startup/loading_background.svg");
    RectTransform& fg = EnsureRectTransform(canvas.CreateChild("Foreground"));
    fg.Stretch();
    Image& ring = Centered(fg.sceneObject(), "RingLight", "art/startup/ring_light.svg", {560, 560}, {0, 40});
    Image& kelvra = Centered(fg.sceneObject(), "Kelvra", "art/startup/character_kelvra.svg", {300, 420}, {-120, -20});
    Image& logo = Centered(fg.sceneObject(), "Logo", "art/startup/logo.svg", {560, 280}, {0, -230}, {0.5f, 1});
    Centered(fg.sceneObject(), "BarTrack", "art/startup/progress_track.svg", {560, 40}, {0, 170}, {0.5f, 0});
    // Shares the track's anchor and position but is 12 smaller each way (548 by 28 against 560 by
    // 40), which leaves an even rim of 6. Move or resize the two together.
    Image& bar = Centered(fg.sceneObject(), "Bar", "art/startup/progress_fill.svg", {548, 28}, {0, 170}, {0.5f, 0});
    bar.SetType(Image::Type::Filled);
    bar.SetFillMethod(Image::FillMethod::Horizontal);

    // The animation lives on the foreground object, whose children are the pictures it moves. The
    // background is a sibling of that object, so effects on the foreground as a whole do not reach
    // it.
    auto& animation = fg.sceneObject().AddComponent<PreloadAnimation>();
    animation.logo = &logo.rectTransform();
    animation.kelvra = &kelvra.rectTransform();
    animation.ringLightCamera = &ring.rectTransform();
    animation.backGround = &bg;

    SceneObject& controllerObject = scene.CreateObject("PreloadController");
    auto& controller = controllerObject.AddComponent<PreloadController>();
    controller.gameMode = options.gameMode;
    controller._progressBar = &bar;
    controller._preloadAnimation = &animation;
    BuildLaunchModeChooser(canvas, controller);
    // Unlike the splash hook, this one runs last and can find the finished scene, including the
    // controller and the inactive chooser.
    if (options.decoratePreload) options.decoratePreload(scene);
}

void BuildLoading(Scene& scene) {
    SceneObject& canvas = MakeCanvas(scene, "SplashCanvas", -10);
    RectTransform& holder = EnsureRectTransform(canvas.CreateChild("Splash"));
    holder.Stretch();
    Image& bg = FullScreen(holder.sceneObject(), "TempBackground", "art/startup/loading_background.svg");
    Image& logo = Centered(holder.sceneObject(), "Logo", "art/startup/logo.svg", {560, 280}, {0, -230}, {0.5f, 1});
    Image& character = Centered(holder.sceneObject(), "Character", "art/startup/character_kelvra.svg", {330, 460}, {-130, -10});
    Image& ring = Centered(holder.sceneObject(), "RingLight", "art/startup/ring_light.svg", {640, 640}, {0, 60});
    auto& reveal = holder.sceneObject().AddComponent<LoadingSceneForegroundReveal>();
    reveal.logo = &logo.sceneObject();
    reveal.kelvra = &character.sceneObject();
    reveal.ringLightCamera = &ring.sceneObject();
    // The component was added with empty references, so its HasAll() test could not pass until the
    // three lines above. Calling Prepare before them would leave the pictures unhidden ahead of
    // the reveal.
    reveal.Prepare();

    // A canvas of its own, ordered above the video scenes' 20000, keeps the debug text visible
    // while a video covers the rest.
    SceneObject& debugCanvas = MakeCanvas(scene, "DebugCanvas", 30000);
    RectTransform& debugRt = EnsureRectTransform(debugCanvas.CreateChild("DebugIDText"));
    debugRt.SetAnchors({0, 0}, {0, 0});
    // With anchor and pivot both at the bottom left, the position is the label's corner: it spans
    // 12 to 532 across and 8 to 92 up.
    debugRt.SetPivot({0, 0});
    debugRt.SetSizeDelta({520, 84});
    debugRt.SetAnchoredPosition({12, 8});
    auto& debugText = debugRt.sceneObject().AddComponent<TextLabel>();
    debugText.SetFontSize(16);
    debugText.SetColor({1, 1, 1, 0.7f});
    debugText.SetAlignment(HorizontalAlign::Left, VerticalAlign::Bottom);
    debugText.SetDirection(TextDirection::LeftToRight);
    debugText.raycastTarget = false;

    auto& controller = scene.CreateObject("LoadingController").AddComponent<Loading::LoadingController>();
    controller._tempBackground = &bg;
    controller._debugIDText = &debugText;
}

}  // namespace

// For a scene named X this creates "XCanvas" and "XPlayer" and reads the record "Video/X", so
// renaming a scene means renaming its record too. The scene is loaded on top of others, hence the
// high sorting order and the opaque backdrop.
void StartupScenes::BuildVideoScene(Scene& scene, std::string_view sceneName) {
    const std::string name(sceneName);
    SceneObject& canvas = MakeCanvas(scene, (name + "Canvas").c_str(), 20000);
    RectTransform& backRt = EnsureRectTransform(canvas.CreateChild("Backdrop"));
    backRt.Stretch();
    auto& back = backRt.sceneObject().AddComponent<Image>();
    back.SetSprite(UiSprite::White());
    back.SetColor(Color::Black());
    back.raycastTarget = false;
    RectTransform& pictureRt = EnsureRectTransform(canvas.CreateChild("Picture"));
    pictureRt.Stretch();
    auto& picture = pictureRt.sceneObject().AddComponent<VideoSurface>();
    auto& player = scene.CreateObject(name + "Player").AddComponent<VideoPlayer>();
    // For a missing record LoadClip gives a clip with a name but no file, so the test below looks
    // at duration and file. Either one is enough: a record with a duration and no videoFile still
    // counts as a clip, while one with only a poster does not.
    VideoClip clip = LoadClip("Video/" + name);
    // A record that is missing leaves the scene without a clip: the video manager moves on.
    if (clip.duration > 0 || !clip.videoFile.empty()) player.clip = clip;
    picture.player = &player;
    // Only the intro video reports to analytics; other scenes built here get a bare player.
    if (name == IntroVideo) player.sceneObject().AddComponent<IntroVideoScreenAnalytic>();
}

// Does not fail on a missing record or one that is not an object: the result then has its name set
// and the other fields at VideoClip's own defaults. The name is therefore no sign that anything
// was loaded.
VideoClip StartupScenes::LoadClip(std::string_view record) {
    VideoClip clip;
    clip.name = std::string(record);
    if (auto json = Resources::TryLoadJson(record); json && json->is_object()) {
        clip.posterImage = json->value("posterImage", std::string());
        clip.duration = json->value("duration", 0.0);
        // The fallback of 30 applies when the record exists but lacks this key.
        clip.frameRate = json->value("frameRate", 30.0);
        clip.videoFile = json->value("videoFile", std::string());
        clip.width = json->value("width", 0);
        clip.height = json->value("height", 0);
    }
    return clip;
}

void StartupScenes::RegisterPrototypes(SceneTree& tree) {
    Core::Modules::GUI::UiPrototypes::RegisterWindow("LoadingWindow", &GUI::LoadingWindow::BuildPrototype);
    Core::Modules::GUI::UiPrototypes::RegisterWindow("LoadingScreen", &LoadingScreen::BuildPrototype);
    // A manager prototype registered earlier under this name is kept, so a repeated call does not
    // replace it.
    if (!tree.HasPrototype(VideoManager::PrototypeName))
        tree.RegisterPrototype(VideoManager::PrototypeName, &VideoManager::BuildPrototype);
}

void StartupScenes::RegisterVideoScene(SceneTree& tree, std::string_view sceneName) {
    // The lambda owns a copy of the name because it can run long after the caller's string_view
    // has stopped being valid.
    tree.RegisterScene(std::string(sceneName), [name = std::string(sceneName)](Scene& s) { BuildVideoScene(s, name); });
}

// Each of the two lambdas that need options keeps its own copy, so later changes to the caller's
// options have no effect on the scenes. Whatever the decorate hooks refer to must stay alive as
// long as the scenes can be built.
void StartupScenes::Register(SceneTree& tree, StartupSceneOptions options) {
    RegisterPrototypes(tree);
    tree.RegisterScene(std::string(Splash), [options](Scene& s) { BuildSplash(s, options); });
    tree.RegisterScene(std::string(Preload), [options](Scene& s) { BuildPreload(s, options); });
    tree.RegisterScene(std::string(Loading), [](Scene& s) { BuildLoading(s); });
    // The builder is empty on purpose of the registration alone: the name can be loaded, and this
    // code puts no objects in the scene.
    tree.RegisterScene(std::string(MainMenu), [](Scene&) {});
    RegisterVideoScene(tree, IntroVideo);
}

}  // namespace Quillmoor::HomeDesign::Controllers
