/*
 * Turns a label's digits into Persian ones and sets its shaping switches, again whenever its text
 * changes. Refresh does the work; the component calls it when enabled, and in LateUpdate compares
 * the label with the text it last left there. PrepareHierarchy does the same for a whole tree of
 * labels at once. A counter shared by the labels records the renders.
 */
#include "online/names/online_match3_rtl_label.h"

#include "online/names/online_text_elements.h"
#include "platform/scene/scene_object.h"
#include "platform/text/utf8.h"

namespace Quillmoor::Online {

namespace {
std::int64_t renders = 0;
}

std::int64_t OnlineMatch3RtlLabel::RenderCount() { return renders; }
void OnlineMatch3RtlLabel::ClearRenderCount() { renders = 0; }

// "<size=20>5" keeps the 20 and becomes "<size=20>۵". A "<" that is not closed keeps the rest of
// the text as it was.
std::string OnlineMatch3RtlLabel::PersianDigits(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    bool inTag = false;
    std::size_t offset = 0;
    while (offset < text.size()) {
        const auto cp = Platform::DecodeUtf8At(text, offset);
        if (cp.value == U'<') inTag = true;
        if (!inTag && cp.value >= U'0' && cp.value <= U'9')
            Platform::AppendUtf8(out, 0x06F0 + (cp.value - U'0'));
        else if (!inTag && cp.value >= 0x0660 && cp.value <= 0x0669)
            Platform::AppendUtf8(out, 0x06F0 + (cp.value - 0x0660));
        else
            out.append(text.substr(offset, cp.length));  // the bytes as they were, malformed ones too
        if (cp.value == U'>') inTag = false;
        offset += cp.length;
    }
    return out;
}

// IsLetter is needed beside the ranges: they also hold digits and punctuation, which alone should
// not force shaping.
bool OnlineMatch3RtlLabel::ContainsRtlLetters(std::string_view text) {
    std::size_t offset = 0;
    while (offset < text.size()) {
        const auto cp = Platform::DecodeUtf8At(text, offset);
        offset += cp.length;
        const char32_t c = cp.value;
        const bool arabicBlock = (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) ||
                                 (c >= 0xFB50 && c <= 0xFEFF);
        if (arabicBlock && TextElements::IsLetter(c)) return true;
    }
    return false;
}

OnlineMatch3RtlLabel* OnlineMatch3RtlLabel::SwitchesOf(Platform::UI::TextLabel* label) {
    return label ? label->sceneObject().GetComponent<OnlineMatch3RtlLabel>() : nullptr;
}

void OnlineMatch3RtlLabel::Refresh(Platform::UI::TextLabel* label) {
    if (!label) return;
    std::string converted = PersianDigits(label->text());
    if (converted != label->text()) label->SetText(std::move(converted));
    // A label without the component is still converted and redrawn; it just has no switches to
    // set.
    if (auto* switches = SwitchesOf(label)) {
        switches->persianShaping = true;
        switches->fixTags = true;
        switches->preserveNumbers = true;
        switches->forceShaping = ContainsRtlLetters(label->text());
    }
    label->SetVerticesDirty();
    ++renders;
}

void OnlineMatch3RtlLabel::RefreshNow() {
    auto* target = label.Get();
    if (!target) return;
    Refresh(target);
    // Stores the text after conversion; keeping the unconverted digits would make CheckForChange
    // see a difference each frame.
    lastOriginalText = target->text();
}

void OnlineMatch3RtlLabel::OnEnable() {
    label = GetComponent<Platform::UI::TextLabel>();
    RefreshNow();
}

void OnlineMatch3RtlLabel::CheckForChange() {
    auto* target = label.Get();
    if (target && target->text() != lastOriginalText) RefreshNow();
}

void OnlineMatch3RtlLabel::LateUpdate() { CheckForChange(); }

void OnlineMatch3RtlLabel::PrepareHierarchy(Platform::SceneObject& root) {
    for (auto* label : root.GetComponentsInChildren<Platform::UI::TextLabel>(true)) {
        auto& object = label->sceneObject();
        // A label that already has the component keeps it, so a second call adds no duplicate.
        if (!object.GetComponent<OnlineMatch3RtlLabel>()) object.AddComponent<OnlineMatch3RtlLabel>();
        Refresh(label);
    }
}

}  // namespace Quillmoor::Online
