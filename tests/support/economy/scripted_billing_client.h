#pragma once
// A billing client that answers each purchase as the test says, writing the Purchased record
// before it reports success as the market clients do. It notes every call, whether the purchase
// overlay had been drawn when the market was asked, and the consumes; a consume can be told to
// fail a number of times, the listing to throw, a purchase to be held until the test answers.

#include "economy/payment/billing_client.h"
#include "economy/payment/purchase_record_store.h"
#include "economy/purchase_input_overlay.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Quillmoor::Testing {

class ScriptedBillingClient : public Payment::ITolmeBillingClient {
public:
    enum class Answer { Success, Failure, Cancel, FailureThenSuccess, SuccessTwice, Throw, Hold };

    Answer answer = Answer::Success;
    std::optional<std::string> reportSku;  // the SKU the market reports; the asked one by default
    bool getPurchasesThrows = false;
    bool consumeThrows = false;
    int consumeFailures = 0;           // consumes that leave the record Applied
    std::vector<std::string> owned;    // SKUs the listing turns into Purchased records
    std::optional<std::string> failureText;
    std::string orderId = "order-1";
    // Each purchase gets a token of its own ("tok-<sku>-<n>"), as a market gives a new purchase.
    bool freshTokens = false;

    std::vector<std::string> calls;
    std::vector<bool> overlayDrawnAtPurchase;
    std::vector<std::string> consumed;  // SKUs the market consumed
    // A held purchase's callbacks.
    SuccessCallback heldSuccess;
    FailureCallback heldFailure;

    bool IsReady() const override { return true; }
    std::optional<std::string> PlayerFacingFailureText() const override { return failureText; }
    std::string OrderIdOf(const std::string&) const override { return orderId; }

    Platform::Task<void> PurchaseWithCallBack(const std::string& sku, SuccessCallback onSuccess, FailureCallback onFailure) override {
        calls.push_back("purchase " + sku);
        overlayDrawnAtPurchase.push_back(Payment::PurchaseInputOverlay::Current() &&
                                         Payment::PurchaseInputOverlay::WaitUntilRenderedAsync().IsCompleted());
        return Run(this, sku, std::move(onSuccess), std::move(onFailure));
    }

    Platform::Task<void> GetPurchases() override {
        calls.push_back("list");
        if (getPurchasesThrows) return Platform::Task<void>::FromException(std::make_exception_ptr(std::runtime_error("market gone")));
        for (const auto& sku : owned)
            if (!Payment::PurchaseRecordStore::Get(sku)) Payment::PurchaseRecordStore::UpsertPurchased(sku, "tok-" + sku);
        return Platform::CompletedTask();
    }

    Platform::Task<void> ConsumePurchase(const std::string& sku, CompleteCallback onComplete) override {
        calls.push_back("consume " + sku);
        if (consumeThrows) return Platform::Task<void>::FromException(std::make_exception_ptr(std::runtime_error("no connection")));
        bool ok = false;
        if (Payment::PurchaseRecordStore::CanConsume(sku)) {
            if (consumeFailures > 0) {
                --consumeFailures;
            } else {
                Payment::PurchaseRecordStore::TryMarkConsumed(sku);
                Payment::PurchaseRecordStore::Remove(sku);
                consumed.push_back(sku);
                ok = true;
            }
        }
        if (onComplete) onComplete(ok);
        return Platform::CompletedTask();
    }

    // Answers a held purchase.
    Platform::Task<void> ConfirmHeld(const std::string& sku) {
        Payment::PurchaseRecordStore::UpsertPurchased(sku, TokenFor(sku));
        return heldSuccess(sku);
    }

    std::string TokenFor(const std::string& sku) {
        if (!freshTokens) return "tok-" + sku;
        return "tok-" + sku + "-" + std::to_string(++_purchases);
    }

private:
    int _purchases = 0;

    static Platform::Task<void> Run(ScriptedBillingClient* self, std::string sku, SuccessCallback onSuccess, FailureCallback onFailure) {
        const std::string reported = self->reportSku.value_or(sku);
        switch (self->answer) {
            case Answer::Success: {
                Payment::PurchaseRecordStore::UpsertPurchased(reported, self->TokenFor(reported));
                auto t = onSuccess(reported);
                co_await t;
                break;
            }
            case Answer::SuccessTwice: {
                Payment::PurchaseRecordStore::UpsertPurchased(reported, self->TokenFor(reported));
                auto first = onSuccess(reported);
                co_await first;
                auto second = onSuccess(reported);
                co_await second;
                break;
            }
            case Answer::Failure: onFailure(false); break;
            case Answer::Cancel: onFailure(true); break;
            case Answer::FailureThenSuccess: {
                onFailure(false);
                Payment::PurchaseRecordStore::UpsertPurchased(reported, self->TokenFor(reported));
                auto t = onSuccess(reported);
                co_await t;
                break;
            }
            case Answer::Throw: throw std::runtime_error("service disconnected");
            case Answer::Hold:
                self->heldSuccess = std::move(onSuccess);
                self->heldFailure = std::move(onFailure);
                break;
        }
    }
};

}  // namespace Quillmoor::Testing
