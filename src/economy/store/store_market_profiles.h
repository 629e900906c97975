#pragma once
// The per-market build profiles and the build settings of the store tooling, and the product
// importer interface. None of it runs in the game; the records keep their defaults and rules.

#include "economy/store/store_configuration.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quillmoor::Store {

struct StoreMarketProfileProduct {
    std::string InternalProductId = "Gem100";
    std::string DisplayName = "100 Gems";
    std::string Sku = "gem_100";
    std::string Price = "10000000";
    std::string Currency = "IRR";
    std::string LocalizedTitle;
    std::string LocalizedDescription;

    std::shared_ptr<StoreMarketProfileProduct> Clone() const { return std::make_shared<StoreMarketProfileProduct>(*this); }
};

struct StoreMarketProfile {
    StoreMarketType MarketType = StoreMarketType::Myket;
    std::string PackageName;
    std::string BundleVersion = "1.0";
    std::int32_t BundleVersionCode = 1;
    std::string CompanyName;
    std::string ProductName;
    std::vector<std::shared_ptr<StoreMarketProfileProduct>> Products;

    // A deep copy; absent products are dropped.
    std::shared_ptr<StoreMarketProfile> Clone() const;
};

struct StoreMarketProfiles {
    std::shared_ptr<StoreMarketProfile> MyketProfile;
    std::shared_ptr<StoreMarketProfile> BazaarProfile;

    StoreMarketProfiles();
    std::shared_ptr<StoreMarketProfile> GetProfile(StoreMarketType market) const;
    void SetProfile(StoreMarketType market, const std::shared_ptr<StoreMarketProfile>& profile);
};

struct StoreBuildSettings {
    StoreMarketType BuildTarget = StoreMarketType::Myket;
    bool SyncStoreConfigurationOnBuild = true;
    std::shared_ptr<StoreMarketProfiles> MarketProfiles;
    std::string EditorPath;
    bool CleanAndroidBeeCacheOnSwitch = true;
    bool OpenWizardOnPendingSwitch = true;
    bool VerifyServerDataUnchangedOnPlayerBuild = true;
};

struct ProductImportResult {
    bool Success = false;
    std::int32_t ImportedCount = 0;
    std::int32_t UpdatedCount = 0;
    std::int32_t SkippedCount = 0;
    std::string ErrorMessage;
    std::vector<std::string> Warnings;
};

class IProductImporter {
public:
    virtual ~IProductImporter() = default;
    virtual std::string SourceName() const = 0;
    virtual bool CanImport(const std::string& source) const = 0;
    virtual ProductImportResult Import(StoreConfiguration& configuration, const std::string& source) = 0;
};

// No shop-file format is defined yet: it recognises a source and refuses to import it.
class JsonProductImporter : public IProductImporter {
public:
    static constexpr const char* NotImplementedText =
        "JsonProductImporter is not implemented yet. Provide the shop JSON schema and complete this importer.";

    std::string SourceName() const override { return "Shop JSON"; }
    bool CanImport(const std::string& source) const override;
    // Throws std::logic_error with NotImplementedText.
    ProductImportResult Import(StoreConfiguration& configuration, const std::string& source) override;
};

}  // namespace Quillmoor::Store
