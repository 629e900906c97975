#include "economy/store/ui/store_shop_layout_factory.h"

#include "economy/store/ui/store_product_item_ui.h"
#include "economy/store/ui/store_shop_theme.h"
#include "platform/ui/canvas.h"

namespace Quillmoor::Store {

using namespace Platform::UI;
using Platform::Color;
using Platform::SceneObject;
namespace Theme = StoreShopTheme;

namespace {
RectOffset Padding(float left, float right, float top, float bottom) {
    RectOffset r;
    r.left = left;
    r.right = right;
    r.top = top;
    r.bottom = bottom;
    return r;
}

template <typename Group>
Group& AddGroup(SceneObject& object, float spacing, TextAnchor alignment, bool expandWidth, bool expandHeight) {
    auto& group = object.AddComponent<Group>();
    group.spacing = spacing;
    group.childAlignment = alignment;
    group.childControlWidth = true;
    group.childControlHeight = true;
    group.childForceExpandWidth = expandWidth;
    group.childForceExpandHeight = expandHeight;
    return group;
}
}  // namespace

void StoreShopLayoutFactory::ClearChildren(SceneObject& parent) {
    for (std::size_t i = parent.childCount(); i-- > 0;) Platform::Destroy(parent.GetChild(i));
}

void StoreShopLayoutFactory::Stretch(RectTransform& rect) {
    rect.SetAnchors({0, 0}, {1, 1});
    rect.SetOffsetMin({0, 0});
    rect.SetOffsetMax({0, 0});
}

Image& StoreShopLayoutFactory::CreatePanel(SceneObject& parent, const std::string& name, Color color) {
    SceneObject& object = parent.CreateChild(name);
    EnsureRectTransform(object);
    auto& image = object.AddComponent<Image>();
    image.SetColor(color);
    image.raycastTarget = false;
    return image;
}

LayoutElement& StoreShopLayoutFactory::CreateLayoutElement(SceneObject& parent, const std::string& name, float preferredHeight) {
    SceneObject& object = parent.CreateChild(name);
    EnsureRectTransform(object);
    auto& element = object.AddComponent<LayoutElement>();
    if (preferredHeight > 0) element.SetPreferredHeight(preferredHeight);
    return element;
}

TextLabel& StoreShopLayoutFactory::CreateRtlText(SceneObject& parent, const std::string& name, const std::string& text,
                                                 TextStyle style, Color color) {
    SceneObject& object = parent.CreateChild(name);
    EnsureRectTransform(object);
    auto& label = object.AddComponent<TextLabel>();
    label.SetText(text);
    label.SetFontSize(style.size);
    label.SetBold(style.bold);
    label.SetAlignment(style.horizontal, style.vertical);
    label.SetWrap(false);
    label.SetOverflow(TextOverflow::Ellipsis);
    label.SetDirection(Platform::TextDirection::Auto);
    label.raycastTarget = false;
    label.SetColor(color);
    auto& element = object.AddComponent<LayoutElement>();
    element.SetMinHeight(style.size + 8);
    element.SetPreferredHeight(style.size + 8);
    return label;
}

Button& StoreShopLayoutFactory::CreateButton(SceneObject& parent, const std::string& name, const std::string& label) {
    SceneObject& object = parent.CreateChild(name);
    EnsureRectTransform(object);
    auto& image = object.AddComponent<Image>();
    image.SetColor(Theme::BuyButton);
    image.raycastTarget = true;
    auto& button = object.AddComponent<Button>();
    auto& element = object.AddComponent<LayoutElement>();
    element.SetPreferredWidth(Theme::BuyButtonWidth);
    element.SetPreferredHeight(Theme::BuyButtonHeight);
    element.SetFlexibleWidth(0);
    button.transition = Selectable::Transition::ColorTint;
    button.colors.normalColor = Theme::BuyButton;
    button.colors.highlightedColor = Theme::BuyButtonHighlighted;
    button.colors.pressedColor = Theme::BuyButtonPressed;
    button.colors.selectedColor = Theme::BuyButtonHighlighted;
    button.colors.disabledColor = Theme::BuyButtonDisabled;
    button.colors.colorMultiplier = 1;
    button.SetTargetGraphic(&image);
    auto& text = CreateRtlText(object, "Text", label, {30, true, HorizontalAlign::Center, VerticalAlign::Middle}, Color::White());
    Stretch(text.rectTransform());
    return button;
}

StoreProductItemUI& StoreShopLayoutFactory::CreateProductItem(SceneObject& parent, const std::string& name, ProductId productId,
                                                               const std::string& fallbackTitle) {
    LayoutElement& rowElement = CreateLayoutElement(parent, name, Theme::ProductRowHeight);
    // A row is 104 high: without these its own group would report its children's expansion as
    // flexible height (the list would stretch the rows over its whole height) and their text
    // heights (32 + 8, 24 + 8, 4 apart, with the 16 + 16 margins) as a minimum of 108.
    rowElement.SetFlexibleHeight(0);
    rowElement.SetMinHeight(Theme::ProductRowHeight);
    SceneObject& row = rowElement.sceneObject();
    auto& background = row.AddComponent<Image>();
    background.SetColor(Theme::CardBackground);
    background.raycastTarget = false;
    auto& rowGroup = AddGroup<HorizontalLayoutGroup>(row, 20, TextAnchor::MiddleCenter, true, true);
    rowGroup.padding = Padding(28, 20, 16, 16);

    SceneObject& info = row.CreateChild("Info");
    EnsureRectTransform(info);
    info.AddComponent<LayoutElement>().SetFlexibleWidth(1);
    AddGroup<VerticalLayoutGroup>(info, 4, TextAnchor::MiddleLeft, true, false);
    auto& title = CreateRtlText(info, "TitleText", fallbackTitle, {32, true, HorizontalAlign::Left, VerticalAlign::Middle},
                                Theme::TitleText);
    auto& price = CreateRtlText(info, "PriceText", StoreProductItemUI::LoadingPrice,
                                {24, false, HorizontalAlign::Left, VerticalAlign::Middle}, Theme::PriceText);
    Button& buy = CreateButton(row, "BuyButton", "Buy");

    auto& item = row.AddComponent<StoreProductItemUI>();
    item.Configure(productId, &title, &price, &buy);
    return item;
}

StoreShopLayoutFactory::BuiltLayout StoreShopLayoutFactory::Build(SceneObject& parent) {
    ClearChildren(parent);
    BuiltLayout built;

    Image& panelImage = CreatePanel(parent, "Panel", Theme::PanelOverlay);
    SceneObject& panel = panelImage.sceneObject();
    Stretch(*panel.GetComponent<RectTransform>());
    auto& panelGroup = AddGroup<VerticalLayoutGroup>(panel, 28, TextAnchor::UpperCenter, true, false);
    panelGroup.padding = Padding(Theme::ContentPadding, Theme::ContentPadding, 56, 40);

    SceneObject& header = CreateLayoutElement(panel, "Header", Theme::HeaderHeight).sceneObject();
    AddGroup<VerticalLayoutGroup>(header, 10, TextAnchor::MiddleCenter, true, false);
    CreateRtlText(header, "TitleText", "Shop", {48, true, HorizontalAlign::Center, VerticalAlign::Middle}, Theme::TitleText);
    built.StatusText = &CreateRtlText(header, "StatusText", "Current Store: Myket — initializing...",
                                      {26, false, HorizontalAlign::Center, VerticalAlign::Middle}, Theme::StatusText);

    LayoutElement& listElement = CreateLayoutElement(panel, "ProductList", 0);
    listElement.SetFlexibleHeight(1);
    SceneObject& list = listElement.sceneObject();
    AddGroup<VerticalLayoutGroup>(list, Theme::ProductRowSpacing, TextAnchor::UpperCenter, true, false);
    built.ProductItems.push_back(&CreateProductItem(list, "Gem100Item", ProductId::Gem100, "100 Gems"));
    built.ProductItems.push_back(&CreateProductItem(list, "Gem550Item", ProductId::Gem550, "550 Gems"));

    SceneObject& messagePanel = CreateLayoutElement(panel, "MessagePanel", 72).sceneObject();
    built.MessageText = &CreateRtlText(messagePanel, "MessageText", "",
                                       {24, false, HorizontalAlign::Center, VerticalAlign::Middle}, Theme::MessageText);
    Stretch(built.MessageText->rectTransform());
    return built;
}

void StoreShopLayoutFactory::EnsureCanvasComponents(SceneObject& root) {
    EnsureRectTransform(root);
    auto* canvas = root.GetComponent<Canvas>();
    if (!canvas) canvas = &root.AddComponent<Canvas>();
    canvas->SetRenderMode(RenderMode::ScreenSpaceOverlay);
    canvas->SetPixelPerfect(false);
    auto* scaler = root.GetComponent<CanvasScaler>();
    if (!scaler) scaler = &root.AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {Theme::ReferenceWidth, Theme::ReferenceHeight};
    scaler->matchWidthOrHeight = 0.5f;
    if (!root.GetComponent<GraphicRaycaster>()) root.AddComponent<GraphicRaycaster>();
    if (!root.GetComponent<Image>()) {
        auto& image = root.AddComponent<Image>();
        image.SetColor(Theme::ScreenBackground);
        image.raycastTarget = true;
    }
}

}  // namespace Quillmoor::Store
