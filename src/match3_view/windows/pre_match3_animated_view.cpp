/*
 * Plays the intro before a level: a wipe over the screen, then a strip with the quest icons and a
 * character, and at the end an event that it is over. Init prepares icons and character, Open
 * starts the wipe, and the effect's Completed event leads to OnTransitionComplete, which builds
 * the two tween sequences. OnEnable must have subscribed to the effect for that chain to continue.
 * The brush image borrows a picture of the game during the wipe and gets its own art back
 * afterwards.
 */
#include "match3_view/windows/pre_match3_animated_view.h"

#include "core/logging/log.h"
#include "match3_view/windows/layout_kit.h"
#include "platform/random/seeded_random.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time.h"
#include "platform/tween/shortcuts.h"
#include "platform/ui/tween_shortcuts.h"

namespace Quillmoor::Match3::View::Drawn {

using namespace Platform;
using namespace Platform::UI;
using Platform::UI::Image;

void PreMatch3AnimatedView::OnEnable() {
    Window::OnEnable();
    auto* effect = _transitionEffect.Get();
    if (!effect) return;
    std::shared_ptr<UiSprite> background = _gameUi ? _gameUi->ApplyRandomBackgroundSprite() : nullptr;
    // The list is a fallback for when the game UI gives no sprite; the empty test keeps the index
    // valid.
    if (!background && !bg.empty()) {
        // Static, so later enables continue one sequence; the fixed seed starts that sequence the
        // same way in each run of the program.
        static SeededRandom pick(1);
        background = bg[static_cast<std::size_t>(pick.Next(static_cast<std::int32_t>(bg.size())))];
    }
    if (background)
        if (auto* main = _mainBg.Get()) main->SetSprite(background);
    _effectDone = effect->Completed.Subscribe([this] { OnTransitionComplete(); });
}

void PreMatch3AnimatedView::OnDisable() {
    _effectDone.Disconnect();
    Window::OnDisable();
}

void PreMatch3AnimatedView::Init(const PuzzleQuestData& questData, Core::Modules::Audio::AudioPlayer*,
                                 const std::string& homeLevelName) {
    Window::Init();
    // Icons from an earlier Init go first, or a repeated Init would add a second set.
    QuestViewGenerator::DestroyIcons(_questItemsToShow);
    const CharacterArt art = ChooseCharacterArt(_characterImages, homeLevelName, _defaults);
    if (auto* c = _character.Get()) c->SetSprite(art.kelvra);
    _viewGenerator = QuestViewGenerator();
    if (auto* tmpl = _questTemplate.Get(); tmpl && _questParent)
        _questItemsToShow = _viewGenerator.InitQuestView(*tmpl, *_questParent, questData.questDatas);
    // Hidden until the wipe is over; OnTransitionComplete shows it.
    if (auto* q = _questParent.Get()) q->SetActive(false);
}

void PreMatch3AnimatedView::Open() {
    if (_gameUi)
        if (auto picture = _gameUi->CaptureGameplayBackgroundForTransition())
            if (auto* brush = _transitionPaintBrush.Get()) {
                // Saved just once: on a second Open the brush might still hold a captured picture,
                // which must not be taken for its art.
                if (!_brushArt) _brushArt = brush->sprite();
                brush->SetSprite(picture);
            }
    Window::Open();
    // Cleared before PlayForward, since a flag left true makes OnTransitionComplete return at
    // once. Killing the old sequences keeps an earlier run from raising PreMatch3Finished during
    // this one.
    _transitionCompleted = false;
    _strip.Kill();
    _characterMove.Kill();
    if (auto* strip = _blackStrip.Get()) strip->SetLocalScale({1, 0, 1});
    if (auto* effect = _transitionEffect.Get()) {
        effect->sceneObject().SetActive(true);
        effect->PlayForward();
    }
    PreMatch3Started.Raise();
}

void PreMatch3AnimatedView::OnTransitionComplete() {
    if (_transitionCompleted) return;
    _transitionCompleted = true;
    if (auto* effect = _transitionEffect.Get()) effect->sceneObject().SetActive(false);
    if (auto* brush = _transitionPaintBrush.Get(); brush && _brushArt) brush->SetSprite(_brushArt);
    if (auto* q = _questParent.Get()) q->SetActive(true);
    // The qualified call skips this class's own Open, which would start the wipe again.
    Window::Open();

    auto& tweens = TweenManager::Default();
    // The callbacks may run after the window is gone, so they hold a Ref and test it instead of
    // capturing this.
    Ref<PreMatch3AnimatedView> self(this);
    _strip = tweens.CreateSequence();
    if (auto* strip = _blackStrip.Get()) {
        _strip.Append(Tweens::ScaleY(strip->sceneObject(), 1, _tweenTime));
        _strip.AppendInterval(HoldSeconds);
        _strip.AppendCallback([self] {
            if (auto* me = self.Get()) QuestViewGenerator::DestroyIcons(me->_questItemsToShow);
        });
        _strip.Append(Tweens::ScaleY(strip->sceneObject(), 0, _tweenTime));
    }
    _characterMove = tweens.CreateSequence();
    if (auto* c = _character.Get()) {
        RectTransform& rt = c->rectTransform();
        _characterMove.Append(Tweens::AnchorPosY(rt, -280, _tweenTime).SetEase(Ease::OutBack, 1.01f));
        _characterMove.AppendInterval(HoldSeconds);
        _characterMove.Append(Tweens::AnchorPosY(rt, -rt.size().y, _tweenTime));
    } else {
        // Without a character this wait lasts as long as the two moves and the hold: with a tween
        // time of 0.5 and a hold of 2 it is 3 seconds, so PreMatch3Finished comes at the same
        // moment.
        _characterMove.AppendInterval(2 * _tweenTime + HoldSeconds);
    }
    _characterMove.AppendCallback([self] {
        auto* me = self.Get();
        if (!me) return;
        Logger::Log::Info("Match3", "Frame " + std::to_string(Time::frameCount()) + " : PreMatch3Finished");
        me->PreMatch3Finished.Raise();
    });
}

PreMatch3AnimatedView& PreMatch3AnimatedView::Build(SceneObject& parent) {
    SceneObject& root = Layout::WindowRoot(parent, "PreMatch3", 0.0f);
    Image& mainBg = Layout::Art(root, "MainBg", "art/ui/cover_bg_1.svg", {720, 1280}, {0, 0});
    mainBg.rectTransform().Stretch();
    RectTransform& strip = Layout::Node(root, "BlackStrip", {720, 360}, {0, 0});
    strip.sceneObject().AddComponent<Image>().SetSprite(Layout::ArtSprite("art/ui/black_strip.svg", {720, 360}));
    strip.SetLocalScale({1, 0, 1});
    RectTransform& quests = Layout::Node(strip.sceneObject(), "Quests", {520, 150}, {-80, 0});
    Layout::Row(quests.sceneObject(), 16);
    SceneObject& questTemplate = BuildQuestIconTemplate(root);
    Image& character = Layout::Art(root, "Character", "", {220, 300}, {250, -300});
    character.rectTransform().SetAnchors({0.5f, 1}, {0.5f, 1});
    character.rectTransform().SetPivot({0.5f, 0});
    character.raycastTarget = false;
    Image& brush = Layout::Art(root, "PaintBrush", "art/ui/brush_wipe.svg", {720, 1280}, {0, 0});
    brush.rectTransform().Stretch();
    // The effect sits on the brush's own object, so deactivating it after the wipe also hides the
    // brush.
    auto& effect = brush.sceneObject().AddComponent<RevealEffect>();
    effect.image = &brush;
    effect.duration = 0.6f;

    auto& w = root.AddComponent<PreMatch3AnimatedView>();
    w._questTemplate = &questTemplate;
    w._questParent = &quests.sceneObject();
    w._blackStrip = &strip;
    w._character = &character;
    w._mainBg = &mainBg;
    w._transitionPaintBrush = &brush;
    w._transitionEffect = &effect;
    // The first entry is the sprite already on the background, so a pick from this list may leave
    // the picture unchanged.
    w.bg = {mainBg.sprite(), Layout::ArtSprite("art/ui/cover_bg_2.svg", {720, 1280})};
    w._characterImages = BuiltInCharacterSets();
    return w;
}

}  // namespace Quillmoor::Match3::View::Drawn
