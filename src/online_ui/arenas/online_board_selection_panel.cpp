/*
 * Lets the player pick an arena, or answer an invitation to one, and delivers the answer as the
 * result of a task: a board id, 0 for a declined invitation, or none when the panel is left.
 * ShowAsync creates the panel, Build wires its buttons, and PopulateAsync loads the catalogue for
 * FillCards, which clones one card per board and starts a picture load for it. Clicks go through
 * Select, which stores the id that Confirm later sends. The panel can disappear during a load, so
 * the coroutines hold a Ref to it and check both that and the closed flag after waiting.
 */
#include "online_ui/arenas/online_board_selection_panel.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "core/content/asset_loader.h"
#include "online/names/online_match3_rtl_label.h"
#include "online/names/online_plain_text.h"
#include "online/online_log.h"
#include "online_ui/arenas/online_arena_texts.h"
#include "platform/render/sprite.h"
#include "platform/scene/prototypes.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"

namespace Quillmoor::OnlineUi {

using namespace Platform;
using Online::OnlineMatch3RtlLabel;
using Online::OnlinePlainText::Guard;

namespace {

// Tint of the preview area before a picture has arrived and after a load that brought none.
constexpr Color kMissingPicture{0.30f, 0.30f, 0.35f, 1};

// The game's content loader, one per panel: releasing it lets go of exactly this panel's pictures.
class ContentPictureLoader : public IOnlineArenaPictureLoader {
public:
    Task<std::shared_ptr<UI::UiSprite>> Load(std::string key) override { return LoadCore(loader_, std::move(key)); }
    void ReleaseAll() override { loader_->ReleaseAll(); }

private:
    // Static, with the loader passed by value: the coroutine keeps its own share of the loader and
    // does not depend on the ContentPictureLoader that started it.
    static Task<std::shared_ptr<UI::UiSprite>> LoadCore(std::shared_ptr<Core::AssetStreaming::AssetLoader> loader,
                                                         std::string key) {
        auto load = loader->LoadAsset<Sprite>(std::move(key));
        co_await Core::AssetStreaming::Settled{load};
        // A load that did not succeed becomes a null picture here, so the card shows its
        // missing-picture note and no exception travels on.
        if (!load.IsCompletedSuccessfully()) {
            (void)load.Exception();
            co_return nullptr;
        }
        auto sprite = load.Result();
        co_return sprite ? UI::UiSprite::FromSprite(*sprite) : nullptr;
    }
    std::shared_ptr<Core::AssetStreaming::AssetLoader> loader_ = std::make_shared<Core::AssetStreaming::AssetLoader>();
};

// One replaceable factory for all panels. While it is empty, ShowAsync makes a
// ContentPictureLoader.
std::function<std::shared_ptr<IOnlineArenaPictureLoader>()>& Factory() {
    static std::function<std::shared_ptr<IOnlineArenaPictureLoader>()> factory;
    return factory;
}

UI::RectTransform& Rect(SceneObject& o, Vector2 size, Vector2 position = {}) {
    auto& rt = UI::EnsureRectTransform(o);
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(position);
    return rt;
}

UI::TextLabel& Label(SceneObject& o, float size, Color color) {
    auto& label = o.AddComponent<UI::TextLabel>();
    label.SetFontSize(size);
    label.SetColor(color);
    label.SetAlignment(UI::HorizontalAlign::Center, UI::VerticalAlign::Middle);
    // Labels lie over buttons and cards, so they must not catch the clicks meant for those.
    label.raycastTarget = false;
    return label;
}

// Makes a 300 by 84 button with its label stretched over it. Pass captionLabel when the text is to
// be set later, as Build does for Confirm.
UI::Button& CaptionedButton(SceneObject& parent, const std::string& name, std::string caption, Vector2 position,
                            Color color, UI::TextLabel** captionLabel = nullptr) {
    auto& o = parent.CreateChild(name);
    Rect(o, {300, 84}, position);
    auto& image = o.AddComponent<UI::Image>();
    image.SetSprite(UI::UiSprite::White());
    image.SetColor(color);
    auto& button = o.AddComponent<UI::Button>();
    button.SetTargetGraphic(&image);
    auto& text = o.CreateChild("Label");
    Rect(text, {300, 84}).Stretch();
    auto& label = Label(text, 30, Color::White());
    label.SetText(std::move(caption));
    if (captionLabel) *captionLabel = &label;
    return button;
}

// Builds the hierarchy that later code relies on by name: FillCards looks up the card's "Title"
// and "Preview" children, so renaming them here would leave cards without text or picture.
void BuildPrototype(SceneObject& root) {
    Rect(root, {720, 1280}).Stretch();
    auto& canvas = root.AddComponent<UI::Canvas>();
    canvas.SetOverrideSorting(true);
    canvas.SetSortingOrder(600);
    root.AddComponent<UI::GraphicRaycaster>();
    auto& shade = root.AddComponent<UI::Image>();
    shade.SetSprite(UI::UiSprite::White());
    shade.SetColor({0.05f, 0.07f, 0.12f, 0.92f});
    auto& panel = root.AddComponent<OnlineBoardSelectionPanel>();

    auto& status = root.CreateChild("Status");
    Rect(status, {660, 90}, {0, 560});
    panel.status = &Label(status, 30, Color::White());

    auto& content = root.CreateChild("Content");
    Rect(content, {680, 900}, {0, 40});
    auto& grid = content.AddComponent<UI::GridLayoutGroup>();
    // Two columns take 2 * 330 + 16 = 676 of the 680 units of width; four rows take 4 * 210 + 3 *
    // 14 = 882 of the 900 units of height.
    grid.cellSize = {330, 210};
    grid.spacing = {16, 14};
    grid.startCorner = UI::GridLayoutGroup::Corner::UpperRight;  // right to left, as the titles read
    grid.constraint = UI::GridLayoutGroup::Constraint::FixedColumnCount;
    grid.constraintCount = 2;
    panel.content = &content;

    auto& card = root.CreateChild("CardTemplate");
    Rect(card, {330, 210});
    auto& cardImage = card.AddComponent<UI::Image>();
    cardImage.SetSprite(UI::UiSprite::White());
    cardImage.SetColor({0.20f, 0.23f, 0.32f, 1});
    auto& cardButton = card.AddComponent<UI::Button>();
    cardButton.SetTargetGraphic(&cardImage);
    auto& preview = card.CreateChild("Preview");
    Rect(preview, {310, 130}, {0, 30});
    auto& previewImage = preview.AddComponent<UI::Image>();
    previewImage.SetSprite(UI::UiSprite::White());
    previewImage.SetColor(kMissingPicture);
    previewImage.raycastTarget = false;
    auto& loading = preview.CreateChild("Loading");
    Rect(loading, {310, 130}).Stretch();
    // Left without text here; PreviewAsync writes the loading and missing notes into the preview's
    // label.
    Label(loading, 20, {0.85f, 0.87f, 0.92f, 1});
    auto& title = card.CreateChild("Title");
    Rect(title, {320, 70}, {0, -66});
    auto& titleLabel = Label(title, 18, Color::White());
    titleLabel.SetAutoSize(true);
    titleLabel.SetAutoSizeRange(12, 20);
    panel.cardTemplate = &cardButton;

    UI::TextLabel* confirmLabel = nullptr;
    // The caption stays empty because it depends on whether there is an invitation, which Build
    // knows.
    panel.confirm = &CaptionedButton(root, "Confirm", "", {160, -540}, {0.12f, 0.55f, 0.36f, 1}, &confirmLabel);
    panel.confirmLabel = confirmLabel;
    panel.back = &CaptionedButton(root, "Back", "بازگشت", {-160, -540}, {0.35f, 0.38f, 0.45f, 1});
    // Sits 100 units above Back in the same column, which leaves a gap of 16 between the two
    // 84-unit buttons.
    panel.decline = &CaptionedButton(root, "Decline", "رد دعوت", {-160, -440}, {0.70f, 0.25f, 0.25f, 1});
}

// A missing key or a value of another type gives an empty string, so one malformed catalogue entry
// does not stop the other cards.
std::string BoardText(const Json& board, const char* key) {
    auto it = board.find(key);
    return it != board.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Gives 0 for a missing key or a non-integer value; a number sent as text, such as "7", also
// counts as 0.
std::int64_t BoardInt(const Json& board, const char* key) {
    auto it = board.find(key);
    return it != board.end() && it->is_number_integer() ? it->get<std::int64_t>() : 0;
}

}  // namespace

void OnlineBoardSelectionPanel::RegisterPrototype() { Prototypes::Register(std::string(PrototypeName), BuildPrototype); }

void OnlineBoardSelectionPanel::UsePictureLoaderFactory(std::function<std::shared_ptr<IOnlineArenaPictureLoader>()> factory) {
    Factory() = std::move(factory);
}

void OnlineBoardSelectionPanel::ResetStatics() { Factory() = nullptr; }

// Needs a registered prototype. This is a plain function, not a coroutine, so both logic errors
// reach the caller at the call itself and not through the task. An invitation switches the panel
// to its accept or decline form.
Task<std::optional<std::int32_t>> OnlineBoardSelectionPanel::ShowAsync(SceneObject& parent, UI::TextLabel* font,
                                                                       std::optional<Json> invitation) {
    if (!Prototypes::Has(PrototypeName))
        throw std::logic_error("The challenge panel asset is missing: " + std::string(PrototypeName));
    auto& object = Instantiate(PrototypeName, &parent);
    object.SetParent(&parent, false);
    object.SetLayer(parent.layer());
    auto* panel = object.GetComponent<OnlineBoardSelectionPanel>();
    if (!panel) throw std::logic_error("The challenge panel asset is missing: " + std::string(PrototypeName));
    // The completion must be set before Build, which connects the buttons that resolve it.
    panel->completion = TaskCompletionSource<std::optional<std::int32_t>>();
    panel->font = font;
    panel->assets = Factory() ? Factory()() : std::make_shared<ContentPictureLoader>();
    panel->Build(invitation);
    return panel->completion.GetTask();
}

void OnlineBoardSelectionPanel::Build(const std::optional<Json>& invitation) {
    if (auto* card = cardTemplate.Get()) {
        // The template's colour is remembered so that Select can give it back to a card that loses
        // the selection.
        if (auto* image = card->GetComponent<UI::Image>()) cardColor = image->color();
        // The template itself stays hidden; FillCards activates each clone.
        card->sceneObject().SetActive(false);
    }
    SetStatus(std::string(ArenaTexts::Loading));
    if (auto* label = confirmLabel.Get()) label->SetText(std::string(invitation ? ArenaTexts::Accept : ArenaTexts::SendInvite));
    // Confirm stays disabled until Select has stored a board id, so a click on it has a choice to
    // send.
    if (auto* button = confirm.Get()) button->SetInteractable(false);

    // The handlers capture a Ref, so a click that is delivered after the panel is gone finds null
    // and does nothing.
    Ref<OnlineBoardSelectionPanel> self(this);
    if (auto* button = confirm.Get())
        connections.emplace_back(button->onClick.Subscribe([self] {
            if (auto* p = self.Get()) p->Complete(p->selected);
        }));
    if (auto* button = back.Get())
        connections.emplace_back(button->onClick.Subscribe([self] {
            if (auto* p = self.Get()) p->Complete(std::nullopt);
        }));
    if (auto* button = decline.Get()) {
        connections.emplace_back(button->onClick.Subscribe([self] {
            // Zero means declined, which the caller can tell apart from none, the result of Back.
            if (auto* p = self.Get()) p->Complete(0);
        }));
        // Only an invitation can be declined, so the button is hidden when the player is the one
        // inviting.
        button->sceneObject().SetActive(invitation.has_value());
    }
    OnlineMatch3RtlLabel::PrepareHierarchy(sceneObject());
    // Nobody awaits this task, so PopulateAsync has to report failures itself, through the log and
    // the status line.
    auto populate = PopulateAsync(self, invitation);
    (void)populate;
}

std::string OnlineBoardSelectionPanel::FriendName() const {
    // The label handed to ShowAsync as the font also supplies the friend's name: its current text
    // is read on each call and passed through Guard.
    if (auto* label = font.Get()) return Guard(label->text());
    return std::string(ArenaTexts::YourFriend);
}

void OnlineBoardSelectionPanel::SetStatus(const std::string& text) {
    if (auto* label = status.Get()) {
        label->SetText(text);
        OnlineMatch3RtlLabel::Refresh(label);
    }
}

// The invitation is taken by value, because the coroutine can outlive the reference that Build
// received.
Task<void> OnlineBoardSelectionPanel::PopulateAsync(Ref<OnlineBoardSelectionPanel> self, std::optional<Json> invitation) {
    std::optional<Json> document;
    {
        auto load = OnlineVisualBoardCatalog::LoadAsync(true);
        try {
            document = co_await load;
        } catch (const std::exception& e) {
            Online::OnlineLog::Warn(std::string("arena catalogue failed: ") + e.what());
            // A thrown error ends up as an empty document, so it shares the failure path below
            // with a load that returned nothing.
            document.reset();
        }
    }
    // The wait may have outlasted the panel; nothing of it may be touched before this check.
    auto* panel = self.Get();
    if (!panel || panel->closed) co_return;
    if (!document) {
        panel->SetStatus(std::string(ArenaTexts::PanelFailed));
        co_return;
    }
    try {
        panel->FillCards(*document, invitation);
    } catch (const std::exception& e) {
        Online::OnlineLog::Warn(std::string("arena cards failed: ") + e.what());
        // The panel is looked up again through the Ref, and a closed one keeps its status
        // unchanged.
        if (auto* p = self.Get(); p && !p->closed) p->SetStatus(std::string(ArenaTexts::PanelFailed));
    }
}

// Without an invitation every board object gets a card, and the disabled ones cannot be clicked.
// With an invitation only the card of the invited board is made; if enabled it is selected at
// once, and it never reacts to clicks, so the choice cannot change.
void OnlineBoardSelectionPanel::FillCards(const Json& document, const std::optional<Json>& invitation) {
    const bool incoming = invitation.has_value();
    std::string friendName = FriendName();
    SetStatus(incoming ? std::string(ArenaTexts::InviteFrom) + friendName : std::string(ArenaTexts::ChooseArena));

    std::vector<const Json*> boards;
    if (auto it = document.find("boards"); it != document.end() && it->is_array())
        for (const auto& board : *it)
            if (board.is_object()) boards.push_back(&board);
    // Boards with equal display numbers keep their catalogue order. A missing number counts as 0:
    // entries with 3, none and 1 come out as none, 1, 3.
    std::stable_sort(boards.begin(), boards.end(), [](const Json* a, const Json* b) {
        return BoardInt(*a, "displayNumber") < BoardInt(*b, "displayNumber");
    });
    const std::int64_t invitedId = incoming && invitation->is_object() ? BoardInt(*invitation, "boardId") : 0;

    auto* templ = cardTemplate.Get();
    auto* parent = content.Get();
    if (!templ || !parent) throw std::logic_error("the panel has no card template");
    int open = 0;
    for (const Json* board : boards) {
        const auto boardId = static_cast<std::int32_t>(BoardInt(*board, "boardId"));
        if (incoming && boardId != invitedId) continue;
        auto it = board->find("enabled");
        const bool enabled = it != board->end() && it->is_boolean() && it->get<bool>();
        // Adds 1 for an enabled board and 0 otherwise. Boards skipped by the invitation filter
        // above are not counted, so zero also covers an invited board that is absent.
        open += enabled;

        auto& cardObject = Instantiate(templ->sceneObject(), parent, false);
        cardObject.SetName("Card" + std::to_string(boardId));
        cardObject.SetActive(true);
        auto* card = cardObject.GetComponent<UI::Button>();
        if (!card) continue;
        cards.emplace_back(card);

        const std::string name = Guard(BoardText(*board, "name"));
        std::string title = name + "\n" + Guard(BoardText(*board, "description"));
        if (!enabled) title += "\n" + std::string(ArenaTexts::ClosedNote);
        if (auto* titleObject = cardObject.FindChild("Title"))
            if (auto* label = titleObject->GetComponent<UI::TextLabel>()) {
                label->SetText(title);
                OnlineMatch3RtlLabel::Refresh(label);
            }
        OnlineMatch3RtlLabel::PrepareHierarchy(cardObject);

        card->SetInteractable(enabled && !incoming);
        Ref<OnlineBoardSelectionPanel> self(this);
        Ref<UI::Button> cardRef(card);
        // The id and name are copied into the handler because it runs long after this loop has
        // ended.
        connections.emplace_back(card->onClick.Subscribe([self, cardRef, boardId, name, incoming] {
            auto* p = self.Get();
            auto* c = cardRef.Get();
            if (p && c && !p->closed) p->Select(*c, boardId, name, incoming);
        }));
        // This enables Confirm and replaces the opening status with one that also names the arena.
        if (enabled && incoming) Select(*card, boardId, name, incoming);

        Ref<UI::Image> preview;
        if (auto* previewObject = cardObject.FindChild("Preview")) preview = previewObject->GetComponent<UI::Image>();
        // Each picture loads on its own, so a slow or failed one affects just its card. The task
        // is given its own share of the loader.
        auto previewTask = PreviewAsync(self, assets, preview, BoardText(*board, "background"));
        (void)previewTask;
    }
    // Comes after the loop so that it overrides the status set at the start when there is nothing
    // to play.
    if (open == 0) SetStatus(std::string(incoming ? ArenaTexts::InvitedArenaGone : ArenaTexts::NoEnabledBoards));
}

void OnlineBoardSelectionPanel::Select(UI::Button& card, std::int32_t boardId, const std::string& name, bool incoming) {
    // The old highlight is cleared before the new one is set. In this order a second click on the
    // same card leaves it highlighted; the other way round it would lose its colour.
    if (auto* previous = selectedCard.Get()) previous->SetColor(cardColor);
    auto* image = card.GetComponent<UI::Image>();
    if (image) image->SetColor(selectedColor);
    selectedCard = image;
    selected = boardId;
    if (auto* button = confirm.Get()) button->SetInteractable(true);
    SetStatus(incoming ? std::string(ArenaTexts::InviteFrom) + FriendName() + std::string(ArenaTexts::Dash) + name
                       : std::string(ArenaTexts::YourChoice) + name);
}

// Loads one card's picture and shows progress in the first label under the preview that carries an
// OnlineMatch3RtlLabel. Without such a label the picture is still loaded and shown. A null loader,
// a failed load and an empty result all end in the missing-picture note.
Task<void> OnlineBoardSelectionPanel::PreviewAsync(Ref<OnlineBoardSelectionPanel> self,
                                                   std::shared_ptr<IOnlineArenaPictureLoader> assets,
                                                   Ref<UI::Image> image, std::string key) {
    Ref<UI::TextLabel> note;
    if (auto* target = image.Get())
        for (auto* label : target->sceneObject().GetComponentsInChildren<UI::TextLabel>(true))
            if (label->sceneObject().GetComponent<OnlineMatch3RtlLabel>()) {
                note = label;
                break;
            }
    if (auto* label = note.Get()) label->SetText(std::string(ArenaTexts::PictureLoading));
    std::shared_ptr<UI::UiSprite> picture;
    if (assets) {
        auto load = assets->Load(std::move(key));
        try {
            picture = co_await load;
        } catch (const std::exception& e) {
            Online::OnlineLog::Warn(std::string("arena picture failed: ") + e.what());
            picture.reset();
        }
    }
    // The loader parameter is this coroutine's own share, so it can be used here even when the
    // panel no longer exists.
    auto* panel = self.Get();
    if (!panel || panel->closed) {
        // What arrived after the panel went away is let go at once.
        if (assets) assets->ReleaseAll();
        co_return;
    }
    // The image has a check of its own, since a card can be gone while the panel is still open.
    if (auto* target = image.Get()) {
        if (picture) target->SetSprite(picture);
        // White leaves the picture's own colours unchanged; without a picture the template's plain
        // sprite gets the grey tint.
        target->SetColor(picture ? Color::White() : kMissingPicture);
        if (auto* label = note.Get()) label->SetText(picture ? std::string() : std::string(ArenaTexts::PictureMissing));
    }
}

// Takes the first answer only. The flag is raised before the result is set and the object
// destroyed, so a further Complete or OnDisable triggered by either returns at once.
void OnlineBoardSelectionPanel::Complete(std::optional<std::int32_t> value) {
    if (closed) return;
    closed = true;
    completion.TrySetResult(value);
    Destroy(sceneObject());
}

// Closing here also stops pending loads from touching the panel. No method here lowers the flag
// again, so a panel that was hidden once stays closed even if it is re-enabled.
void OnlineBoardSelectionPanel::OnDisable() {
    // Hidden before it completed: the caller gets none rather than waiting for ever.
    if (closed) return;
    closed = true;
    completion.TrySetResult(std::nullopt);
}

// Does not return early on closed, because the pictures must be released after a normal Complete
// too. TrySetResult leaves a result that was already delivered as it is.
void OnlineBoardSelectionPanel::OnDestroy() {
    closed = true;
    completion.TrySetResult(std::nullopt);
    if (assets) assets->ReleaseAll();
}

}  // namespace Quillmoor::OnlineUi
