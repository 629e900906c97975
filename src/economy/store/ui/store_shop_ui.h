#pragma once
// StoreShopUI: the store layer's self-contained shop screen (the store sample). On its canvas
// object it builds its layout in code, prepares the store configuration (switched to Myket),
// waits three frames and 1 s of real time, connects through the store manager, shows prices once
// the store is ready and buys through it. Status line and messages tell what happened; errors
// stay 12 s, other messages 3 s. Off a device (the market library's own question) it only says so.

#include "economy/store/store_configuration.h"
#include "economy/store/store_provider.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/tasks/routine.h"
#include "platform/ui/text_label.h"
#include "platform/util/event.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quillmoor::Store {

class StoreProductItemUI;

class StoreShopUI : public Platform::Component {
public:
    static constexpr const char* ConfigurationResourcePath = "StoreConfiguration";

    const std::shared_ptr<StoreConfiguration>& Configuration() const { return _configuration; }
    // The assigned configuration: set before the screen wakes (on an inactive object).
    void AssignConfiguration(std::shared_ptr<StoreConfiguration> configuration) { _configuration = std::move(configuration); }
    // Always rebuilds the layout on the object.
    void EnsureLayoutForEditor();

    float _messageDuration = 3;
    float _errorMessageDuration = 12;
    float _initDelaySeconds = 1;

    // What the screen shows (tests, the sample's checks).
    const std::vector<Platform::Ref<StoreProductItemUI>>& ProductItems() const { return _productItems; }
    Platform::UI::TextLabel* StatusText() const { return _statusText.Get(); }
    Platform::UI::TextLabel* MessageText() const { return _messageText.Get(); }
    bool ShopReady() const { return _shopReady; }
    double MessageHideTime() const { return _messageHideTime; }
    bool IsConnecting() const { return static_cast<bool>(_initRoutine) && IsRoutineRunning(_initRoutine); }

    static std::string FormatInitError(const std::string& error);
    static std::string EditorOnlyMessage();

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void EnsureLayout(bool always);
    void PrepareConfiguration();
    bool LoadConfiguration();
    bool ValidateConfiguration(std::string& error);
    Platform::Routine InitializeWhenSceneReady();
    void HandleStoreInitialized();
    void HandleStoreInitializationFailed(const std::string& error);
    void HandleMyketBillingSupported();
    void HandleMyketBillingNotSupported(const std::string& error);
    void HandlePurchaseCompleted(const PurchaseResult& result);
    void HandlePurchaseFailed(const PurchaseResult& result);
    void ShowMessage(const std::string& text, float duration);
    void SetStatus(const std::string& text);
    std::string MarketLabel() const;
    void SetBuyButtons(bool enabled);
    void RefreshProducts();
    void Unsubscribe();

    std::shared_ptr<StoreConfiguration> _configuration;
    std::vector<Platform::Ref<StoreProductItemUI>> _productItems;
    Platform::Ref<Platform::UI::TextLabel> _statusText, _messageText;
    double _messageHideTime = -1;
    Platform::RoutineHandle _initRoutine;
    bool _shopReady = false;
    bool _myketEventsRegistered = false;
    Platform::ConnectionBag _myketEvents;
    std::vector<std::pair<int, std::uint64_t>> _storeSubscriptions;
};

}  // namespace Quillmoor::Store
