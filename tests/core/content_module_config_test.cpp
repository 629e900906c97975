/*
 * Exercises the JSON records that modules keep under one folder per module, writing and reading
 * them through OsgrinModuleJsonConfig and loading one through OsgrinStoreConfigs. The writer and
 * the resource loader have separate roots, so the tests point both at the same temporary tree and
 * restore them afterwards. Folder and file names that could lead outside the modules folder must
 * be refused.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/util/osgrin_module_json_config.h"
#include "platform/files/file_io.h"
#include "platform/resources/resources.h"

namespace {

using OsgrinIO::CONSTS;
using OsgrinIO::OsgrinModuleJsonConfig;
using OsgrinStore::EStoreTypes;
using OsgrinStore::Model::ConfigsModel;

class ModuleConfigTest : public ::testing::Test {
protected:
    std::filesystem::path root;
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "quill-modcfg-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        root = pattern;
        // The modules folder sits two levels down, so a single ".." would still land inside the
        // temporary directory, where the test can look for it and TearDown removes it.
        CONSTS::SetRootForTests(root / "records" / "Modules");
    }
    void TearDown() override {
        CONSTS::SetRootForTests({});
        Quillmoor::Platform::Resources::ResetForTests();
        std::filesystem::remove_all(root);
    }
};

TEST_F(ModuleConfigTest, WritesReadsAndLoadsARecordBack) {
    EXPECT_FALSE(OsgrinModuleJsonConfig::Has("OsgrinStore", "Configs"));
    EXPECT_FALSE(OsgrinModuleJsonConfig::Read<ConfigsModel>("OsgrinStore", "Configs"));
    ASSERT_TRUE(OsgrinModuleJsonConfig::Write("OsgrinStore", "Configs", ConfigsModel{EStoreTypes::Myket}));
    EXPECT_TRUE(std::filesystem::exists(root / "records/Modules/OsgrinStore/ConfigsJSON.json"));
    EXPECT_EQ(OsgrinModuleJsonConfig::Read<ConfigsModel>("OsgrinStore", "Configs")->CurrentStore,
              EStoreTypes::Myket);
    ASSERT_TRUE(
        OsgrinModuleJsonConfig::Write("OsgrinStore", "Configs", ConfigsModel{EStoreTypes::XiaomiMiGamePay}));
    EXPECT_NE(OsgrinModuleJsonConfig::Read("OsgrinStore", "Configs")->find("14"), std::string::npos);

    // Model() reads through the asset root, not the root set in SetUp, so it finds the record once
    // this points at the parent of "records".
    Quillmoor::Platform::Resources::SetAssetRoot(root);
    EXPECT_EQ(OsgrinStore::OsgrinStoreConfigs::Model().CurrentStore, EStoreTypes::XiaomiMiGamePay);
    std::filesystem::remove(root / "records/Modules/OsgrinStore/ConfigsJSON.json");
    // The throw shows that Model() goes back to the file and does not reuse the value it returned
    // just before.
    EXPECT_THROW(OsgrinStore::OsgrinStoreConfigs::Model(), Quillmoor::Platform::ResourceNotFound);
}

TEST_F(ModuleConfigTest, NamesThatLeaveTheRootAreRefused) {
    for (auto [folder, file] : std::vector<std::pair<std::string, std::string>>{{"..", "Configs"},
                                                                                {"../../etc", "x"},
                                                                                {"/tmp", "x"},
                                                                                {"Mod", "../x"},
                                                                                {"Mod", "a/b"},
                                                                                {"Mod\\..", "x"},
                                                                                {"Mod", ""}}) {
        EXPECT_FALSE(OsgrinModuleJsonConfig::Write(folder, file, ConfigsModel{})) << folder << " " << file;
        EXPECT_FALSE(OsgrinModuleJsonConfig::Has(folder, file));
    }
    // This is where the pair ".." and "Configs" would have ended up, since a record is stored as
    // folder, then file name plus "JSON.json".
    EXPECT_FALSE(std::filesystem::exists(root / "records" /
                                         "Configs"
                                         "JSON.json"));
}

}  // namespace
