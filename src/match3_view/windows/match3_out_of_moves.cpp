/*
 * Runs the screen shown when a level's moves run out and the small window that sells a pack of
 * extra moves. Init copies the level's prices and remaining goals into the labels and follows the
 * wallet, so gem and pack changes reach the screen while it is open. The player can ask for moves
 * for gems, spend an owned pack, watch an ad or give up; apart from paying one pack from the
 * wallet, the code only raises events and leaves granting the moves to listeners. The pack window
 * hands its product to a callback set in its Init, which the main screen passes on as its own
 * event. Init has to run for each showing, because closing or disabling the window drops the
 * wallet subscription and closing also destroys the goal icons.
 */
#include "match3_view/windows/match3_out_of_moves.h"

#include "core/logging/log.h"
#include "economy/ads/ad_flow_log.h"
#include "economy/shop/shop_catalog.h"
#include "economy/wallet.h"
#include "match3_view/windows/layout_kit.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene_object.h"
#include "platform/util/number_format.h"
#include "profile/game_state.h"
#include "profile/player_profile.h"

#include <algorithm>

namespace Quillmoor::Match3::View::Drawn {

using namespace Platform;
using namespace Platform::UI;
using Economy::CurrencyName;
using Platform::UI::Image;

namespace {

constexpr const char* kScreen = "Match3OutOfMoves";
constexpr const char* kPack = "ExtraMovePackPurchase";

void Trace(const char* screen, const std::string& text) { Ads::AdFlowLog::Step(screen, text); }
const char* Bool(bool b) { return b ? "True" : "False"; }

// Groups the digits in threes before the currency word, so 25000 reads as 25,000 followed by it.
std::string Toman(std::uint32_t price) { return FormatNumber(static_cast<std::uint64_t>(price), "##,###") + " تومان"; }

}  // namespace

// ---- ExtraMovePackData ----

ExtraMovePackData ExtraMovePackData::Load() {
    // A missing record or key gives an empty list without a log entry, and entries that are not
    // integers are skipped. An empty list means that no level gets the pack offer.
    ExtraMovePackData data;
    try {
        auto json = Resources::TryLoadJson(RecordPath);
        if (json && json->contains("levelsHaveExtraMoveOption"))
            for (const auto& v : (*json)["levelsHaveExtraMoveOption"])
                if (v.is_number_integer()) data.levelsHaveExtraMoveOption.push_back(v.get<std::int32_t>());
    } catch (const std::exception& e) {
        Logger::Log::Error("Match3", std::string("The extra-move pack record cannot be read: ") + e.what());
        // An exception can arrive after some levels were already added; clearing drops them, so a
        // failed read never leaves half a list.
        data.levelsHaveExtraMoveOption.clear();
    }
    return data;
}

// ---- ExtraMovePackPurchase ----

std::optional<Payment::Product> ExtraMovePackPurchase::PackIn(const Payment::ShopData& catalogue) {
    // Normal products are searched before packages and the first match wins, so catalogue order
    // decides which pack is sold when there are several.
    for (const auto* list : {&catalogue.NormalProducts, &catalogue.PackageProducts})
        for (const auto& product : *list) {
            // The test for empty earnings matters because all_of is true for an empty range:
            // without it, a product that grants nothing would count as a pack.
            if (product.Sku.empty() || product.Earnings.empty()) continue;
            // Every earning must be a move pack. A bundle of one pack and some gems is therefore
            // passed over.
            if (std::all_of(product.Earnings.begin(), product.Earnings.end(), [](const Payment::ProductEarning& e) {
                    return e.CurrencyToGet == CurrencyName::ExtraMovePack;
                }))
                return product;
        }
    return std::nullopt;
}

Payment::Product ExtraMovePackPurchase::DefaultProduct() {
    auto catalogue = Payment::ShopCatalog::LoadDefault();
    auto pack = catalogue ? PackIn(*catalogue) : std::nullopt;
    if (!pack) Logger::Log::Warn("Match3", "The built-in catalogue sells no extra-move pack.");
    // Without a pack the caller gets a default-constructed product, not an error;
    // OnPurchaseMovesByGem checks HasProduct before opening the window.
    return pack.value_or(Payment::Product{});
}

void ExtraMovePackPurchase::OnEnable() {
    Window::OnEnable();
    Trace(kPack, "[WINDOW] ExtraMovePackPurchase.OnEnable()");
    // Null buttons are skipped, so the references have to be assigned before the window is
    // enabled; a button set later stays unconnected until the next enable.
    if (auto* b = _purchaseBtn.Get()) _buttons += b->onClick.Subscribe([this] { OnOkClicked(); });
    if (auto* b = _closeBtn.Get()) _buttons += b->onClick.Subscribe([this] { CloseBtnClicked(); });
}

void ExtraMovePackPurchase::OnDisable() {
    Trace(kPack, "[WINDOW] ExtraMovePackPurchase.OnDisable()");
    // The subscriptions capture this and are made again on each enable. Dropping them here keeps
    // one click from being handled twice after the window is reopened.
    _buttons.DisconnectAll();
    Window::OnDisable();
}

// Writes the labels from _product and movesPerPack as they are at this moment, so both must be set
// first. With 3 packs granted and 5 moves per pack, the amount starts with "3 X 5".
void ExtraMovePackPurchase::Init(std::function<void(const Payment::Product&)> callback) {
    Trace(kPack, "[WINDOW] ExtraMovePackPurchase.Init()");
    OnPurchaseBtnClicked = std::move(callback);
    // A product that grants nothing shows no amount.
    if (auto* t = _earningAmount.Get())
        t->SetText(_product.Earnings.empty() ? std::string()
                                             : std::to_string(_product.Earnings.front().AmountToGet) + " X " +
                                                   std::to_string(movesPerPack) + " حرکت");
    // From one percent up, the old price, the strike line and the badge are shown together;
    // otherwise all three are hidden and only the price on the buy button remains.
    const bool discounted = _product.DiscountPercent >= 1;
    if (auto* t = _price.Get()) {
        t->sceneObject().SetActive(discounted);
        if (discounted) t->SetText(Toman(_product.UnDiscountedPrice));
    }
    if (auto* o = _redLine.Get()) o->SetActive(discounted);
    if (auto* o = _discountBadge.Get()) o->SetActive(discounted);
    if (auto* t = _newPrice.Get()) t->SetText(Toman(_product.Price));
    if (auto* t = _discountAmount.Get(); t && discounted)
        t->SetText(FormatNumber(static_cast<double>(_product.DiscountPercent) / 100.0, "0%"));
}

void ExtraMovePackPurchase::OnOkClicked() {
    // Sends the product held at the time of the click. Nothing happens if Init was given an empty
    // callback.
    if (OnPurchaseBtnClicked) OnPurchaseBtnClicked(_product);
}

ExtraMovePackPurchase& ExtraMovePackPurchase::Build(SceneObject& parent) {
    SceneObject& root = Layout::WindowRoot(parent, "ExtraMovePackPurchase", 0.5f);
    RectTransform& body = Layout::Node(root, "Body", {560, 560}, {0, 40});
    Layout::Art(body.sceneObject(), "Panel", "art/ui/panel.svg", {560, 560}, {0, 0});
    Image& header = Layout::Art(body.sceneObject(), "Header", "art/ui/header_normal.svg", {500, 120}, {0, 250});
    Layout::Label(header.sceneObject(), "Title", {460, 90}, {0, 0}, 40).SetText("بسته حرکت");
    Layout::Art(body.sceneObject(), "PackIcon", "art/ui/icon_moves.svg", {140, 140}, {0, 120}).raycastTarget = false;
    TextLabel& earning = Layout::Label(body.sceneObject(), "EarningAmount", {480, 60}, {0, 20}, 34);
    earning.SetColor(Layout::Ink());
    TextLabel& price = Layout::Label(body.sceneObject(), "Price", {320, 50}, {0, -60}, 28);
    price.SetColor(Layout::Ink());
    // The strike line is a child of the old price label, so hiding the label hides the line with
    // it.
    Image& redLine = Layout::Art(price.sceneObject(), "RedLine", "art/ui/strike_line.svg", {240, 16}, {0, 0});
    redLine.raycastTarget = false;
    Button& buy = Layout::ButtonOn(body.sceneObject(), "PurchaseBtn", "art/ui/button.svg", {360, 100}, {0, -160});
    TextLabel& newPrice = Layout::Label(buy.sceneObject(), "NewPrice", {330, 80}, {0, 0}, 32);
    Image& badge = Layout::Art(body.sceneObject(), "DiscountBadge", "art/ui/badge.svg", {110, 110}, {220, 170});
    badge.raycastTarget = false;
    TextLabel& percent = Layout::Label(badge.sceneObject(), "Discount", {100, 60}, {0, 0}, 30);
    Button& close = Layout::ButtonOn(body.sceneObject(), "CloseBtn", "art/ui/icon_close.svg", {72, 72}, {-240, 250});

    auto& w = root.AddComponent<ExtraMovePackPurchase>();
    w._price = &price;
    w._newPrice = &newPrice;
    w._earningAmount = &earning;
    w._discountAmount = &percent;
    w._product = DefaultProduct();
    w._closeBtn = &close;
    w._purchaseBtn = &buy;
    w._redLine = &redLine.sceneObject();
    w._discountBadge = &badge.sceneObject();
    return w;
}

// ---- Match3OutOfMoves ----

void Match3OutOfMoves::OnEnable() {
    AdReceiverWindow::OnEnable();
    Trace(kScreen, "[WINDOW] Match3OutOfMoves.OnEnable()");
    if (auto* b = _closeBtn.Get()) _buttons += b->onClick.Subscribe([this] { OnConfirmedLooseGame(); });
    if (auto* b = _purchaseMovesByGem.Get()) _buttons += b->onClick.Subscribe([this] { OnPurchaseMovesByGem(); });
    if (auto* b = _purchaseMovePackBtn.Get()) _buttons += b->onClick.Subscribe([this] { UseExtraMovePack(); });
    if (auto* b = _seeAdsBtn.Get()) _buttons += b->onClick.Subscribe([this] { InvokeAdsBtnClick(); });
}

void Match3OutOfMoves::OnDisable() {
    Trace(kScreen, "[WINDOW] Match3OutOfMoves.OnDisable()");
    _buttons.DisconnectAll();
    _walletChanges.Disconnect();
    AdReceiverWindow::OnDisable();
}

// Looked up on each use instead of being stored. It is null when there is no profile or the
// profile has no wallet, and callers treat that as zero gems and zero packs.
Economy::Wallet* Match3OutOfMoves::CurrentWallet() const { return _profile ? _profile->Wallet.get() : nullptr; }

void Match3OutOfMoves::FollowWallet(Economy::Wallet* wallet) {
    // The old subscription goes first, so at most one wallet is followed at a time; passing null
    // just stops following.
    _walletChanges.Disconnect();
    if (!wallet) return;
    _walletChanges = wallet->CurrencyChanged.Subscribe([this](CurrencyName currency, std::uint32_t amount) {
        // A change in packs can swap the two purchase buttons, so it goes through CheckOwnedPacks,
        // which reads the wallet again. A gem change only needs the label, written from the amount
        // in the event.
        if (currency == CurrencyName::ExtraMovePack) CheckOwnedPacks();
        if (currency == CurrencyName::Gem)
            if (auto* t = _currentGemCount.Get()) t->SetText(std::to_string(amount));
    });
}

void Match3OutOfMoves::Init(const Match3Result& result, const Profile::GameData* data, const BoardData& boardData,
                            Profile::PlayerProfileV3* profile) {
    Trace(kScreen, "[WINDOW] Match3OutOfMoves.Init()");
    // Cleared for each showing; while it stays set, VideoAvailable leaves the ad button alone.
    _rewardReceived = false;
    AdZone = Ads::EAdZone::Match3Lose;
    _profile = profile;
    _levelIndex = boardData.index;
    // The data is copied, so the caller's object need not outlive this call; null gives default
    // values.
    _gameData = data ? *data : Profile::GameData{};
    FollowWallet(CurrentWallet());

    if (auto* pack = _movePackMenu.Get()) {
        // Must come before the pack's Init, which writes this number into its label.
        pack->movesPerPack = _gameData.MoveToBeAddedOnPurchaseWithGem;
        // The callback lives in the pack window, so it holds a Ref and checks it before raising
        // the event, instead of relying on a raw this.
        Ref<Match3OutOfMoves> self(this);
        pack->Init([self](const Payment::Product& product) {
            if (auto* me = self.Get()) me->PurchaseMovePack.Raise(product);
        });
    }
    // Icons from an earlier showing are removed before new ones are made; otherwise a second Init
    // would lose track of them. If there are no remaining quests to show, the row simply stays
    // empty.
    QuestViewGenerator::DestroyIcons(_questItemsToShow);

    if (auto* t = _purchaseMovesPrice.Get()) t->SetText(std::to_string(_gameData.ExtraMovesPriceByGem));
    if (auto* t = _movesToBeAddedByPurchase.Get()) t->SetText("+" + std::to_string(_gameData.MoveToBeAddedOnPurchaseWithGem));
    if (auto* t = _movesToBeAddedByAds.Get()) t->SetText("+" + std::to_string(_gameData.MoveToBeAddedByAds));
    auto* wallet = CurrentWallet();
    if (auto* t = _currentGemCount.Get()) t->SetText(std::to_string(wallet ? wallet->GetAmount(CurrencyName::Gem) : 0));

    _viewGenerator = QuestViewGenerator();
    if (auto* tmpl = _remainingQuestTemplate.Get(); tmpl && _itemsParent && result.RemainingQuests)
        _questItemsToShow =
            _viewGenerator.InitQuestView(*tmpl, *_itemsParent, *result.RemainingQuests, boardData.questData.questDatas);
    CheckOwnedPacks();
}

// Replaces the built-in product only when the catalogue has a pack; otherwise the present one is
// kept. The labels are not touched here, so call this before Init for the window to show the new
// price.
void Match3OutOfMoves::SetMovePackCatalogue(const Payment::ShopData& catalogue) {
    if (auto* pack = _movePackMenu.Get())
        if (auto product = ExtraMovePackPurchase::PackIn(catalogue)) pack->_product = std::move(*product);
}

void Match3OutOfMoves::CheckOwnedPacks() {
    auto* wallet = CurrentWallet();
    const std::uint32_t n = wallet ? wallet->GetAmount(CurrencyName::ExtraMovePack) : 0;
    // Both buttons sit in the same place, and these opposite conditions keep exactly one visible.
    // With 2 packs the player sees the pack button and "2 x"; with 0, the gem button.
    if (auto* b = _purchaseMovePackBtn.Get()) b->sceneObject().SetActive(n > 0);
    if (auto* b = _purchaseMovesByGem.Get()) b->sceneObject().SetActive(n == 0);
    if (auto* t = _movePacksCount.Get()) t->SetText(std::to_string(n) + " x");
}

void Match3OutOfMoves::Open() {
    Trace(kScreen, "[WINDOW] Match3OutOfMoves.Open()");
    AdReceiverWindow::Open();
}

void Match3OutOfMoves::Close() {
    Trace(kScreen, "[WINDOW] Match3OutOfMoves.Close()");
    _walletChanges.Disconnect();
    QuestViewGenerator::DestroyIcons(_questItemsToShow);
    AdReceiverWindow::Close();
}

void Match3OutOfMoves::CloseExtraMovePack() {
    // Closes the offer only if it is showing, so callers may call this at any time.
    if (auto* pack = _movePackMenu.Get(); pack && pack->sceneObject().activeSelf()) pack->Close();
}

bool Match3OutOfMoves::SeeAdsShown() const {
    auto* b = _seeAdsBtn.Get();
    return b && b->sceneObject().activeSelf();
}

// The availability is recorded even after a reward, but the button is then left as it is.
void Match3OutOfMoves::VideoAvailable(bool isAvailable, std::int32_t lastMatch3LevelWon) {
    _isAdAvailable = isAvailable;
    Trace(kScreen, "[UI] screen=Match3OutOfMoves active=" + std::string(Bool(sceneObject().activeInHierarchy())) +
                       " zone=Match3Lose available=" + Bool(isAvailable));
    Trace(kScreen, "[UI_CHECK] Match3Lose available=" + std::string(Bool(isAvailable)) +
                       " lastWon=" + std::to_string(lastMatch3LevelWon) + " rewardReceived=" + Bool(_rewardReceived));
    if (_rewardReceived) return;
    // Needs more than one level won: with lastMatch3LevelWon at 1 the button stays hidden even if
    // an ad is ready, and at 2 it appears.
    const bool shown = isAvailable && lastMatch3LevelWon > 1;
    if (auto* b = _seeAdsBtn.Get()) {
        b->sceneObject().SetActive(shown);
        Trace(kScreen, "[BUTTON] screen=Match3OutOfMoves visible=" + std::string(Bool(shown)));
    }
}

void Match3OutOfMoves::RewardConfirmed() {
    Trace(kScreen, "[CONFIRMED] zone=Match3Lose");
    ExtraMovesByAdsConfirmed.Raise();
    // From here until the next Init, availability reports no longer change the ad button, and
    // OnClosed hides it.
    _rewardReceived = true;
}

void Match3OutOfMoves::OnClosed() {
    // The offer goes with the window: a new showing starts without it.
    if (auto* pack = _movePackMenu.Get()) pack->sceneObject().SetActive(false);
    AdReceiverWindow::OnClosed();
    if (_rewardReceived)
        if (auto* b = _seeAdsBtn.Get()) {
            b->sceneObject().SetActive(false);
            Trace(kScreen, "[BUTTON] screen=Match3OutOfMoves visible=False");
        }
}

// Giving up does the cleanup of Close itself and calls OnClosed directly, without going through
// Close. The event comes last, so its listeners run once the icons and the wallet subscription are
// gone.
void Match3OutOfMoves::OnConfirmedLooseGame() {
    _walletChanges.Disconnect();
    QuestViewGenerator::DestroyIcons(_questItemsToShow);
    OnClosed();
    ConfirmedLooseGame.Raise();
}

// Raises the purchase event whether or not the gems suffice and takes no gems itself, so the
// listener decides the outcome. The pack offer is an extra step before that.
void Match3OutOfMoves::OnPurchaseMovesByGem() {
    auto* wallet = CurrentWallet();
    const std::uint32_t gems = wallet ? wallet->GetAmount(CurrencyName::Gem) : 0;
    const auto& offered = _extraMovePackData.levelsHaveExtraMoveOption;
    // Widening to 64 bits keeps the unsigned gem count from forcing an unsigned comparison. With a
    // price of 50, 30 gems fall short and 50 do not.
    const bool shortOfGems = static_cast<std::int64_t>(gems) < _gameData.ExtraMovesPriceByGem;
    if (shortOfGems && std::find(offered.begin(), offered.end(), _levelIndex) != offered.end() &&
        _lastLevelWithExtraPack != _levelIndex) {
        // A catalogue without a pack offers none.
        if (auto* pack = _movePackMenu.Get(); pack && pack->HasProduct()) pack->Open();
        // Marks the level even when there was no product to open. Init does not reset it, so
        // repeated tries at level 12 offer the pack once, until another listed level takes its
        // place.
        _lastLevelWithExtraPack = _levelIndex;
    }
    PurchaseBtnClicked.Raise();
}

void Match3OutOfMoves::UseExtraMovePack() {
    auto* wallet = CurrentWallet();
    if (!wallet) return;
    // The level reported with the payment is the one after the last won: 11 won gives 12, and no
    // profile state gives 1.
    const std::int32_t level = (_profile && _profile->State ? _profile->State->LastMatch3LevelWon : 0) + 1;
    // The event is raised only if the wallet accepts the payment. The buttons are not refreshed
    // here; that comes through the wallet subscription.
    if (wallet->Pay(CurrencyName::ExtraMovePack, 1, "OutOfMoveScreen", level)) ExtraMoveFromPackConfirmed.Raise();
}

Match3OutOfMoves& Match3OutOfMoves::Build(SceneObject& parent) {
    SceneObject& root = Layout::WindowRoot(parent, "Match3OutOfMoves", 0.0f);
    RectTransform& body = Layout::Node(root, "Body", {640, 900}, {0, 20});
    Layout::Art(body.sceneObject(), "Bg", "art/ui/start_bg_hard.svg", {640, 900}, {0, 0});
    Image& header = Layout::Art(body.sceneObject(), "Header", "art/ui/header_hard.svg", {560, 130}, {0, 405});
    Layout::Label(header.sceneObject(), "Title", {520, 100}, {0, 0}, 44).SetText("حرکت‌ها تمام شد");
    TextLabel& caption = Layout::Label(body.sceneObject(), "GoalsCaption", {500, 60}, {0, 290}, 30);
    caption.SetText("هدف‌های باقی‌مانده");
    caption.SetColor(Layout::Ink());
    RectTransform& items = Layout::Node(body.sceneObject(), "Items", {560, 150}, {0, 180});
    Layout::Row(items.sceneObject(), 16);
    SceneObject& questTemplate = BuildQuestIconTemplate(root, true);

    // Moves for gems, or an owned pack in the same place.
    Button& byGem = Layout::ButtonOn(body.sceneObject(), "PurchaseMovesByGem", "art/ui/button.svg", {420, 110}, {0, 20});
    TextLabel& movesByGem = Layout::Label(byGem.sceneObject(), "Moves", {120, 80}, {130, 0}, 40);
    Layout::Art(byGem.sceneObject(), "Gem", "art/ui/icon_gem.svg", {56, 56}, {-40, 0}).raycastTarget = false;
    TextLabel& price = Layout::Label(byGem.sceneObject(), "Price", {120, 80}, {-120, 0}, 40);
    Button& usePack = Layout::ButtonOn(body.sceneObject(), "PurchaseMovePack", "art/ui/button.svg", {420, 110}, {0, 20});
    Layout::Label(usePack.sceneObject(), "Text", {220, 80}, {60, 0}, 32).SetText("استفاده از بسته");
    TextLabel& packs = Layout::Label(usePack.sceneObject(), "Count", {120, 80}, {-140, 0}, 36);
    usePack.sceneObject().SetActive(false);

    Button& seeAds = Layout::ButtonOn(body.sceneObject(), "SeeAds", "art/ui/button.svg", {360, 90}, {0, -120});
    Layout::Label(seeAds.sceneObject(), "Text", {220, 70}, {50, 0}, 26).SetText("حرکت با ویدیو");
    TextLabel& movesByAds = Layout::Label(seeAds.sceneObject(), "Moves", {100, 70}, {-120, 0}, 32);
    // Starts hidden and is shown only when VideoAvailable reports an ad and the level condition
    // holds.
    seeAds.sceneObject().SetActive(false);

    Layout::Art(body.sceneObject(), "GemIcon", "art/ui/icon_gem.svg", {50, 50}, {-60, -260}).raycastTarget = false;
    TextLabel& gems = Layout::Label(body.sceneObject(), "CurrentGems", {160, 60}, {40, -260}, 32);
    gems.SetColor(Layout::Ink());
    Button& close = Layout::ButtonOn(body.sceneObject(), "CloseBtn", "art/ui/icon_close.svg", {72, 72}, {282, 415});

    auto& pack = ExtraMovePackPurchase::Build(root);

    auto& w = root.AddComponent<Match3OutOfMoves>();
    w._remainingQuestTemplate = &questTemplate;
    w._closeBtn = &close;
    w._purchaseMovesByGem = &byGem;
    w._purchaseMovePackBtn = &usePack;
    w._seeAdsBtn = &seeAds;
    w._movesToBeAddedByPurchase = &movesByGem;
    w._movePacksCount = &packs;
    w._purchaseMovesPrice = &price;
    w._movesToBeAddedByAds = &movesByAds;
    w._currentGemCount = &gems;
    w._itemsParent = &items.sceneObject();
    w._movePackMenu = &pack;
    // Read once when the screen is built, so the list of offering levels stays the same for every
    // showing of this instance.
    w._extraMovePackData = ExtraMovePackData::Load();
    w.AdZone = Ads::EAdZone::Match3Lose;
    return w;
}

}  // namespace Quillmoor::Match3::View::Drawn
