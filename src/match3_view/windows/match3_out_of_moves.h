#pragma once
// The window of a level that ran out of moves with goals left, and its extra-move pack offer.
//   Match3OutOfMoves       - the goals still missing and four ways on: moves for gems, an owned
//                            pack, a video, or giving up; it follows the wallet while it shows
//   ExtraMovePackPurchase  - the pack for real money, its old price struck through when discounted
//   ExtraMovePackData      - the levels on which the pack is offered ("Match3/ExtraMovePackData")
// Both only report choices, except that using an owned pack pays it from the wallet.

#include "economy/ad_receiver_window.h"
#include "economy/shop/product.h"
#include "economy/shop/shop_data.h"
#include "match3/puzzle/i_level_windows.h"
#include "match3_view/windows/quest_view_generator.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "profile/game_data.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace Quillmoor::Economy {
class Wallet;
}

namespace Quillmoor::Match3::View::Drawn {

struct ExtraMovePackData {
    std::vector<std::int32_t> levelsHaveExtraMoveOption;
    static constexpr const char* RecordPath = "Match3/ExtraMovePackData";
    // The record; an absent or broken one offers the pack nowhere.
    static ExtraMovePackData Load();
};

class ExtraMovePackPurchase : public Core::Modules::GUI::Window {
public:
    Platform::Ref<Platform::UI::TextLabel> _price;
    Platform::Ref<Platform::UI::TextLabel> _newPrice;
    Platform::Ref<Platform::UI::TextLabel> _earningAmount;
    Platform::Ref<Platform::UI::TextLabel> _discountAmount;
    Payment::Product _product;
    Platform::Ref<Platform::UI::Button> _closeBtn;
    Platform::Ref<Platform::UI::Button> _purchaseBtn;
    Platform::Ref<Platform::SceneObject> _redLine;
    Platform::Ref<Platform::SceneObject> _discountBadge;
    std::function<void(const Payment::Product&)> OnPurchaseBtnClicked;
    // The moves one pack adds, for the earning text.
    std::int32_t movesPerPack = 5;

    // The catalogue's extra-move pack: its first product that earns only extra-move packs.
    static std::optional<Payment::Product> PackIn(const Payment::ShopData& catalogue);
    // The built-in catalogue's pack, sold until the shop hands over its own catalogue; a product
    // without a SKU when the catalogue has none (the offer is then not shown).
    static Payment::Product DefaultProduct();
    bool HasProduct() const { return !_product.Sku.empty(); }
    static ExtraMovePackPurchase& Build(Platform::SceneObject& parent);

    using Core::Modules::GUI::Window::Init;
    void Init(std::function<void(const Payment::Product&)> callback);
    void OnOkClicked();
    void CloseBtnClicked() { Close(); }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Platform::ConnectionBag _buttons;
};

class Match3OutOfMoves : public Economy::AdReceiverWindow, public View::IMatch3OutOfMoves {
public:
    Platform::Event<> PurchaseBtnClicked;
    Platform::Event<> ConfirmedLooseGame;

    Platform::Ref<Platform::SceneObject> _remainingQuestTemplate;
    Platform::Ref<Platform::UI::Button> _closeBtn, _purchaseMovesByGem, _purchaseMovePackBtn, _seeAdsBtn;
    Platform::Ref<Platform::UI::TextLabel> _movesToBeAddedByPurchase, _movePacksCount, _purchaseMovesPrice,
        _movesToBeAddedByAds, _currentGemCount;
    Platform::Ref<Platform::SceneObject> _itemsParent;
    Platform::Ref<ExtraMovePackPurchase> _movePackMenu;
    ExtraMovePackData _extraMovePackData;

    static Match3OutOfMoves& Build(Platform::SceneObject& parent);

    using AdReceiverWindow::Init;
    void Init(const Match3Result& result, const Profile::GameData* data, const BoardData& boardData,
              Profile::PlayerProfileV3* profile) override;
    void SetMovePackCatalogue(const Payment::ShopData& catalogue) override;
    void Open() override;
    void Close() override;
    using AdReceiverWindow::Close;
    void CloseExtraMovePack();
    void VideoAvailable(bool isAvailable, std::int32_t lastMatch3LevelWon) override;
    void RewardConfirmed() override;
    void OnBackBtnPressed() override { OnConfirmedLooseGame(); }
    virtual void OnConfirmedLooseGame();

    void OnPurchaseMovesByGem();
    void UseExtraMovePack();
    bool SeeAdsShown() const;
    std::int32_t LastLevelWithExtraPack() const { return _lastLevelWithExtraPack; }
    const QuestIconMap& QuestItems() const { return _questItemsToShow; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnClosed() override;

private:
    void CheckOwnedPacks();
    void FollowWallet(Economy::Wallet* wallet);
    Economy::Wallet* CurrentWallet() const;

    bool _rewardReceived = false;
    Profile::PlayerProfileV3* _profile = nullptr;
    QuestViewGenerator _viewGenerator;
    QuestIconMap _questItemsToShow;
    std::int32_t _levelIndex = 0;  // the level of this showing
    Profile::GameData _gameData;
    std::int32_t _lastLevelWithExtraPack = -1;
    bool _isAdAvailable = false;
    Platform::ConnectionBag _buttons;
    Platform::ScopedConnection _walletChanges;
};

}  // namespace Quillmoor::Match3::View::Drawn
