// The special offers window on a profile whose offers are available as the test says: the swipe
// rule over shown and hidden pages, the slide and the focused indicator, the carousel's size, the
// view and visit counters, the buy button, the success close, the page texts and an empty list.

#include "economy/shop/shop_offers_screen.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/scene/scene_object.h"
#include "platform/ui/canvas.h"
#include "support/headless_fixture.h"

namespace Quillmoor::HomeDesign::Ui_Menus {
namespace {

using Economy::CurrencyName;
using Profile::ShopOfferData;

// Stands in for the player's profile. Offers are available unless a test puts their name into
// hidden, and since the set is read at each call, a test can change it between two openings of the
// same window.
class FakeOffersProfile : public IShopOffersProfile {
public:
    // An offer without a name is looked up as the empty string. The offer comes in by mutable
    // reference, but this fake leaves it as it is.
    bool IsOfferAvailable(ShopOfferData& offer) override {
        return !hidden.count(offer.UniqueName.value_or(""));
    }
    // Unlike a plain read, this tells a counter that was never written from one that stands at 0.
    std::optional<std::int32_t> FindIntVariable(const std::string& name) const override {
        auto it = ints.find(name);
        return it == ints.end() ? std::nullopt : std::optional(it->second);
    }
    void SetIntVariable(const std::string& name, std::int32_t value) override { ints[name] = value; }
    void AddToIntVariable(const std::string& name, std::int32_t delta) override { ints[name] += delta; }
    void SetStringVariable(const std::string& name, const std::string& value) override {
        strings[name] = value;
    }
    // Counts the calls instead of storing anything, so a test can tell that a counter was saved
    // and not just changed.
    void SaveOfferRecords() override { ++saves; }

    std::set<std::string> hidden;
    std::map<std::string, std::int32_t> ints;
    std::map<std::string, std::string> strings;
    int saves = 0;
};

// The discount does not follow from the prices: 45000 out of 1250000 would be far more than 30
// percent off. A page that shows 30% has therefore taken it from DiscountPercent. The SKU and the
// offer's name differ too, so one cannot pass for the other.
ShopOfferData MakeOffer(const std::string& name, std::int32_t discount = 30) {
    ShopOfferData offer;
    offer.UniqueName = name;
    offer.OfferType = Profile::ShopOfferType::Weekend;
    offer.ActiveDaysOfTheWeek = std::vector<Platform::DayOfWeek>{Platform::DayOfWeek::Friday};
    Payment::Product p;
    p.Name = "پیشنهاد " + name;
    p.Sku = "offer_" + name;
    p.Price = 45000;
    p.UnDiscountedPrice = 1250000;
    p.DiscountPercent = discount;
    p.Earnings = {{CurrencyName::Gem, 400}, {CurrencyName::Energy, 30}};
    offer.ShopOfferProduct = p;
    return offer;
}

class ShopOffersScreenTest : public Testing::HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        auto& canvas = MakeObject("Canvas");
        canvas.AddComponent<Platform::UI::Canvas>();
        screen = &ShopOffersScreen::Build(canvas);
        // The handler reads UniqueName without a check, so offers whose button a test presses must
        // have a name.
        clicks = screen->OnShopBtnClicked.Subscribe(
            [this](const ShopOfferData& o) { clicked.push_back(*o.UniqueName); });
    }
    // The handler writes into this fixture, so it is disconnected before the scene and the screen
    // are taken down.
    void TearDown() override {
        clicks.Disconnect();
        HeadlessFixture::TearDown();
    }
    void InitWith(const std::vector<std::string>& names) {
        std::vector<ShopOfferData> offers;
        for (const auto& n : names) offers.push_back(MakeOffer(n));
        screen->Init(offers, profile, nullptr);
    }
    // Sends just the press and the release, with no drag events between them, so the page is
    // chosen from the distance between the two points. A negative dx is a move to the left and
    // leads to the next page.
    void Swipe(float dx) {
        Platform::UI::PointerEventData down, up;
        down.position = {400, 600};
        up.position = {400 + dx, 600};
        screen->pointerCatcher->OnPointerDownEvent.Raise(down);
        screen->pointerCatcher->OnPointerUpEvent.Raise(up);
    }
    // The page's own place inside the container, which the layout sets and a slide does not
    // change.
    float PageX(std::size_t i) {
        return screen->Pages()[i]
            ->sceneObject()
            .GetComponent<Platform::UI::RectTransform>()
            ->anchoredPosition()
            .x;
    }
    // A slide moves the container and not the pages. Page i is in view when this equals minus
    // PageX(i).
    float ContainerX() { return screen->pageContainer->anchoredPosition().x; }
    float IndicatorScale(std::size_t i) { return screen->Indicators()[i]->sceneObject().localScale().x; }

    ShopOffersScreen* screen = nullptr;
    std::shared_ptr<FakeOffersProfile> profile = std::make_shared<FakeOffersProfile>();
    std::vector<std::string> clicked;
    Platform::ScopedConnection clicks;
};

TEST_F(ShopOffersScreenTest, SwipesMoveBetweenShownPagesOnlyPastTheThreshold) {
    // B is hidden before the window opens. Pages keep their place in the full list, so A, B, C, D
    // stay 0, 1, 2, 3 and the shown ones are 0, 2 and 3.
    profile->hidden = {"B"};
    InitWith({"A", "B", "C", "D"});
    screen->Open();
    Step();
    ASSERT_EQ(screen->ActiveOfferCount(), 3);
    EXPECT_FALSE(screen->Pages()[1]->sceneObject().activeSelf());
    EXPECT_FALSE(screen->Indicators()[1]->sceneObject().activeSelf());
    struct Case {
        float dx;
        std::int32_t page;
    } cases[] = {
        {-151, 2},             // skips the hidden page
        {-149, 2},             // too short: back to the same page
        {-151, 3}, {-151, 3},  // no page after the last
        {+151, 2}, {+151, 0},  // skips the hidden page backwards
        {+150, 0},
    };
    // Each row starts on the page where the row before ended: 0 to 2 past the hidden page, 2 kept
    // after a short swipe, then 3, 3 again at the end, back to 2, and to 0 past the hidden page
    // once more.
    for (const auto& c : cases) {
        Swipe(c.dx);
        // The index and the indicator change at the release, before time has moved on, while the
        // container follows only during the slide. That is why these checks stand before the step.
        EXPECT_EQ(screen->WidgetIndex(), c.page) << c.dx;
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(IndicatorScale(i), static_cast<std::int32_t>(i) == c.page ? 1.5f : 1.0f)
                << c.dx << " " << i;
        // A little more than the half second of the slide, so the container rests exactly on its
        // page before the next swipe.
        Step(0.6);
        EXPECT_FLOAT_EQ(ContainerX(), -PageX(static_cast<std::size_t>(c.page))) << c.dx;
    }
}

TEST_F(ShopOffersScreenTest, TheSlideTakesHalfASecondAndAPressStopsIt) {
    InitWith({"A", "B"});
    screen->Open();
    // Lets the movement of the opening end, so the swipe below starts from a settled first page.
    Step(0.6);
    ASSERT_FLOAT_EQ(ContainerX(), -PageX(0));
    EXPECT_FLOAT_EQ(screen->TweenTime(), 0.5f);
    Swipe(-200);
    // Half of the slide's time. The checks ask only for a place strictly between the two pages, so
    // they hold whatever easing the slide uses.
    Step(0.25);
    const float halfway = ContainerX();
    EXPECT_LT(halfway, -PageX(0));
    EXPECT_GT(halfway, -PageX(1));
    // Takes the total to 0.55 seconds, just past the end of the slide.
    Step(0.3);
    EXPECT_FLOAT_EQ(ContainerX(), -PageX(1));
    EXPECT_FLOAT_EQ(PageX(1) - PageX(0), 600 + 40);  // a page and the spacing apart

    Swipe(+200);
    // Stops the slide back to the first page at 0.2 of its 0.5 seconds, so the container is
    // between two pages when the press comes.
    Step(0.2);
    Platform::UI::PointerEventData down;
    down.position = {100, 100};
    screen->pointerCatcher->OnPointerDownEvent.Raise(down);
    EXPECT_TRUE(screen->IsDragging());
    const float held = ContainerX();
    // No release is sent, so the drag goes on. Half a second would have been more than enough to
    // finish the slide, and an unchanged position shows that the press ended it.
    Step(0.5);
    EXPECT_FLOAT_EQ(ContainerX(), held);
}

TEST_F(ShopOffersScreenTest, TheCarouselIsSizedForTheShownPages) {
    InitWith({"A", "B", "C"});
    struct Case {
        std::int32_t count;
        float width;
    } cases[] = {{3, 600 * 3 + 40 * 2 + 2 * 20}, {1, 600 + 2 * 20}, {2, 600 * 2 + 40 + 2 * 20}};
    // The width is one page per offer, a gap between neighbours and a padding at both ends. Three
    // pages give 1800 + 80 + 40 = 1920, two give 1280, and a single page has no gap and gives 640.
    // The height does not depend on the count.
    for (const auto& c : cases) {
        screen->SetScrollSize(c.count);
        EXPECT_FLOAT_EQ(screen->pageContainer->sizeDelta().x, c.width) << c.count;
        EXPECT_FLOAT_EQ(screen->pageContainer->sizeDelta().y, 900) << c.count;
    }
    // The offer is hidden only after Init, so Open has to ask about availability again. Sizing by
    // the list would give 1920 and not the 1280 for two pages.
    profile->hidden = {"B"};
    screen->Open();
    EXPECT_FLOAT_EQ(screen->pageContainer->sizeDelta().x, 600 * 2 + 40 + 2 * 20);
}

TEST_F(ShopOffersScreenTest, CountersTheBuyButtonAndTheSuccessClose) {
    InitWith({"A", "B"});
    // The first page's view counter starts at 0 and is saved with a cloud push.
    EXPECT_EQ(profile->ints.at("A"), 0);
    // This save comes from Init alone; the window has not been opened yet.
    EXPECT_EQ(profile->saves, 1);
    EXPECT_FLOAT_EQ(IndicatorScale(0), 1.5f);
    // The page has not changed, yet the call counts one more view of it and saves once more. The
    // counter goes from 0 to 1 and the saves from 1 to 2.
    screen->ChangeActiveOffer();
    EXPECT_EQ(profile->ints.at("A"), 1);
    EXPECT_EQ(profile->saves, 2);
    // The second page has not been in focus, so its counter must not exist at all, not even as 0.
    EXPECT_FALSE(profile->ints.count("B"));

    screen->Open();
    // Opening a window that is already open counts as another visit.
    screen->Open();
    EXPECT_EQ(profile->ints.at("ShopOfferVisitsCount"), 2);
    Step();

    // The second page's button is pressed while the first page is in focus. The click and the
    // source entry must name the offer of the pressed page and not of the focused one.
    screen->Pages()[1]->buyButton->Press();
    EXPECT_EQ(clicked, std::vector<std::string>{"B"});
    EXPECT_EQ(profile->strings.at("CurrentShopSource"), "ShopOffer:B:ShopOfferPurchaseSuccess");

    // A copy, so the product stays valid for the second call, whatever closing does to the
    // screen's offers.
    const Payment::Product bought = *screen->OfferDatas()[1]->ShopOfferProduct;
    screen->ShopPurchaseSuccessful(bought);
    RunFrames(3);
    EXPECT_FALSE(screen->sceneObject().activeSelf());
    // Closed already: nothing more happens.
    screen->ShopPurchaseSuccessful(bought);
    EXPECT_FALSE(screen->sceneObject().activeSelf());
}

TEST_F(ShopOffersScreenTest, TheCarouselOpensOnTheFirstShownPageNotAnOldSwipe) {
    InitWith({"A", "B", "C"});
    screen->Open();
    // Moves to the second page, to give the window an old position it could wrongly come back to.
    Swipe(-300);
    ASSERT_EQ(screen->WidgetIndex(), 1);
    profile->hidden = {"A"};
    screen->Open();
    // With A hidden, page 1 is the first shown page, which happens to be the swiped one too. The
    // next opening separates them: all pages are shown again, and the index must go to 0.
    EXPECT_EQ(screen->WidgetIndex(), 1);
    profile->hidden = {};
    screen->Open();
    EXPECT_EQ(screen->WidgetIndex(), 0);
}

TEST_F(ShopOffersScreenTest, PageTexts) {
    InitWith({"A"});
    // The texts are already set by Init, so the window need not be opened to read them.
    ShopOfferElement& page = *screen->Pages()[0];
    EXPECT_EQ(page.discountText->text(), "30%");
    // The currency word follows the number without a space here, unlike on the shop menu's
    // buttons.
    EXPECT_EQ(page.priceText->text(), "45,000تومان");
    EXPECT_EQ(page.oldPriceText->text(), "1,250,000تومان");
    EXPECT_EQ(page.headerText->text(), "پیشنهاد A");
    EXPECT_EQ(page.earningUI->Earnings().size(), 2u);
    // As with prices, a zero gives no digits, so only the sign is left.
    EXPECT_EQ(ShopOfferElement::DiscountText(0), "%");
    // Hours run on past a day and parts are not padded with zeros. Three days and 65 seconds
    // become 72 hours, 1 minute and 5 seconds.
    EXPECT_EQ(ShopOfferElement::TimeLeftText(Platform::TimeSpan::FromHours(26)), "26:0:0");
    EXPECT_EQ(
        ShopOfferElement::TimeLeftText(Platform::TimeSpan::FromDays(3) + Platform::TimeSpan::FromSeconds(65)),
        "72:1:5");

    struct Case {
        std::optional<std::string> name;
        const char* character;
        const char* picture;
    } cases[] = {
        {std::nullopt, "Kelvra_Excited", "UserInterface/GenericUi/DailyReward/red_yellow_box"},
        {"", "Kelvra_Excited", "UserInterface/GenericUi/DailyReward/red_yellow_box"},
        {"Kelvra", "Kelvra_Excited", "UserInterface/GenericUi/DailyReward/Kelvra"},
        {"Mirsa_Happy", "Mirsa_Happy", "UserInterface/GenericUi/DailyReward/Mirsa_Happy"},
    };
    // A missing and an empty name both fall back to the default character and box. The bare name
    // Kelvra gets a mood added for the character but not for the picture, while a name that
    // already has a mood is used as it is for both.
    for (const auto& c : cases) {
        EXPECT_EQ(ShopOfferElement::CharacterKey(c.name), c.character);
        EXPECT_EQ(ShopOfferElement::PicturePath(c.name), c.picture);
    }
    EXPECT_TRUE(ShopOfferElement::BuiltInSprite("UserInterface/GenericUi/DailyReward/red_yellow_box"));
    // A picture that does not exist, or a path that leads out to another kind of record, gives an
    // empty result and no error.
    EXPECT_FALSE(ShopOfferElement::BuiltInSprite("UserInterface/GenericUi/DailyReward/no_such_picture"));
    EXPECT_FALSE(ShopOfferElement::BuiltInSprite("../../records/ShopData/ShopDataDefault"));
}

TEST_F(ShopOffersScreenTest, AnEmptyListAndAnOfferWithoutAProduct) {
    screen->Init({}, profile, nullptr);
    // A list without offers still counts as initialised, but there is no first page, so no counter
    // is written and nothing is saved.
    EXPECT_TRUE(screen->IsInitialized());
    EXPECT_TRUE(profile->ints.empty());
    EXPECT_EQ(profile->saves, 0);
    screen->ChangeActiveOffer();
    EXPECT_EQ(screen->GetActiveOffers(), 0);
    screen->Open();
    Step(0.6);
    // The product belongs to no offer in the list, so the window must stay open.
    screen->ShopPurchaseSuccessful(Payment::Product{});
    Step();
    EXPECT_TRUE(screen->sceneObject().activeSelf());  // nothing to close for

    ShopOfferData bare;
    bare.UniqueName = "Bare";
    bare.OfferType = Profile::ShopOfferType::Weekend;
    // The same screen is initialised a second time, now with an offer that has a name and a type
    // but no product.
    screen->Init({bare}, profile, nullptr);
    screen->Open();
    Step(1.5);
    ShopOfferElement& page = *screen->Pages()[0];
    // The press still reports the offer, so whoever handles the click must expect one without a
    // product.
    page.buyButton->Press();
    EXPECT_EQ(clicked, std::vector<std::string>{"Bare"});  // the shop module ignores it
    EXPECT_EQ(page.headerText->text(), "");
}

}  // namespace
}  // namespace Quillmoor::HomeDesign::Ui_Menus
