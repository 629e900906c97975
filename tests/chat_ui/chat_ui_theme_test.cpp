// The chat palette and sprite records with their fallbacks, the body font, and the label, button,
// tab, row, input, avatar, dot and badge styles.

#include "chat_ui/layout/chat_ui_inspector_layout.h"
#include "chat_ui/theme/chat_ui_colors.h"
#include "chat_ui/theme/chat_ui_theme.h"
#include "chat_ui_fixture.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text_label.h"

namespace Quillmoor::ChatUiTests {
namespace {

using Chat::Presentation::ChatUiColors;
using Chat::Presentation::ChatUiInspectorLayout;
using Chat::Presentation::ChatUiTheme;
using Platform::Color;
using Platform::SceneObject;
namespace UI = Platform::UI;

// The whole message is kept in one constant so that the test counts this warning and no other. Its
// text has to match the production message exactly, arrows included.
constexpr const char* kMissingColors =
    "[Chat] ChatUiColors asset not found at Resources/Ui/Theme/ChatUiColors. Using built-in defaults. Create one "
    "via Quillmoor \u2192 Chat \u2192 Create UI Colors Asset.";

// No record is loaded in a shared set-up, because several tests check what happens without one.
// Each test picks its own records, and a test that relies on palette colours without expecting
// warnings must load the palette itself.
class ChatThemeTest : public ChatUiFixture {
protected:
    UI::Image& ImageOn(const std::string& name, SceneObject* parent = nullptr) {
        return Ui(name, parent).AddComponent<UI::Image>();
    }
    UI::TextLabel& LabelOn(const std::string& name, SceneObject* parent = nullptr) {
        return Ui(name, parent).AddComponent<UI::TextLabel>();
    }
};

// A missing palette is not remembered as such: three reads give three warnings, the repeated
// colour included. The answers still come from the built-in defaults, so styling goes on without
// the record.
TEST_F(ChatThemeTest, WithoutThePaletteEveryReadWarnsAndAnswersTheDefaults) {
    EXPECT_EQ(ChatUiTheme::TabActiveColor(), (Color{0.75f, 0.24f, 0.2f, 1}));
    EXPECT_EQ(ChatUiTheme::TabActiveColor(), (Color{0.75f, 0.24f, 0.2f, 1}));
    EXPECT_EQ(ChatUiTheme::Palette().HeaderFallback, (Color{0.82f, 0.24f, 0.2f, 1}));
    EXPECT_EQ(WarningsContaining(kMissingColors), 3);
    // Comparing addresses shows that the fallback is one shared object and is not built anew for
    // each read.
    EXPECT_EQ(&ChatUiColors::Fallback(), &ChatUiColors::Fallback());
    // This number pins the size of the field table, so adding or removing a palette colour means
    // changing it here as well.
    EXPECT_EQ(ChatUiColors::Fields().size(), 39u);
}

TEST_F(ChatThemeTest, TheShippedPaletteHoldsTheDefaults) {
    UseShippedRecord("Ui/Theme/ChatUiColors");
    const ChatUiColors& shipped = ChatUiColors::Instance();
    const ChatUiColors defaults;
    // The table gives each field's name and a pointer to its member, so one loop compares the
    // whole palette and a field added to the table is covered at once. The name is printed on
    // failure, as the two colours alone would not tell which field differs.
    for (const auto& field : ChatUiColors::Fields()) EXPECT_EQ(shipped.*field.member, defaults.*field.member) << field.name;
    // A complete record must load without a warning, in contrast to the partly bad one in the next
    // test.
    EXPECT_TRUE(warnings_.empty());
}

TEST_F(ChatThemeTest, AnAuthoredPaletteWinsAndBadFieldsKeepTheirDefaultsWithOneWarning) {
    // Each entry is a case of its own: four numbers, an object without alpha, a string, a
    // component above 1 and an array that is too short. The first two are accepted; the other
    // three fall back to their defaults.
    WriteRecord("Ui/Theme/ChatUiColors",
                R"({"TabActive": [0.1, 0.2, 0.3, 0.4], "BodyText": {"r": 0.5, "g": 0.6, "b": 0.7},
                    "Meta": "red", "Timestamp": [2, 0, 0, 1], "Viewport": [0.1, 0.2]})");
    EXPECT_EQ(ChatUiTheme::TabActiveColor(), (Color{0.1f, 0.2f, 0.3f, 0.4f}));
    // The object form gave no alpha, and the result is opaque.
    EXPECT_EQ(ChatUiTheme::BodyTextColor(), (Color{0.5f, 0.6f, 0.7f, 1}));
    EXPECT_EQ(ChatUiTheme::MetaColor(), (Color{0.55f, 0.42f, 0.38f, 1}));
    // The red component of 2 spoils the whole colour. It is not clamped to 1; the default replaces
    // all four components.
    EXPECT_EQ(ChatUiTheme::TimestampColor(), (Color{0.48f, 0.38f, 0.34f, 1}));
    EXPECT_EQ(ChatUiTheme::ViewportColor(), (Color{0, 0, 0, 0}));
    // This field is absent from the record and keeps its default, just like a field with a bad
    // value.
    EXPECT_EQ(ChatUiTheme::TabInactiveColor(), (Color{0.88f, 0.82f, 0.74f, 1}));
    // All the problems are gathered in one warning that names each field, and a field missing from
    // the record is named like a malformed one.
    ASSERT_EQ(warnings_.size(), 1u);
    for (const char* named : {"Meta", "Timestamp", "Viewport", "TabInactive"})
        EXPECT_NE(warnings_[0].find(named), std::string::npos) << named;
    // TabActive was read correctly, so it must not be an entry in that list. The comma makes the
    // search look for a list entry.
    EXPECT_EQ(warnings_[0].find("TabActive,"), std::string::npos);
}

TEST_F(ChatThemeTest, TheShippedSpritesLoadEveryPictureAndTheBodyFont) {
    // Without a record there is no sprite set at all, so callers must test the pointer before
    // reading a field.
    EXPECT_EQ(ChatUiTheme::Sprites(), nullptr);
    UseShippedRecord("Ui/Theme/ChatUiSprites");
    const auto* sprites = ChatUiTheme::Sprites();
    ASSERT_NE(sprites, nullptr);
    for (const auto& sprite : {sprites->MainCadr, sprites->Header, sprites->Close, sprites->RowBackground,
                               sprites->SendButton, sprites->NavTabActive, sprites->NavTabInactive,
                               sprites->DeliveryTick, sprites->DefaultAvatar}) {
        ASSERT_NE(sprite, nullptr);
        // A width above zero shows that the picture has real pixels, not just a sprite object.
        EXPECT_GT(sprite->Pixels().width(), 0);
    }
    // The header and row pictures need borders so that they can be drawn sliced, with the corners
    // unstretched at any size.
    EXPECT_GT(sprites->Header->border.left, 0);
    EXPECT_GT(sprites->RowBackground->border.top, 0);
    EXPECT_EQ(sprites->BodyFont, "NotoSansArabic");
    // If the shipped font counted as a default font, the body font lookup would pass over it.
    EXPECT_FALSE(ChatUiTheme::IsDefaultFont(sprites->BodyFont));
}

TEST_F(ChatThemeTest, SpriteFieldsThatAreMissingOrBadStayEmpty) {
    // The cases are an art file that is not there, a width of zero, one good entry and a font
    // given as a number. MainCadr is left out altogether.
    WriteRecord("Ui/Theme/ChatUiSprites",
                R"({"Header": {"art": "art/chat_ui/none.svg", "size": [10, 10]},
                    "Close": {"art": "art/chat_ui/close.svg", "size": [0, 96]},
                    "SendButton": {"art": "art/chat_ui/send.svg", "size": [168, 72]}, "BodyFont": 3})");
    const auto* sprites = ChatUiTheme::Sprites();
    ASSERT_NE(sprites, nullptr);
    EXPECT_EQ(sprites->Header, nullptr);
    EXPECT_EQ(sprites->Close, nullptr);
    EXPECT_EQ(sprites->MainCadr, nullptr);
    // The good entry still loads, so one bad field does not cost the rest of the record.
    EXPECT_NE(sprites->SendButton, nullptr);
    EXPECT_TRUE(sprites->BodyFont.empty());
}

TEST_F(ChatThemeTest, ActionButtonsByRoleSpriteAndState) {
    UseShippedRecord("Ui/Theme/ChatUiColors");
    const auto withSprite = UI::UiSprite::White();
    // Each row names one call and the colour it must give. The kind selects which of the three
    // styling methods the loop below runs.
    struct Row {
        const char* name;
        bool sprite;
        int kind;  // 0 action(primary, destructive), 1 primary, 2 secondary
        bool primary, destructive, enabled;
        Color expected;
    };
    const Color white = Color::White();
    // The rows follow one pattern. A disabled button is grey with or without a sprite; an enabled
    // one is tinted white if it has a sprite, so that the art shows unchanged, and otherwise takes
    // the fill of its role.
    const Row rows[] = {
        {"secondary, no sprite", false, 0, false, false, true, white},
        {"destructive, no sprite", false, 0, false, true, true, Color{0.55f, 0.18f, 0.18f, 1}},
        {"primary, no sprite", false, 0, true, false, true, Color{0.16f, 0.5f, 0.36f, 1}},
        {"destructive, sprite", true, 0, false, true, true, white},
        {"primary button, sprite", true, 1, true, false, true, white},
        {"disabled primary, sprite", true, 1, true, false, false, Color{0.55f, 0.58f, 0.64f, 1}},
        {"disabled secondary, no sprite", false, 2, false, false, false, Color{0.55f, 0.58f, 0.64f, 1}},
        {"secondary button, no sprite", false, 2, false, false, true, white},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        UI::Image& image = ImageOn("Button");
        // The dark grey start matches none of the expected colours, so a call that does nothing
        // fails in every row.
        image.SetColor(Color{0.3f, 0.3f, 0.3f, 1});
        if (row.sprite) image.SetSprite(withSprite);
        if (row.kind == 0) ChatUiTheme::StyleActionButton(&image, row.primary, row.destructive);
        if (row.kind == 1) ChatUiTheme::StylePrimaryButton(&image, nullptr, row.enabled);
        if (row.kind == 2) ChatUiTheme::StyleSecondaryButton(&image, nullptr, row.enabled);
        EXPECT_EQ(image.color(), row.expected);
    }
    // Under the colour lock only a sprite's white tint applies.
    UI::Image& locked = ImageOn("Locked");
    locked.sceneObject().AddComponent<ChatUiInspectorLayout>()._preserveTemplateColors = true;
    locked.SetColor(Color{0.3f, 0.3f, 0.3f, 1});
    // Without a sprite the lock wins and even the disabled state leaves the authored grey in
    // place.
    ChatUiTheme::StylePrimaryButton(&locked, nullptr, false);
    EXPECT_EQ(locked.color(), (Color{0.3f, 0.3f, 0.3f, 1}));
    locked.SetSprite(withSprite);
    // The same call now gives white. Under the lock a disabled button with a sprite does not get
    // the disabled grey that the table above expects without a lock.
    ChatUiTheme::StylePrimaryButton(&locked, nullptr, false);
    EXPECT_EQ(locked.color(), white);
}

TEST_F(ChatThemeTest, TheColourLockKeepsLabelColoursButNotAlignmentOrWeight) {
    UseShippedRecord("Ui/Theme/ChatUiColors");
    // The trailing underscore is needed because template is a C++ keyword.
    SceneObject& template_ = Ui("Template");
    template_.AddComponent<ChatUiInspectorLayout>()._preserveTemplateColors = true;
    const Color authored{0.1f, 0.9f, 0.1f, 1};
    UI::TextLabel& label = LabelOn("Label", &template_);
    label.SetColor(authored);
    label.SetBold(false);
    // Image and label are styled independently, so a null image does not stop the label from being
    // handled.
    ChatUiTheme::StylePrimaryButton(nullptr, &label);
    EXPECT_EQ(label.color(), authored);
    // The lock treats weight differently by style: a button label keeps its authored weight, while
    // the tab label below becomes bold in spite of the lock.
    EXPECT_FALSE(label.bold());
    EXPECT_EQ(label.horizontalAlignment(), UI::HorizontalAlign::Center);

    UI::TextLabel& tab = LabelOn("Tab", &template_);
    tab.SetColor(authored);
    ChatUiTheme::StyleTabLabel(&tab, true);
    EXPECT_EQ(tab.color(), authored);
    EXPECT_TRUE(tab.bold());

    // Outside the lock the palette applies.
    UI::TextLabel& free = LabelOn("Free");
    ChatUiTheme::StylePrimaryButton(nullptr, &free);
    EXPECT_EQ(free.color(), Color::White());
    EXPECT_TRUE(free.bold());
    // The same label is styled again as an inactive tab, and the tab colour replaces the button's
    // white.
    ChatUiTheme::StyleTabLabel(&free, false);
    EXPECT_EQ(free.color(), (Color{0.41f, 0, 0, 1}));
}

// Default fonts are passed over wherever a body font is chosen. The order of the steps matters
// here, since a font found in the scene is cached and affects every later answer.
TEST_F(ChatThemeTest, DefaultFontsAreNeverTheBodyFont) {
    // The match is on the start of the name and ignores case: "arialuni" counts although no space
    // follows Arial, while LiberationSerif does not. An empty name counts as a default font too.
    for (const char* font : {"", "Arial", "ARIAL Bold", "arialuni", "Liberation Sans", "LIBERATION SANS Narrow"})
        EXPECT_TRUE(ChatUiTheme::IsDefaultFont(font)) << font;
    EXPECT_FALSE(ChatUiTheme::IsDefaultFont("NotoSansArabic"));
    EXPECT_FALSE(ChatUiTheme::IsDefaultFont("LiberationSerif"));

    // Nothing usable anywhere: the styled label keeps its own font, shaping is on all the same.
    UI::TextLabel& reference = LabelOn("Reference");
    reference.SetFont("aRiAl");
    UI::TextLabel& label = LabelOn("Label");
    label.SetFont("Liberation Sans");
    // The reference has a default font itself, so it offers nothing better and the label is left
    // with what it had. The right-to-left direction is set all the same, because correct shaping
    // does not depend on which font was found.
    ChatUiTheme::ApplyBodyFont(&label, &reference);
    EXPECT_EQ(label.font(), "Liberation Sans");
    EXPECT_EQ(label.direction(), Platform::TextDirection::RightToLeft);
    // An empty string is the answer for no usable font, so callers must check for it before
    // setting a font.
    EXPECT_TRUE(ChatUiTheme::GetBodyFont(&reference).empty());

    // A usable font in the scene is found, cached, and beaten only by a reference or the record.
    UI::TextLabel& other = LabelOn("Other");
    other.SetFont("NotoSans");
    // Reference and Label are in the scene too, but both carry default fonts, so the search
    // settles on Other.
    EXPECT_EQ(ChatUiTheme::GetBodyFont(), "NotoSans");
    // The only label with this font is removed, so the next answer can come only from the cache.
    Platform::DestroyImmediate(other.sceneObject());
    EXPECT_EQ(ChatUiTheme::GetBodyFont(&reference), "NotoSans");
    reference.SetFont("NotoSansArabic");
    // A usable font on the reference goes before the cached one.
    EXPECT_EQ(ChatUiTheme::GetBodyFont(&reference), "NotoSansArabic");
    // No reference is passed this time and the answer is the cached NotoSans again, although a
    // label in the scene now uses NotoSansArabic. Using a reference's font did not replace the
    // cache.
    ChatUiTheme::ApplyBodyFont(&label);
    EXPECT_EQ(label.font(), "NotoSans");
}

TEST_F(ChatThemeTest, TheDotSpriteIsAWhiteDiscBuiltOnce) {
    auto dot = ChatUiTheme::GetPresenceDotSprite();
    ASSERT_NE(dot, nullptr);
    // The same pointer comes back, so all dots share one picture and no pixels are drawn again.
    EXPECT_EQ(ChatUiTheme::GetPresenceDotSprite(), dot);
    const auto& pixels = dot->Pixels();
    ASSERT_EQ(pixels.width(), 32);
    ASSERT_EQ(pixels.height(), 32);
    struct Px {
        int x, y;
        bool opaque;
    };
    // Measured from the middle of the grid at (15.5, 15.5), the points (1, 15) and (16, 30) lie
    // about 14.5 away and are filled, while (0, 15) lies about 15.5 away and is clear. Together
    // these points pin the edge of the disc to within one pixel.
    for (const Px& p : {Px{15, 15, true}, Px{1, 15, true}, Px{16, 30, true}, Px{0, 0, false}, Px{0, 15, false},
                        Px{31, 31, false}}) {
        // Clear pixels are zero in all four components, not white with zero alpha.
        EXPECT_EQ(pixels.GetPixel(p.x, p.y), p.opaque ? Color(1, 1, 1, 1) : Color(0, 0, 0, 0)) << p.x << "," << p.y;
    }
    EXPECT_EQ(dot->pixelsPerUnit, 100);

    UI::Image& badge = ImageOn("Badge");
    // The badge colour is set beforehand because the call must supply the shape and leave the tint
    // alone; the white disc then shows in this red.
    badge.SetColor(Color{0.88f, 0.22f, 0.24f, 1});
    ChatUiTheme::ApplyCountBadge(&badge);
    EXPECT_EQ(badge.sprite(), dot);
    EXPECT_TRUE(badge.preserveAspect());
    EXPECT_EQ(badge.color(), (Color{0.88f, 0.22f, 0.24f, 1}));
}

TEST_F(ChatThemeTest, PresenceDotsSitOnTheAvatarUnlessLocked) {
    UseShippedRecord("Ui/Theme/ChatUiColors");
    SceneObject& avatar = Ui("Avatar");
    UI::Image& dot = ImageOn("Dot", &avatar);
    // The dot is given a size of 20 and anchored to the middle of the avatar's bottom edge. It
    // also stops catching pointer hits, so a click on it reaches what lies below.
    ChatUiTheme::ApplyPresenceDot(&dot, true, 20);
    auto& rt = Rect(dot.sceneObject());
    EXPECT_EQ(dot.color(), (Color{0.35f, 0.88f, 0.55f, 1}));
    EXPECT_FALSE(dot.raycastTarget);
    EXPECT_EQ(rt.anchorMin(), (Platform::Vector2{0.5f, 0}));
    EXPECT_EQ(rt.sizeDelta(), (Platform::Vector2{20, 20}));
    EXPECT_EQ(rt.anchoredPosition(), (Platform::Vector2{0, 11}));
    // The last argument turns the dot off altogether, which is different from the offline state:
    // an offline dot stays visible in another colour.
    ChatUiTheme::ApplyPresenceDot(&dot, false, 14, false);
    EXPECT_FALSE(dot.sceneObject().activeSelf());

    SceneObject& lockedAvatar = Ui("LockedAvatar");
    lockedAvatar.AddComponent<ChatUiInspectorLayout>();
    UI::Image& lockedDot = ImageOn("Dot", &lockedAvatar);
    // The size of 9 is the authored value that must survive the call.
    Rect(lockedDot.sceneObject()).SetSizeDelta({9, 9});
    ChatUiTheme::ApplyPresenceDot(&lockedDot, false);
    EXPECT_EQ(Rect(lockedDot.sceneObject()).sizeDelta(), (Platform::Vector2{9, 9}));
    // The lock keeps the dot's size but not its colour, since the colour is what tells online from
    // offline.
    EXPECT_EQ(lockedDot.color(), (Color{0.45f, 0.48f, 0.54f, 1}));
}

// The same images are styled twice, first with the palette alone and then with the sprite record
// as well, so the second half also shows that sprites replace an earlier colour fallback.
TEST_F(ChatThemeTest, MissingSpritesFallBackToColours) {
    UseShippedRecord("Ui/Theme/ChatUiColors");
    UI::Image& tab = ImageOn("Tab");
    ChatUiTheme::StyleTabButton(&tab, true);
    EXPECT_EQ(tab.color(), (Color{0.75f, 0.24f, 0.2f, 1}));
    ChatUiTheme::StyleTabButton(&tab, false);
    EXPECT_EQ(tab.color(), (Color{0.88f, 0.82f, 0.74f, 1}));
    UI::Image& row = ImageOn("Row");
    // The row starts with a sprite of its own, so the check below proves that it is cleared and
    // not merely left unset. With the transparent colour nothing of the row's background remains.
    row.SetSprite(UI::UiSprite::White());
    ChatUiTheme::ApplyListRowBackground(&row);
    EXPECT_EQ(row.sprite(), nullptr);
    EXPECT_EQ(row.color(), (Color{0, 0, 0, 0}));
    UI::Image& avatar = ImageOn("Avatar");
    ChatUiTheme::ApplyPlayerAvatar(&avatar, 4);
    // No default avatar is available yet, so the image stays without a sprite.
    EXPECT_EQ(avatar.sprite(), nullptr);

    // With the shipped art the sprites win.
    UseShippedRecord("Ui/Theme/ChatUiSprites");
    ChatUiTheme::StyleTabButton(&tab, true);
    EXPECT_EQ(tab.sprite(), ChatUiTheme::Sprites()->NavTabActive);
    // White leaves the sprite's own colours unchanged; the fallback colour from before would have
    // tinted the art.
    EXPECT_EQ(tab.color(), Color::White());
    ChatUiTheme::ApplyListRowBackground(&row);
    // Slicing keeps the corners of the row picture in shape when the row is wide, and the tint
    // with an alpha of 0.42 lets the panel show through.
    EXPECT_EQ(row.type(), UI::Image::Type::Sliced);
    EXPECT_EQ(row.color(), (Color{0.94f, 0.9f, 0.84f, 0.42f}));
    ChatUiTheme::ApplyPlayerAvatar(&avatar, 4);
    EXPECT_EQ(avatar.sprite(), ChatUiTheme::Sprites()->DefaultAvatar);
}

// Each part starts from values that differ from the wanted style or from a plain component, runs
// one styling call and checks colours, sizes and alignment.
TEST_F(ChatThemeTest, InputFieldsAndLabelStyles) {
    UseShippedRecord("Ui/Theme/ChatUiColors");
    SceneObject& fieldObject = Ui("Input");
    UI::Image& background = fieldObject.AddComponent<UI::Image>();
    auto& field = fieldObject.AddComponent<UI::InputField>();
    UI::TextLabel& typed = LabelOn("Text", &fieldObject);
    UI::TextLabel& placeholder = LabelOn("Placeholder", &fieldObject);
    // The field is told which label holds typed text and which is the placeholder, as the two get
    // different colours from the one call.
    field.SetTextComponent(&typed);
    field.SetPlaceholder(&placeholder);
    ChatUiTheme::ApplyInputFieldStyle(&field);
    EXPECT_EQ(background.color(), (Color{0.9f, 0.86f, 0.78f, 1}));
    EXPECT_EQ(typed.color(), (Color{0.22f, 0.14f, 0.12f, 1}));
    EXPECT_EQ(typed.horizontalAlignment(), UI::HorizontalAlign::Right);
    EXPECT_EQ(placeholder.color(), (Color{0.55f, 0.42f, 0.38f, 1}));

    UI::TextLabel& hint = LabelOn("Hint");
    // The starting size of 40 shows that the hint style sets its own size of 22.
    hint.SetFontSize(40);
    // The alignment is passed in by the caller, so a hint can be placed to suit the screen it is
    // on.
    ChatUiTheme::StyleHintLabel(&hint, nullptr, UI::HorizontalAlign::Right);
    EXPECT_EQ(hint.fontSize(), 22);
    EXPECT_EQ(hint.color(), (Color{0.45f, 0.32f, 0.28f, 1}));
    EXPECT_EQ(hint.horizontalAlignment(), UI::HorizontalAlign::Right);
    EXPECT_FALSE(hint.raycastTarget);

    // The labels belong to their scene objects; these pointers only save looking them up again.
    UI::TextLabel *user = &LabelOn("User"), *display = &LabelOn("Display"), *relation = &LabelOn("Relation");
    ChatUiTheme::StyleSearchResultTexts(user, display, relation);
    // The sizes step down from 26 to 24 to 22, so the username stands out, followed by the display
    // name and the relation.
    EXPECT_EQ(user->fontSize(), 26);
    EXPECT_TRUE(user->bold());
    EXPECT_EQ(display->fontSize(), 24);
    EXPECT_EQ(relation->fontSize(), 22);
    EXPECT_EQ(relation->color(), (Color{0.55f, 0.42f, 0.38f, 1}));
    EXPECT_EQ(display->horizontalAlignment(), UI::HorizontalAlign::Right);
}

// Views may lack optional parts, so the styling methods called here must accept null and do
// nothing. A null check lost from one of them would normally show as a crash at its line.
TEST_F(ChatThemeTest, AbsentArgumentsDoNothing) {
    // The count is taken before the first call, so the final check also catches a method that
    // creates a scene object although it was given nothing to style.
    const auto objects = Platform::SceneObject::LiveCount();
    ChatUiTheme::ApplyBodyFont(nullptr);
    ChatUiTheme::SetRtlText(nullptr, "x");
    ChatUiTheme::StyleBodyLabel(nullptr);
    ChatUiTheme::StyleChatHeaderLabel(nullptr, false, true);
    ChatUiTheme::StyleMetaLabel(nullptr);
    ChatUiTheme::StyleTimestampLabel(nullptr);
    ChatUiTheme::StyleRibbonTitle(nullptr);
    ChatUiTheme::StyleRibbonSubtitle(nullptr);
    ChatUiTheme::StyleHintLabel(nullptr);
    ChatUiTheme::StyleStatusLabel(nullptr);
    ChatUiTheme::StyleTabLabel(nullptr, true);
    // All three labels are absent at once, so the method has to check each one and not just the
    // first.
    ChatUiTheme::StyleSearchResultTexts(nullptr, nullptr, nullptr);
    ChatUiTheme::StyleActionButton(nullptr);
    ChatUiTheme::StylePrimaryButton(nullptr, nullptr);
    ChatUiTheme::StyleTabButton(nullptr, true);
    ChatUiTheme::ApplyListRowBackground(nullptr);
    ChatUiTheme::ApplyInputFieldStyle(nullptr);
    ChatUiTheme::ApplyDefaultAvatar(nullptr);
    ChatUiTheme::ApplyPlayerAvatar(nullptr, 1);
    ChatUiTheme::ApplyCountBadge(nullptr);
    ChatUiTheme::LayoutPresenceDotOnAvatar(nullptr);
    ChatUiTheme::ApplyPresenceDot(nullptr, true);
    ChatUiTheme::ApplyResponsivePanel(nullptr);
    ChatUiTheme::ApplyPanelBackground(nullptr);
    ChatUiTheme::ApplyStandardHeaderRect(nullptr);
    ChatUiTheme::ApplyHeaderBand(nullptr);
    // A real text with no target must not lead to a title label being created for it.
    ChatUiTheme::ApplyPanelHeaderTitle(nullptr, "x");
    ChatUiTheme::StyleTitle(nullptr);
    ChatUiTheme::ApplyStandardCloseButtonRect(nullptr, nullptr);
    ChatUiTheme::ApplyCloseButton(nullptr, nullptr);
    ChatUiTheme::ApplySendButton(nullptr);
    ChatUiTheme::ApplyStretchInsets(nullptr, 1, 2, 3);
    ChatUiTheme::ApplyTabPanelContentRect(nullptr);
    ChatUiTheme::ApplyHubNavigationBandRect(nullptr);
    // Surviving the calls is not enough: the number of live scene objects must be the same as at
    // the start.
    EXPECT_EQ(Platform::SceneObject::LiveCount(), objects);
}

}  // namespace
}  // namespace Quillmoor::ChatUiTests
