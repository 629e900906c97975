/*
 * Shows the update notice and turns the server's download sources into buttons that open a store.
 * Bind attaches to the hub's storage as soon as a hub exists, with Update trying again until it
 * does, and both the event and an already pending result lead to HandleAppUpdateRequired. That
 * fills in the note, sets up the close button and calls BuildStoreButtons, which makes one button
 * per usable source or falls back to a single fixed button. BuildInScene creates the whole object
 * tree in code and wires the references the other methods read.
 */
#include "server/app_update/preload_update_prompt.h"

#include <cctype>

#include "core/logging/game_log.h"
#include "platform/device/device.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"
#include "server/hub/game_server_config.h"
#include "server/hub/nakama_controller.h"
#include "server/hub/nakama_controller_host.h"
#include "server/app_update/update_prompt_layout.h"

namespace Quillmoor::Nakama::AppUpdate {

using namespace Platform;
using namespace Platform::UI;
using Brassloft::Kettlerun::AppUpdate::UpdateResult;

namespace {

// A bound host that is still alive wins; otherwise the single instance is used, which may be null,
// so callers must check.
NakamaController* HubOf(const Ref<NakamaControllerHost>& bound) {
    if (NakamaControllerHost* host = bound.Get()) return &host->Hub();
    return NakamaController::Instance();
}

// Only the text is lowered, so the prefix must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// The link is checked again at the moment of the press, so no handler can open one that fails the
// rule.
void OpenStoreUrl(const std::string& url) {
    if (!PreloadUpdatePrompt::IsAllowedStoreUrl(url)) return;
    Device::Current().OpenUrl(url);
}

}  // namespace

bool PreloadUpdatePrompt::IsAllowedStoreUrl(std::string_view url) {
    const std::string u = Config::TrimText(url);
    // A link with surrounding blanks is refused, not trimmed, so the text that was checked is
    // exactly the text that is opened.
    if (u.empty() || u.size() != url.size()) return false;
    for (unsigned char c : u)
        if (c <= 0x20 || c == 0x7f) return false;
    // The scheme alone is 8 characters long, so at least one more must follow it.
    if (StartsWithNoCase(u, "https://")) return u.size() > 8;
    return StartsWithNoCase(u, "bazaar://") || StartsWithNoCase(u, "myket://");
}

void PreloadUpdatePrompt::OnEnable() {
    Bind();
}

void PreloadUpdatePrompt::Update() {
    // Tries again each frame while there is no connection, and stops once Bind has subscribed.
    if (!subscription_.Connected()) Bind();
}

void PreloadUpdatePrompt::Bind() {
    NakamaController* hub = HubOf(nakamaController);
    if (!hub || hub->IsDestroyed()) return;
    // Subscribes before looking at the pending result, so a notice that came before the hub was
    // bound is picked up by the check below and later ones by the event. The handler holds a bare
    // this; OnDisable drops the connection.
    subscription_ =
        hub->Storage().OnAppUpdateRequired.Subscribe([this](const UpdateResult& r) { HandleAppUpdateRequired(r); });
    if (hub->Storage().PendingUpdate()) HandleAppUpdateRequired(*hub->Storage().PendingUpdate());
}

void PreloadUpdatePrompt::OnDisable() {
    subscription_.Disconnect();
}

void PreloadUpdatePrompt::HandleAppUpdateRequired(const UpdateResult& result) {
    SceneObject* panel = panelRoot.Get();
    if (!panel) return;
    panel->SetActive(true);
    if (TextLabel* note = releaseNoteText.Get()) {
        // Switched off before the server's text is set, so markup in a note shows as plain
        // characters.
        note->SetRichText(false);
        note->SetText(result.latestRelease.releaseNote.value_or(""));
    }
    if (Button* close = closeButton.Get()) {
        close->sceneObject().SetActive(!result.isForceUpdate);
        // This method can run once per notice, so old handlers are cleared first or they would
        // pile up. The new one holds a Ref and does nothing if the prompt is gone.
        close->onClick.Clear();
        close->onClick.Subscribe([self = Ref<PreloadUpdatePrompt>(this)] {
            if (self) self->ClosePanel();
        });
    }
    BuildStoreButtons(result);
}

void PreloadUpdatePrompt::ClearStoreButtonChildren() {
    SceneObject* parent = storeButtonsParent.Get();
    if (!parent) return;
    // Walks from the last child to the first, so a removal cannot shift the children still to be
    // visited.
    for (std::size_t i = parent->childCount(); i-- > 0;) {
        SceneObject& child = parent->GetChild(i);
        if (&child == storeLinkButtonTemplate.Get()) continue;  // a template kept inside the container stays
        // Hidden before Destroy, so the old button is out of sight from here on, whenever the
        // removal itself takes place.
        child.SetActive(false);
        Destroy(child);
    }
}

void PreloadUpdatePrompt::BuildStoreButtons(const UpdateResult& result) {
    const auto& sources = result.latestRelease.downloadUrls;
    if (sources.empty()) return;
    ClearStoreButtonChildren();
    SceneObject* parent = storeButtonsParent.Get();
    SceneObject* templ = storeLinkButtonTemplate.Get();
    // The list needs both the container and the template; if either is missing, the code below
    // uses the single button with the first source.
    if (parent && templ) {
        for (const auto& source : sources) {
            if (Config::TrimText(source.url).empty() || !IsAllowedStoreUrl(source.url)) continue;
            SceneObject& copy = Instantiate(*templ, parent);
            copy.SetName("StoreButton");
            // The template is kept inactive, so its copy has to be switched on.
            copy.SetActive(true);
            if (auto* label = copy.GetComponentInChildren<TextLabel>(true)) {
                label->SetRichText(false);
                // A source without a name shows its link here, while the single button falls back
                // to a fixed label.
                label->SetText(Config::TrimText(source.sourceName).empty() ? source.url : source.sourceName);
            }
            if (auto* button = copy.GetComponentInChildren<Button>(true)) {
                button->onClick.Clear();
                // The link is copied into the handler because the result is only borrowed for this
                // call and the press comes later.
                button->onClick.Subscribe([url = source.url] { OpenStoreUrl(url); });
            }
        }
        if (Button* single = singleStoreButton.Get()) single->sceneObject().SetActive(false);
        return;
    }
    Button* single = singleStoreButton.Get();
    if (!single) return;
    single->sceneObject().SetActive(true);
    const auto& first = sources.front();
    if (TextLabel* label = singleStoreButtonLabel.Get()) {
        label->SetRichText(false);
        label->SetText(Config::TrimText(first.sourceName).empty() ? std::string(DefaultStoreButtonLabel)
                                                                  : first.sourceName);
    }
    // Cleared before the link is checked, so the link of an earlier notice cannot stay attached.
    single->onClick.Clear();
    if (!Config::TrimText(first.url).empty() && IsAllowedStoreUrl(first.url))
        single->onClick.Subscribe([url = first.url] { OpenStoreUrl(url); });
}

void PreloadUpdatePrompt::ClosePanel() {
    // Hides the panel but keeps the subscription, so a later notice opens it again.
    if (SceneObject* panel = panelRoot.Get()) panel->SetActive(false);
}

PreloadUpdatePrompt& PreloadUpdatePrompt::BuildInScene(Scene& scene) {
    using namespace UpdatePromptLayout;
    SceneObject& root = scene.CreateObject("PreloadUpdatePrompt");
    EnsureRectTransform(root);
    AddCanvas(root, 100);

    RectTransform& panel = AddPanel(root, {0.08f, 0.05f, 0.12f, 0.78f});
    RectTransform& card = AddCard(panel, {600, 760}, {0.36f, 0.2f, 0.42f, 1});
    SceneObject& cardObject = card.sceneObject();

    AddStretchedServerText(AddTopStrip(cardObject, "Title", {-40, 90}, -24).sceneObject(), 40).SetText("به‌روزرسانی");
    TextLabel& noteText = AddStretchedServerText(AddTopStrip(cardObject, "ReleaseNote", {-60, 220}, -124).sceneObject(), 28);

    RectTransform& buttons = AddBottomCentred(cardObject, "StoreButtons", {420, 300}, {0, 150});
    auto& layout = buttons.sceneObject().AddComponent<VerticalLayoutGroup>();
    // Three buttons of 84 with two gaps of 18 take 288 of the container's 300 units.
    layout.spacing = 18;
    layout.childForceExpandHeight = false;
    layout.childAlignment = TextAnchor::UpperCenter;

    // The template lives outside the container, hidden.
    RectTransform& templ = EnsureRectTransform(cardObject.CreateChild("StoreButtonTemplate"));
    templ.SetSizeDelta({420, 84});
    templ.sceneObject().AddComponent<UI::Image>().SetColor({0.2f, 0.58f, 0.36f, 1});
    templ.sceneObject().AddComponent<Button>();
    // Row height comes from here, since the layout group does not stretch its children to fill the
    // height.
    templ.sceneObject().AddComponent<LayoutElement>().SetPreferredHeight(84);
    AddStretchedServerText(templ.sceneObject(), 30);
    templ.sceneObject().SetActive(false);

    // Sits at the same offset as the button container, which works because BuildStoreButtons shows
    // one or the other.
    LabelledButton single =
        AddBottomButton(cardObject, "SingleStoreButton", {420, 84}, {0, 150}, {0.2f, 0.58f, 0.36f, 1}, 30);
    single.button.sceneObject().SetActive(false);

    // Spans 40 to 112 units above the card's bottom edge, clear of the store buttons that start at
    // 150.
    LabelledButton close = AddBottomButton(cardObject, "CloseButton", {260, 72}, {0, 40}, {0.55f, 0.3f, 0.3f, 1}, 28);
    close.label.SetText("بعداً");

    // Only the panel is hidden, not the root: the prompt component sits on the root and must stay
    // active to go on binding and listening.
    panel.sceneObject().SetActive(false);

    auto& prompt = root.AddComponent<PreloadUpdatePrompt>();
    // The hub reference is left empty, so HubOf uses the single instance.
    prompt.panelRoot = &panel.sceneObject();
    prompt.releaseNoteText = &noteText;
    prompt.closeButton = &close.button;
    prompt.storeButtonsParent = &buttons.sceneObject();
    prompt.storeLinkButtonTemplate = &templ.sceneObject();
    prompt.singleStoreButton = &single.button;
    prompt.singleStoreButtonLabel = &single.label;
    return prompt;
}

}  // namespace Quillmoor::Nakama::AppUpdate
