/*
 * Declares the static building steps for the shop's widgets; the struct itself holds no state.
 * StoreShopUI calls EnsureCanvasComponents on its own scene object, then Build on that same
 * object, and keeps what Build returns. Parents come in by reference, and the Create functions
 * hand back a reference to the element or row they make.
 */
#pragma once
// StoreShopLayoutFactory: builds the store shop screen in code under a canvas object:
//   Panel (vertical layout)
//     Header: TitleText "Shop", StatusText
//     ProductList: Gem100Item, Gem550Item (each: Info {TitleText, PriceText}, BuyButton {Text})
//     MessagePanel: MessageText

#include "economy/store/store_types.h"
#include "platform/scene/math_types.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"

#include <string>
#include <vector>

namespace Quillmoor::Store {

class StoreProductItemUI;

struct StoreShopLayoutFactory {
    // Carries the handles a caller needs after the build: product rows to refresh and enable, and
    // two labels to write to. The pointers are plain, and StoreShopUI copies them into Ref members
    // at once. Labels start null.
    struct BuiltLayout {
        std::vector<StoreProductItemUI*> ProductItems;
        Platform::UI::TextLabel* StatusText = nullptr;
        Platform::UI::TextLabel* MessageText = nullptr;
    };

    // Passing {} gives size 24, not bold, centred both ways, so a caller sets only the fields that
    // differ.
    struct TextStyle {
        float size = 24;
        bool bold = false;
        Platform::UI::HorizontalAlign horizontal = Platform::UI::HorizontalAlign::Center;
        Platform::UI::VerticalAlign vertical = Platform::UI::VerticalAlign::Middle;
    };

    static BuiltLayout Build(Platform::SceneObject& parent);
    static void EnsureCanvasComponents(Platform::SceneObject& root);

    static void ClearChildren(Platform::SceneObject& parent);
    static Platform::UI::Image& CreatePanel(Platform::SceneObject& parent, const std::string& name, Platform::Color color);
    static void Stretch(Platform::UI::RectTransform& rect);
    static Platform::UI::LayoutElement& CreateLayoutElement(Platform::SceneObject& parent, const std::string& name,
                                                            float preferredHeight);
    static Platform::UI::TextLabel& CreateRtlText(Platform::SceneObject& parent, const std::string& name,
                                                  const std::string& text, TextStyle style, Platform::Color color);
    static StoreProductItemUI& CreateProductItem(Platform::SceneObject& parent, const std::string& name, ProductId productId,
                                                 const std::string& fallbackTitle);
    static Platform::UI::Button& CreateButton(Platform::SceneObject& parent, const std::string& name, const std::string& label);
};

}  // namespace Quillmoor::Store
