/*
 * Registers a developer scene that builds one room, and lets taps, keys and panel buttons work its
 * decoration spots. Registration loads the room first and gives it to a builder callback, which
 * fills in the controller's stage and options before Start reads them. Start prepares the spots
 * and selects the first. From then on the commands share the selected spot, the variant index and
 * the previewing flag, and Refresh writes these to the status label after a change. What is really
 * applied stays in each spot's own state.
 */
#include "home_design/debug/home_stage_debug.h"
#include "home_design/debug/room_dialogue.h"

#include <charconv>

#include "core/logging/log.h"
#include "home_design/home_log.h"
#include "home_design/photo/final_photo_sequence.h"
#include "home_design/stage_records.h"
#include "home_design/stage_scene/stage_scene_file.h"
#include "home_design/vfx/vfx_manager.h"
#include "platform/input/input.h"
#include "platform/physics/colliders.h"
#include "platform/physics/pointer_over_ui.h"
#include "platform/render/camera.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/selectable.h"

namespace Quillmoor::HomeDesign {

using namespace Quillmoor::Platform;
using namespace Quillmoor::Platform::UI;

// ---- the throwaway profile ----

std::optional<DevProfile> DevProfile::Parse(std::string_view text, std::string* error) {
    // Starts from the defaults, so an empty text is valid and "level=5" keeps 1000 coins, 100 gems
    // and 10 coupons. A key given twice keeps its last value.
    DevProfile p;
    auto fail = [&](std::string why) -> std::optional<DevProfile> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // Each pass cuts one part off the front: "level=3,coins=50" gives "level=3" and leaves
    // "coins=50". Without a comma the part is the whole rest and text becomes empty, which ends
    // the loop. A trailing comma is accepted, but an empty part between two commas has no '=' and
    // is refused.
    while (!text.empty()) {
        const auto comma = text.find(',');
        std::string_view part = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        const auto eq = part.find('=');
        if (eq == std::string_view::npos) return fail("--dev-profile: '" + std::string(part) + "' is not key=value");
        const std::string_view key = part.substr(0, eq), value = part.substr(eq + 1);
        int n = 0;
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
        // from_chars stops at the first character it cannot use, so the end check is what refuses
        // "12x". An empty value, a leading space or a number too big for int sets ec.
        if (ec != std::errc() || end != value.data() + value.size() || n < 0)
            return fail("--dev-profile: " + std::string(key) + " needs a whole number from 0, got '" + std::string(value) + "'");
        if (key == "level") p.level = n;
        else if (key == "coins") p.coins = n;
        else if (key == "gems") p.gems = n;
        else if (key == "coupons") p.coupons = n;
        else return fail("--dev-profile: unknown key '" + std::string(key) + "' (level, coins, gems, coupons)");
    }
    return p;
}

// ---- the controller ----

void HomeStageDebug::Start() {
    _vfx = Ref<VfxManager>(SceneObject::FindObjectOfType<VfxManager>(true));
    for (auto* set : SceneObject::FindObjectsOfType<ActionSet>(true)) {
        set->Init();
        // This overload only stores the effects manager; the call before it binds the decor
        // changer and the models.
        set->Init(_vfx.Get());
        // Every record is offered to every spot, because SetChangeableData ignores a record whose
        // Info differs from the spot's own.
        if (stage.ActionsDataList)
            for (const auto& entry : *stage.ActionsDataList) set->SetChangeableData(entry);
        // Spots raise this only once they are purchased. Select comes first, so a preview still
        // open on another spot is cancelled before this one begins.
        _connections += set->OnActionSetPressed.Subscribe([this, ref = Ref<ActionSet>(set)](ActionSetData*, ActionSetState*) {
            if (!ref) return;
            Select(ref.Get());
            ref->LoadPreviewOnClick(ref->Data());
            _index = ref->State().AppliedIndex;
            _previewing = true;
            Refresh();
        });
        _spots.emplace_back(set);
    }
    // DecorateAll walks _spots, so it has to follow the loop. Selecting the first spot afterwards
    // lets _index pick up the variant just applied to it.
    if (options.decorated || options.photo) DecorateAll();
    if (!_spots.empty()) Select(_spots.front().Get());
    Refresh();
    // Unscaled time keeps the wait at one real second whatever the game's time scale is.
    if (options.photo) _photoAt = Time::unscaledTime() + 1.0;
}

void HomeStageDebug::Select(ActionSet* spot) {
    // Cancel acts on _selected, so it must run before the new spot is stored. Selecting the same
    // spot again leaves its preview open.
    if (_previewing && _selected && _selected.Get() != spot) Cancel();
    _selected = Ref<ActionSet>(spot);
    // An applied index below 1 counts as variant 1, so confirming right after a selection applies
    // a real variant number.
    _index = spot ? std::max(1, spot->State().AppliedIndex) : 1;
    Refresh();
}

void HomeStageDebug::SelectNext() {
    if (_spots.empty()) return;
    std::size_t i = 0;
    for (; i < _spots.size(); ++i)
        if (_spots[i].Get() == _selected.Get()) break;
    // The remainder wraps the step: with 3 spots, index 2 leads to (2 + 1) % 3 = 0. The empty
    // check above also keeps the divisor from being 0.
    Select(_spots[(i + 1) % _spots.size()].Get());
}

void HomeStageDebug::Preview() {
    ActionSet* s = _selected.Get();
    if (!s) return;
    // A purchased spot previews as if its model had been pressed, with stars and light. One not
    // yet purchased shows its placeholder first, then its first preview with smoke. Both preview
    // the applied index, which _index then follows.
    if (s->State().IsPurchased) {
        s->LoadPreviewOnClick(s->Data());
    } else {
        s->ActionSelectedFromUi(s->Data());
        s->LoadPreviewFirstTime(s->Data());
    }
    _index = std::max(1, s->State().AppliedIndex);
    _previewing = true;
    Refresh();
}

void HomeStageDebug::ChangeTo(int variant) {
    ActionSet* s = _selected.Get();
    if (!s) return;
    // Opens a preview if none is running. Preview sets _index back to the applied variant, so the
    // new number is stored only after it.
    if (!_previewing) Preview();
    s->Change(s->Data(), variant);
    _index = variant;
    Refresh();
}

void HomeStageDebug::Confirm() {
    ActionSet* s = _selected.Get();
    if (!s) return;
    s->ActionReleased();
    // A SceneCleaner spot is finalized as 1 whatever number was tried; other spots take _index. No
    // open preview is needed, so Return on a newly selected spot applies its variant at once.
    s->FinalizeChange(s->Data(), s->Data() && s->Data()->DecorType == DecorType::SceneCleaner ? 1 : _index);
    _previewing = false;
    Refresh();
}

void HomeStageDebug::Cancel() {
    ActionSet* s = _selected.Get();
    if (!s) return;
    s->ActionReleased();
    // The spot takes the variant to go back to from its own state, which Preview and ChangeTo do
    // not write themselves, so nothing has to be saved when a preview opens.
    s->CancelChange(s->Data());
    _previewing = false;
    Refresh();
}

void HomeStageDebug::Reset() {
    ActionSet* s = _selected.Get();
    if (!s) return;
    // SetState replaces the whole state, so the name is carried over by hand. The luxury flag is
    // not, because SetState works it out from the spot's data.
    ActionSetState fresh;
    fresh.Name = s->ActionName();
    s->SetState(fresh);
    _previewing = false;
    _index = 1;
    Refresh();
}

void HomeStageDebug::DecorateAll() {
    int k = 0;
    for (auto& r : _spots) {
        ActionSet* s = r.Get();
        if (!s) continue;
        // Works on a copy so that the other fields survive. SetState shows the variant without the
        // effects and the telemetry record of FinalizeChange.
        ActionSetState st = s->State();
        st.IsPurchased = true;
        // k moves on only for spots that are not SceneCleaner, so with a cleaner second, four
        // spots get 1, 1, 2 and 3.
        st.AppliedIndex = s->Data() && s->Data()->DecorType == DecorType::SceneCleaner ? 1 : (k++ % 3) + 1;
        s->SetState(st);
    }
    Refresh();
}

std::string HomeStageDebug::StatusText() const {
    std::string t = stage.Title.value_or("?") + "  coins " + std::to_string(options.profile.coins) + "  gems " +
                    std::to_string(options.profile.gems) + "  coupons " + std::to_string(options.profile.coupons) +
                    "  level " + std::to_string(options.profile.level);
    if (ActionSet* s = _selected.Get()) {
        const ActionSetData* d = s->Data();
        // "variant" is the number being tried and "decorated" the one kept, so "variant 3
        // decorated 1  previewing" means that 3 is being tried over 1.
        t += "\n" + s->ActionName() + " (" + std::string(d ? NameOf(d->DecorType) : "") + ")  variant " +
             std::to_string(_index) + (s->State().IsPurchased ? "  decorated " + std::to_string(s->State().AppliedIndex) : "  not decorated") +
             (_previewing ? "  previewing" : "");
    }
    return t;
}

void HomeStageDebug::Refresh() {
    if (auto* label = status.Get()) label->SetText(StatusText());
}

void HomeStageDebug::Update() {
    if (_photoAt >= 0 && Time::unscaledTime() >= _photoAt) {
        // Cleared before Play, so the photo starts once and not again on the next frame.
        _photoAt = -1;
        if (auto* sequence = SceneObject::FindObjectOfType<FinalPhotoSequence>(true)) {
            // Subscribed before Play, so a sequence that ends at once is still logged.
            sequence->SequenceCompleted.Subscribe([] { Logger::Log::Info("Home", "room photo finished"); });
            sequence->Play();
        } else {
            Logger::Log::Warn("Home", "the room has no photo sequence");
        }
    }
    // The photo takes the screen: no spot work under it.
    if (FinalPhotoSequence::IsPhotoModeActive()) return;
    // A press on a panel button must not also pick the spot behind it.
    if (Input::GetMouseButtonDown(0) && !PointerOverUi::IsOverUi(Input::mousePosition())) {
        if (Camera* cam = Camera::main()) {
            if (auto hit = Physics::Raycast(ScreenPointToRay(*cam, Input::mousePosition()))) {
                if (auto* set = hit->collider->sceneObject().GetComponentInParent<ActionSet>(true)) {
                    // A purchased spot answers through OnActionSetPressed, which selects and
                    // previews it, so the ray leaves it alone. Skipping the selected spot keeps
                    // its tried variant number.
                    if (!set->State().IsPurchased && set != _selected.Get()) Select(set);
                }
            }
        }
    }
    if (Input::GetKeyDown(KeyCode::Tab)) SelectNext();
    if (Input::GetKeyDown(KeyCode::P)) Preview();
    if (Input::GetKeyDown(KeyCode::Digit1)) ChangeTo(1);
    if (Input::GetKeyDown(KeyCode::Digit2)) ChangeTo(2);
    if (Input::GetKeyDown(KeyCode::Digit3)) ChangeTo(3);
    if (Input::GetKeyDown(KeyCode::Return)) Confirm();
    if (Input::GetKeyDown(KeyCode::Escape)) Cancel();
    if (Input::GetKeyDown(KeyCode::R)) Reset();
}

// ---- the scene ----

namespace {

RectTransform& Node(SceneObject& parent, const std::string& name) { return EnsureRectTransform(parent.CreateChild(name)); }

void PanelButton(SceneObject& row, const std::string& text, std::function<void()> onClick) {
    RectTransform& rt = Node(row, text);
    auto& img = rt.sceneObject().AddComponent<UI::Image>();
    img.SetColor(Color::FromRGBA8(0x3A, 0x44, 0x7A, 230));
    auto& b = rt.sceneObject().AddComponent<Button>();
    b.onClick.Subscribe(std::move(onClick));
    RectTransform& lr = Node(rt.sceneObject(), "Text");
    lr.Stretch();
    auto& label = lr.sceneObject().AddComponent<TextLabel>();
    label.SetText(text);
    label.SetFontSize(24);
    label.SetColor(Color::White());
    label.SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
    // The caption takes no pointer hits, so a press lands on the button's own image.
    label.raycastTarget = false;
}

void BuildPanel(Scene& scene, HomeStageDebug& debug) {
    scene.CreateObject("EventSystem").AddComponent<EventSystem>();
    SceneObject& canvas = scene.CreateObject("DevPanel");
    canvas.AddComponent<Canvas>();
    auto& scaler = canvas.AddComponent<CanvasScaler>();
    scaler.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = {720, 1280};
    scaler.matchWidthOrHeight = 0;
    canvas.AddComponent<GraphicRaycaster>();

    RectTransform& panel = Node(canvas, "Panel");
    panel.SetAnchors({0, 0}, {1, 0});
    panel.SetPivot({0.5f, 0});
    panel.SetSizeDelta({0, 150});
    panel.SetAnchoredPosition({0, 0});
    panel.sceneObject().AddComponent<UI::Image>().SetColor(Color::FromRGBA8(0x14, 0x18, 0x30, 200));

    RectTransform& text = Node(panel.sceneObject(), "Status");
    text.SetAnchors({0, 1}, {1, 1});
    text.SetPivot({0.5f, 1});
    text.SetSizeDelta({-20, 70});
    text.SetAnchoredPosition({0, -4});
    auto& label = text.sceneObject().AddComponent<TextLabel>();
    label.SetFontSize(20);
    label.SetColor(Color::FromRGBA8(0xE8, 0xEA, 0xF6));
    label.SetAlignment(HorizontalAlign::Left, VerticalAlign::Middle);
    label.raycastTarget = false;
    debug.status = Ref<TextLabel>(&label);

    // The two rows share the panel's 150 units: the status text reaches from 4 to 74 below the
    // top, which is 76 above the bottom, and the buttons from 10 to 70 above the bottom, leaving a
    // gap of 6.
    RectTransform& row = Node(panel.sceneObject(), "Buttons");
    row.SetAnchors({0, 0}, {1, 0});
    row.SetPivot({0.5f, 0});
    row.SetSizeDelta({-20, 60});
    row.SetAnchoredPosition({0, 10});
    auto& layout = row.sceneObject().AddComponent<HorizontalLayoutGroup>();
    layout.spacing = 8;
    // The buttons keep a Ref instead of a plain pointer, so a press after the controller is gone
    // does nothing.
    Ref<HomeStageDebug> d(&debug);
    auto call = [d](void (HomeStageDebug::*fn)()) {
        return [d, fn] {
            if (d) (d.Get()->*fn)();
        };
    };
    PanelButton(row.sceneObject(), "Next", call(&HomeStageDebug::SelectNext));
    PanelButton(row.sceneObject(), "View", call(&HomeStageDebug::Preview));
    // k is captured by value, so each button keeps its own number.
    for (int k = 1; k <= 3; ++k)
        PanelButton(row.sceneObject(), std::to_string(k), [d, k] {
            if (d) d->ChangeTo(k);
        });
    PanelButton(row.sceneObject(), "OK", call(&HomeStageDebug::Confirm));
    PanelButton(row.sceneObject(), "Cancel", call(&HomeStageDebug::Cancel));
    PanelButton(row.sceneObject(), "Reset", call(&HomeStageDebug::Reset));
}

}  // namespace

bool RegisterHomeStageDebugScene(Engine& engine, const HomeStageDebugOptions& options, std::string* error) {
    auto stage = StageRecords::Find(options.room);
    // A stage record with an address decides which room is loaded; otherwise the option itself is
    // taken as the address.
    const std::string address = stage && stage->Address ? *stage->Address : options.room;
    // Loaded before anything is registered, so an unknown room returns false and leaves no scene
    // behind.
    auto file = StageSceneFile::Load(StageScenes::BuiltinFile(address), error);
    if (!file) {
        HomeLog::Error("--room " + options.room + ": " + (error ? *error : std::string("no such room")));
        return false;
    }
    StageScenes::RegisterBuiltins();
    // The builder can run after this function has returned, so it shares ownership of the loaded
    // file and takes its own copies of the data and options.
    auto doc = std::make_shared<StageSceneFile>(std::move(*file));
    Profile::StageData data = stage.value_or(Profile::StageData{});
    engine.scenes().RegisterScene(kHomeStageDebugScene, [doc, data, options](Scene& scene) {
        doc->Build();
        auto& debug = scene.CreateObject("HomeStageDebug").AddComponent<HomeStageDebug>();
        debug.stage = data;
        debug.options = options;
        BuildPanel(scene, debug);
        // The dialogue record is named after the stage title, so a room without a title plays
        // none.
        if (!options.dialogue.empty() && data.Title) RoomDialogue::Build(scene, *data.Title, options.dialogue);
    });
    return true;
}

}  // namespace Quillmoor::HomeDesign
